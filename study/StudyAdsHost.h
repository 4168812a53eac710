#pragma once

#include <functional>
#include <memory>

namespace platform::kit {
class ViewController;
}

// The advertising panel as the learning screen sees it. The panel lives in shell/, above this
// folder, so the screen declares what it needs here and app/ fills `studyAdsHostFactory()` with
// an adapter over the shell's host. The screen owns the host it made; main thread.
class StudyAdsHost {
public:
    virtual ~StudyAdsHost() = default;
    virtual bool hasBanner() const = 0;
    // Coach marks wait while the panel is on screen.
    virtual bool isBannerVisible() const = 0;
    // After every answered swipe.
    virtual void countSwipe() = 0;
    // 0.7 s after a word card was shown.
    virtual void showAdIfDue() = 0;
    // Before the screen appears.
    virtual void screenWillAppear() = 0;
};

using StudyAdsHostFactory = std::function<std::unique_ptr<StudyAdsHost>(platform::kit::ViewController& screen)>;

// Empty until app/ fills it: a screen without a host shows no ads.
StudyAdsHostFactory& studyAdsHostFactory();
