#pragma once

#include "ui/RowDelegate.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
class Button;
class CheckBox;
class Label;
class Switch;
class View;
}

// On/off rows: the switch row (title, switch, optional info button) and the checkbox row. Both are
// controlled: they show their item's value and report the user's wish to their listener; the owner
// stores it and binds a new item. Cells are owned by the table, delegates by the adapter; listeners
// are the list owners, which outlive the delegates. Main thread.

class SwitchAdapterDelegate;

class SwitchAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SwitchAdapterDelegateCell();
    const char* className() const override { return "SwitchAdapterDelegateCell"; }
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Switch* switchView = nullptr; // the `switch` outlet
    platform::kit::Button* infoButton = nullptr;
    double titleMarginRight = 10;
    std::function<void(bool)> onToggleListener;
    std::function<void()> onInfoClickListener;
    void switchValueChanged();
    void infoButtonClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SwitchAdapterDelegate : public RowDelegate<SwitchAdapterDelegate, SwitchAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, bool selected, std::optional<std::string> accessibilityIdentifier = std::nullopt,
            bool hasInfoButton = false, bool hasBottomDivider = true, std::any payload = {});
        std::string title;
        bool selected;
        std::optional<std::string> accessibilityIdentifier;
        bool hasInfoButton;
        bool hasBottomDivider; // carried for the owner; not compared
        std::any payload;      // carried for the owner; not compared
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onSwitchToggled(const Item& item, bool isOn) = 0;
        virtual void onInfoButtonClicked(const Item& /*item*/) { }
    };

    SwitchAdapterDelegate(bool dialogMode, Listener* listener) : dialogMode(dialogMode), listener(listener) { }
    const bool dialogMode;
    Listener* const listener;

    std::string identifier() const override { return "SwitchAdapterDelegate"; }
    void bindItem(SwitchAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using SwitchAdapterDelegateListener = SwitchAdapterDelegate::Listener;

class CheckBoxAdapterDelegateCell : public CustomizedTableViewCell {
public:
    CheckBoxAdapterDelegateCell();
    const char* className() const override { return "CheckBoxAdapterDelegateCell"; }
    platform::kit::CheckBox* checkBox = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::View* checkBoxClickableArea = nullptr;
    std::function<void(bool)> onToggleListener;
    void checkBoxClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class CheckBoxAdapterDelegate : public RowDelegate<CheckBoxAdapterDelegate, CheckBoxAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, bool checked, std::any payload = {});
        std::string title;
        bool checked;
        std::any payload; // not compared
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onCheckBoxChanged(const Item& item, bool checked) = 0;
    };

    explicit CheckBoxAdapterDelegate(Listener* listener) : listener(listener) { }
    Listener* const listener;

    std::string identifier() const override { return "CheckBoxAdapterDelegate"; }
    void bindItem(CheckBoxAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using CheckBoxAdapterDelegateListener = CheckBoxAdapterDelegate::Listener;
