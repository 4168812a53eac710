#pragma once

#include <functional>
#include <memory>

namespace platform::kit {
class ViewController;
}

// What the learning screen asks of advertising: the banner panel between cards and the consent
// flow in front of it. The screen makes one host when its view has loaded (through the factory
// below, which app/ fills) and owns it; destroying the host takes a shown panel out of the window
// and stops its countdown and every pending callback. Plain arguments only, so the learning
// screen can declare the same interface in its own folder. Main thread.
class AdsHost {
public:
    virtual ~AdsHost() = default;

    // Whether the screen has a panel (one is made only while the application has a key window).
    virtual bool hasBanner() const = 0;
    // Whether the panel is on screen (coach marks wait while it is).
    virtual bool isBannerVisible() const = 0;
    // After every answered swipe.
    virtual void countSwipe() = 0;
    // 0.7 s after a word card was shown: the panel decides whether an ad is due.
    virtual void showAdIfDue() = 0;
    // Before the screen appears: a panel that is still counting down comes back.
    virtual void screenWillAppear() = 0;
};

// Makes the host of a learning screen; the screen is the panel's presenting controller. Empty
// until app/ fills it: a screen without a host shows no ads.
using AdsHostFactory = std::function<std::unique_ptr<AdsHost>(platform::kit::ViewController& screen)>;
