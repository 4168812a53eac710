#pragma once

#include "ui/CustomizedTableViewCell.h"

namespace platform::kit {
class ImageView;
class Label;
}

// A first-start row of a native language or a region: to choose (icon margin 16) or the current
// choice (icon margin 58, the back arrow beside it). Owned by the table. Main thread.
class LanguageCell : public CustomizedTableViewCell {
public:
    static constexpr double kChoiceMargin = 16;
    static constexpr double kChosenMargin = 58;

    LanguageCell();
    const char* className() const override { return "LanguageCell"; }

    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* textView = nullptr;
    platform::kit::ImageView* arrow = nullptr;
    // Leading margin of the icon.
    double iconMargin = kChoiceMargin;

    // Sets the margin, laying the row out again over 0.5 s when animated.
    void setIconMargin(double margin, bool animated);
    void userInterfaceStyleDidChange() override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

private:
    void applyColors();
};
