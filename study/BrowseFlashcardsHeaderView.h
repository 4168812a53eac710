#pragma once

#include "platform/kit/View.h"

namespace platform::kit {
class Label;
}
class AnimatedProgressView;

// The browse screen's navigation title: the page title above the sectioned progress bar. Owned by
// the navigation item that shows it; main thread.
class BrowseFlashcardsHeaderView : public platform::kit::View {
public:
    explicit BrowseFlashcardsHeaderView(const platform::kit::Rect& frame);
    const char* className() const override { return "BrowseFlashcardsHeaderView"; }

    platform::kit::View* rootView = nullptr;
    platform::kit::Label* titleView = nullptr;
    AnimatedProgressView* progressView = nullptr;

    // Page `position` of `wordCount` word pages and the finish page after them.
    void update(int position, int wordCount);
    void layoutSubviews() override;
};
