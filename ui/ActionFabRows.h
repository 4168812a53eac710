#pragma once

#include "platform/kit/Color.h"
#include "ui/ActionFab.h"
#include "ui/RowDelegate.h"

#include <functional>
#include <string>

// List rows holding main action buttons: one button (bottom alerts, information sheets) or two side
// by side (dialogs ending with cancel and confirm). Buttons are reconfigured on every bind, so a
// reused cell keeps nothing of a previous row. Cells are owned by the table, delegates by the
// adapter. Main thread.

class ActionFabAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ActionFabAdapterDelegateCell();
    const char* className() const override { return "ActionFabAdapterDelegateCell"; }
    ActionFab* actionFab = nullptr;
    double topMargin = 0;
    double bottomMargin = 0;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class ActionFabAdapterDelegate : public RowDelegate<ActionFabAdapterDelegate, ActionFabAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, ActionFab::Appearance appearance, double topMargin, double bottomMargin,
            platform::kit::Color backgroundColor);
        std::string title;
        ActionFab::Appearance appearance;
        double topMargin;
        double bottomMargin;
        platform::kit::Color backgroundColor;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit ActionFabAdapterDelegate(std::function<void(const Item&)> clickListener) : clickListener(std::move(clickListener)) { }
    std::function<void(const Item&)> clickListener;

    std::string identifier() const override { return "ActionFabAdapterDelegate"; }
    void bindItem(ActionFabAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TwinActionButtonsAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TwinActionButtonsAdapterDelegateCell();
    const char* className() const override { return "TwinActionButtonsAdapterDelegateCell"; }
    ActionFab* leftButton = nullptr;
    ActionFab* rightButton = nullptr;
    // Width of the right button: the cell's width − the left button's right edge − 16.
    double rightButtonWidth = 0;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TwinActionButtonsAdapterDelegate
    : public RowDelegate<TwinActionButtonsAdapterDelegate, TwinActionButtonsAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string leftTitle, std::string rightTitle,
            ActionFab::Appearance leftButtonAppearance = ActionFab::Appearance::ClearAccent,
            ActionFab::Appearance rightButtonAppearance = ActionFab::Appearance::Accent, bool rightButtonEnabled = true);
        std::string leftTitle;
        std::string rightTitle;
        ActionFab::Appearance leftButtonAppearance;
        ActionFab::Appearance rightButtonAppearance;
        bool rightButtonEnabled;
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onLeftButtonClick(const Item& item) = 0;
        virtual void onRightButtonClick(const Item& item) = 0;
    };

    // The listener is the list owner, which outlives the delegate.
    explicit TwinActionButtonsAdapterDelegate(Listener* listener) : listener(listener) { }
    Listener* const listener;

    std::string identifier() const override { return "TwinActionButtonsAdapterDelegate"; }
    void bindItem(TwinActionButtonsAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using TwinActionButtonsAdapterDelegateListener = TwinActionButtonsAdapterDelegate::Listener;
