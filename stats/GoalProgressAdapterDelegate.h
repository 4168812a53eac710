#pragma once

#include "ui/RowDelegate.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::kit {
class Button;
class Label;
}
class GoalProgressView;
class GoalProgressAdapterDelegateCell;

// The daily-goal row: the ring, "Learned today", the count over the goal ("3/10", or "3/∞" without
// a goal) and a button that asks the listener to edit the goal. Made by the list's owner, which is
// the listener and outlives it; main thread.
class GoalProgressAdapterDelegate : public RowDelegate<GoalProgressAdapterDelegate, GoalProgressAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // The texts in the current interface language.
        Item(std::string id, int64_t value, int64_t maxValue);
        int64_t value;
        int64_t maxValue;
        // The row's title and its button's title (empty: the edit image), fixed when the item is
        // made: a new interface language makes a different item, and the row is drawn again.
        std::string title;
        std::string buttonTitle;
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onEditGoalClicked() = 0;
    };

    explicit GoalProgressAdapterDelegate(Listener* listener) : listener(listener) { }
    Listener* listener;

    std::string identifier() const override { return "GoalProgressAdapterDelegate"; }
    void bindItem(GoalProgressAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using GoalProgressAdapterDelegateListener = GoalProgressAdapterDelegate::Listener;

class GoalProgressAdapterDelegateCell : public CustomizedTableViewCell {
public:
    GoalProgressAdapterDelegateCell();
    const char* className() const override { return "GoalProgressAdapterDelegateCell"; }

    GoalProgressView* goalProgressView = nullptr;
    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* subtitleView = nullptr;
    platform::kit::Button* btnEdit = nullptr;
    // How far the button's content stands from the right edge: 4 with the image, 0 with a title.
    double buttonAlignmentConstraint = 4;
    std::function<void()> btnEditGoalClickListener;

    void btnEditClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

    static constexpr double kRingSize = 64;
};
