#pragma once

#include "platform/kit/View.h"

#include <vector>

class ActionFab;
class TableViewWithoutProgrammaticalScrolling;

// The root view of the account screens: the form's table fills it, the buttons stand in one column
// at the bottom (hidden ones take no room), `bottomMargin` points above the safe area, which the
// screens raise above the keyboard. Owned by its screen. Main thread.
class AccountScreenLayout final : public platform::kit::View {
public:
    AccountScreenLayout();
    const char* className() const override { return "AccountScreenLayout"; }

    static constexpr double kButtonHeight = 50;
    static constexpr double kSpacing = 12;
    static constexpr double kMargin = 16;

    platform::kit::View* table = nullptr;
    // Top to bottom.
    std::vector<ActionFab*> buttons;
    double bottomMargin = kMargin;

    // The top of the buttons' column below the first one (the provider buttons), in this view.
    double otherButtonsTop() const;
    void layoutSubviews() override;
};
