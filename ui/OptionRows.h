/*
 * Declares the cells and row delegates for text picker options and large picker options. Each
 * delegate names its own type and its cell as RowDelegate's template arguments, and supplies an
 * identifier and a bindItem for that cell. Each Item is a ListItem whose fields are exactly what
 * bindItem shows and what isContentTheSame compares.
 */
#pragma once

#include "ui/RowDelegate.h"

#include <optional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
}

// The choices of a picker: a text option (title, optional second line) and a large option (icon and
// title), each with a check mark on the chosen one. Both take their colours from the key window's
// style at bind time. Cells are owned by the table, delegates by the adapter. Main thread.

class SelectionOptionAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SelectionOptionAdapterDelegateCell();
    const char* className() const override { return "SelectionOptionAdapterDelegateCell"; }
    // Non-owning pointers to subviews held by the content view; null until the constructor creates
    // them.
    platform::kit::ImageView* checkImageView = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Label* subtitleLabel = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SelectionOptionAdapterDelegate : public RowDelegate<SelectionOptionAdapterDelegate, SelectionOptionAdapterDelegateCell> {
public:
    // dialogMode is fixed at construction and defaults to true.
    explicit SelectionOptionAdapterDelegate(bool dialogMode = true) : dialogMode(dialogMode) { }
    const bool dialogMode;

    class Item : public ListItem {
    public:
        // A missing subtitle hides the second line; checked shows the check mark.
        Item(std::string id, std::string title, std::optional<std::string> subtitle = std::nullopt, bool checked = false);
        std::string title;
        std::optional<std::string> subtitle;
        bool checked;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "SelectionOptionAdapterDelegate"; }
    // isUpdate is ignored by the shown binding; every bind rewrites all views.
    void bindItem(SelectionOptionAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class LargeSelectionOptionAdapterDelegateCell : public CustomizedTableViewCell {
public:
    LargeSelectionOptionAdapterDelegateCell();
    const char* className() const override { return "LargeSelectionOptionAdapterDelegateCell"; }
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    // Non-owning, like the other view pointers; set in the constructor.
    platform::kit::ImageView* checkImage = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class LargeSelectionOptionAdapterDelegate
    : public RowDelegate<LargeSelectionOptionAdapterDelegate, LargeSelectionOptionAdapterDelegateCell> {
public:
    explicit LargeSelectionOptionAdapterDelegate(bool dialogMode = true) : dialogMode(dialogMode) { }
    const bool dialogMode;

    class Item : public ListItem {
    public:
        // selected controls only the check mark's visibility; iconName is looked up at 32 points.
        Item(std::string id, std::string title, std::string iconName, bool selected = false);
        std::string title;
        std::string iconName;
        bool selected;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "LargeSelectionOptionAdapterDelegate"; }
    // Rebinds text, icon, check mark and colours on every call.
    void bindItem(LargeSelectionOptionAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
