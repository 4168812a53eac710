/*
 * Declares four tappable row kinds, each as a cell class plus a delegate deriving from RowDelegate
 * with itself and its cell as template arguments. Each delegate nests an Item, a ListItem that
 * carries the row's content and overrides isContentTheSame. Each delegate also has a bindItem that
 * receives a cell of the paired type, such an Item and an isUpdate flag. The plain button row
 * takes its optional parts as one ButtonRowOptions value, and its Item repeats those fields one
 * for one. Only the secondary button row holds a listener pointer, and only its cell holds a
 * clickCallback; the other cells expose just their subviews and layout overrides.
 */
#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/ImageView.h"
#include "ui/RowDelegate.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
// Only pointers to Button and Label appear in this header, so forward declarations are enough
// here.
class Button;
class Label;
}

// The rows that act when tapped: the menu button row, the secondary text-button row, the action
// sheet row and the title-and-value row. Taps on the rows reach the list owner as item clicks; a
// tap anywhere on the secondary button row goes to that row's own listener. Cells are owned by the
// table, delegates by the adapter. Main thread.

class ButtonAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ButtonAdapterDelegateCell();
    const char* className() const override { return "ButtonAdapterDelegateCell"; }
    platform::kit::Label* buttonTitle = nullptr;
    platform::kit::Label* subtitleLabel = nullptr;
    platform::kit::Label* noteLabel = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    // Vertical paddings and title inset default to 8, 8 and 16; they are plain mutable fields, so
    // a caller may change them per cell before layout.
    double paddingTop = 8;
    double paddingBottom = 8;
    double titleMarginLeft = 16;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

private:
    // These private helpers take the width as an argument rather than reading the cell's bounds,
    // so the const sizeThatFits can use them for a width the cell does not have yet.
    double textWidth(double cellWidth) const;
    // A note too long for the right-hand side wraps under the title and subtitle.
    bool isNoteBelow(double cellWidth) const;
};

// What a button row shows besides its title, and how it answers a tap.
struct ButtonRowOptions {
    // Every optional part defaults to absent, so ButtonRowOptions{} gives an enabled row with a
    // plain, non-bold, non-destructive title and no subtitle, note, image or disclosure indicator.
    std::optional<std::string> subtitle;
    std::optional<platform::kit::Color> subtitleColor;
    std::optional<std::string> note;
    bool disclosureIndicator = false;
    std::optional<std::string> imageName;
    bool enabled = true;
    bool boldTitle = false;
    bool destructive = false;
    std::optional<std::string> accessibilityIdentifier;
};

class ButtonAdapterDelegate : public RowDelegate<ButtonAdapterDelegate, ButtonAdapterDelegateCell> {
public:
    // dialogMode is const and set only here, so one delegate instance serves either dialog rows or
    // normal rows for its whole life; it defaults to normal.
    explicit ButtonAdapterDelegate(bool dialogMode = false) : dialogMode(dialogMode) { }
    const bool dialogMode;

    class Item : public ListItem {
    public:
        // options defaults to {}, so a row needs only an id and a title; the members below mirror
        // ButtonRowOptions field by field.
        Item(std::string id, std::string title, ButtonRowOptions options = {});
        std::string title;
        std::optional<std::string> subtitle;
        std::optional<platform::kit::Color> subtitleColor;
        std::optional<std::string> note;
        bool disclosureIndicator;
        std::optional<std::string> imageName;
        bool enabled;
        bool boldTitle;
        bool destructive;
        std::optional<std::string> accessibilityIdentifier;
        // Takes any ListItem, so the argument may be of another item class.
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "ButtonAdapterDelegate"; }
    void bindItem(ButtonAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

// Implemented by the list owner; the callback gets only the tapped row's id, not the Item itself.
class SecondaryButtonAdapterDelegateListener {
public:
    virtual ~SecondaryButtonAdapterDelegateListener() = default;
    virtual void onSecondaryButtonTap(const std::string& itemId) = 0;
};

class SecondaryButtonAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SecondaryButtonAdapterDelegateCell();
    const char* className() const override { return "SecondaryButtonAdapterDelegateCell"; }
    platform::kit::Label* rightLabel = nullptr;
    platform::kit::Button* buttonView = nullptr;
    // The tap action is held as a std::function assigned from outside the cell.
    std::function<void()> clickCallback;
    void onButtonClicked();
    void touchesEnded(const platform::kit::Touch& t) override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SecondaryButtonAdapterDelegate : public RowDelegate<SecondaryButtonAdapterDelegate, SecondaryButtonAdapterDelegateCell> {
public:
    // The listener is the list owner, which outlives the delegate.
    explicit SecondaryButtonAdapterDelegate(SecondaryButtonAdapterDelegateListener* listener) : listener(listener) { }
    // A const pointer: the listener is chosen once at construction and cannot be replaced
    // afterwards.
    SecondaryButtonAdapterDelegateListener* const listener;

    class Item : public ListItem {
    public:
        // By default a secondary row has no right label and is enabled.
        Item(std::string id, std::string title, std::optional<std::string> rightLabel = std::nullopt, bool enabled = true);
        std::string title;
        std::optional<std::string> rightLabel;
        bool enabled;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "SecondaryButtonAdapterDelegate"; }
    void bindItem(SecondaryButtonAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class ActionSheetButtonAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ActionSheetButtonAdapterDelegateCell();
    const char* className() const override { return "ActionSheetButtonAdapterDelegateCell"; }
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* titleView = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class ActionSheetButtonAdapterDelegate
    : public RowDelegate<ActionSheetButtonAdapterDelegate, ActionSheetButtonAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // Title colour, icon name and icon content mode are required; tint, accessibility id and
        // payload are optional, and boldTitle defaults to false.
        Item(std::string id, std::string title, platform::kit::Color titleColor, std::string iconName,
            platform::kit::ContentMode iconContentMode, std::optional<platform::kit::Color> iconTint = std::nullopt,
            std::optional<std::string> accessibilityIdentifier = std::nullopt, std::any payload = {}, bool boldTitle = false);
        std::string title;
        platform::kit::Color titleColor;
        bool boldTitle; // carried, neither compared nor applied
        std::string iconName;
        platform::kit::ContentMode iconContentMode;
        std::optional<platform::kit::Color> iconTint;
        std::optional<std::string> accessibilityIdentifier;
        std::any payload; // read back by the dialog; not compared
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "ActionSheetButtonAdapterDelegate"; }
    void bindItem(ActionSheetButtonAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class SelectAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SelectAdapterDelegateCell();
    const char* className() const override { return "SelectAdapterDelegateCell"; }
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Label* valueLabel = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    double titleMarginLeft = 16;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SelectAdapterDelegate : public RowDelegate<SelectAdapterDelegate, SelectAdapterDelegateCell> {
public:
    // As with the plain button delegate, dialogMode is fixed at construction and defaults to
    // false.
    explicit SelectAdapterDelegate(bool dialogMode = false) : dialogMode(dialogMode) { }
    const bool dialogMode;

    class Item : public ListItem {
    public:
        // subtitle is a required string here, unlike the optional subtitle of the plain button
        // row; the icon, enabled flag and accessibility id keep their defaults when omitted.
        Item(std::string id, std::string title, std::string subtitle, std::optional<std::string> iconName = std::nullopt,
            bool enabled = true, std::optional<std::string> accessibilityIdentifier = std::nullopt);
        std::string title;
        std::string subtitle;
        std::optional<std::string> iconName;
        bool enabled;
        std::optional<std::string> accessibilityIdentifier;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "SelectAdapterDelegate"; }
    void bindItem(SelectAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

// Whether the key window's device is a tablet.
bool isTabletDevice();
