#pragma once

#include "platform/kit/CollectionView.h"

namespace platform::kit {
class ImageView;
class Label;
}
class ActionFab;

// The page after the last word: "to beginning" and "finish". Owned by the pager; main thread.
class BrowseFlashcardsFinishCell : public platform::kit::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BrowseFlashcardsFinishCell";
    BrowseFlashcardsFinishCell();
    const char* className() const override { return "BrowseFlashcardsFinishCell"; }
    void layoutSubviews() override;

    ActionFab* restartButton = nullptr;
    ActionFab* finishButton = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* titleView = nullptr;
};
