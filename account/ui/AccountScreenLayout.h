#pragma once

#include "platform/kit/View.h"

#include <vector>

class ActionFab;

namespace platform::kit {
class ScrollView;
}

// The root view of the account screens: the form's table fills it, the buttons stand in one column
// (hidden ones take no room) at the bottom, `bottomMargin` above the safe area. Where the form
// reaches lower than the column's place, the column follows the form's last row and scrolls with it,
// so no row lies under a button at rest. The table's bottom inset makes room for the whole column:
// scrolled to its end, the last row stands clear above the buttons and the column at its place.
// The buttons are subviews of the table, placed in its content: a wheel turned over them scrolls
// the form, and a button that the keyboard's focus reaches below the edge is scrolled into view.
// Owned by its screen. Main thread.
class AccountScreenLayout final : public platform::kit::View {
public:
    AccountScreenLayout();
    ~AccountScreenLayout() override;
    const char* className() const override { return "AccountScreenLayout"; }

    static constexpr double kButtonHeight = 50;
    static constexpr double kSpacing = 12;
    static constexpr double kMargin = 16;

    // Top to bottom.
    std::vector<ActionFab*> buttons;
    double bottomMargin = kMargin;

    // The form's table, a subview of this view; the column follows its scrolling from now on.
    void setTable(platform::kit::ScrollView& table);
    platform::kit::ScrollView* table() const { return m_table; }

    // The height of the visible buttons with the spacing between them.
    double columnHeight() const;
    // The table's bottom inset: the column with the spacing above it and the margin below it.
    double tableBottomInset() const;
    // Gives the table its bottom inset again (after something else has changed it).
    void updateTableInset();
    // Whether the lowest visible button shows whole, above the bottom edge.
    bool showsWholeColumn() const;
    void layoutSubviews() override;

private:
    void placeButtons();

    platform::kit::ScrollView* m_table = nullptr;
    int m_offsetObserver = 0;
    int m_sizeObserver = 0;
};
