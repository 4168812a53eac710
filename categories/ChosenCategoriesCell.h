#pragma once

#include "ui/CustomizedTableViewCell.h"

namespace platform::kit {
class ImageView;
class Label;
}

// The first-start row that sums up the chosen categories once the goal step is open; tapping it
// goes back to the categories. Owned by the table. Main thread.
class ChosenCategoriesCell : public CustomizedTableViewCell {
public:
    ChosenCategoriesCell();
    const char* className() const override { return "ChosenCategoriesCell"; }

    platform::kit::Label* labelView = nullptr;
    // The number of chosen categories in a rounded badge.
    platform::kit::Label* countView = nullptr;
    platform::kit::ImageView* arrow = nullptr;

    void userInterfaceStyleDidChange() override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

private:
    void applyColors();
};
