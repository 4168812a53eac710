#pragma once

#include "platform/kit/ViewController.h"

#include <memory>

namespace platform::kit {
class ImageView;
class Label;
class View;
}

class ActionFab;

// The owner of the rate page (the learning screen).
class RateAppListener {
public:
    virtual ~RateAppListener() = default;
    virtual void rateClicked() = 0;
    virtual void laterClicked() = 0;
    virtual void dontLikeClicked() = 0;
};

// The page the learning screen shows in place of a card to ask for a rating: an icon in a circle,
// a title, a message and three buttons (rate, later, do not like). It only reports the tap; the
// listener does the rest. Owned by the learning screen, which is also its listener (shared, so a
// tap after the listener went does nothing). Main thread.
class RateAppController : public platform::kit::ViewController {
public:
    RateAppController();
    ~RateAppController() override;

    std::weak_ptr<RateAppListener> listener;

    platform::kit::View* iconWrapperView = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* subtitleView = nullptr;
    ActionFab* btnRate = nullptr;
    ActionFab* btnLater = nullptr;
    ActionFab* btnDontLike = nullptr;

    void loadView() override;
    void viewDidLoad() override;

private:
    class PageView;
};
