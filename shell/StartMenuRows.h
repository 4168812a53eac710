/*
 * Declares the start tab's two row kinds, the entry row and the categories row, each a cell class
 * paired with a delegate that binds an Item to it. Items carry only display data, and
 * isContentTheSame compares that data field by field. Each cell keeps raw pointers to its
 * subviews: bindItem fills them, and layoutSubviews and sizeThatFits place and measure them.
 */
#pragma once

#include "platform/kit/Color.h"
#include "ui/RowDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class ImageView;
class Label;
class View;
}

// The start tab's entry row: a tinted icon, a title and an optional second line.
class StartMenuItemAdapterDelegateCell final : public CustomizedTableViewCell {
public:
    StartMenuItemAdapterDelegateCell();
    const char* className() const override { return "StartMenuItemAdapterDelegateCell"; }
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* subtitleView = nullptr;
    // Space between title and subtitle, which bindItem sets to 4 or 0; both layout and sizing add
    // it.
    double titleToSubtitle = 0;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class StartMenuItemAdapterDelegate final : public RowDelegate<StartMenuItemAdapterDelegate, StartMenuItemAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string iconName, platform::kit::Color iconTint, std::string title,
            std::optional<std::string> subtitle, std::optional<std::string> accessibilityIdentifier);
        std::string iconName;
        platform::kit::Color iconTint;
        std::string title;
        // When absent, the second line is emptied and hidden.
        std::optional<std::string> subtitle;
        // When absent, the cell gets an empty identifier.
        std::optional<std::string> accessibilityIdentifier;
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "StartMenuItemAdapterDelegate"; }
    void bindItem(StartMenuItemAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

// The categories row: a title and the selected categories' icons, faded out at the right edge
// when they reach it.
class StartMenuSelectedCategoriesAdapterDelegateCell final : public CustomizedTableViewCell {
public:
    StartMenuSelectedCategoriesAdapterDelegateCell();
    const char* className() const override { return "StartMenuSelectedCategoriesAdapterDelegateCell"; }
    // Height of the icon strip, and the icon size used before the container has been laid out.
    static constexpr double kIconsHeight = 30;
    platform::kit::Label* titleView = nullptr;
    platform::kit::View* categoriesIconsContainer = nullptr;
    platform::kit::View* gradientView = nullptr;
    // Icon count times icon height, set by placeIcons; layoutSubviews compares it with the
    // container width to show or hide the cover.
    double iconsTotalWidth = 0;
    void placeIcons(const std::vector<std::string>& iconNames);
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class StartMenuSelectedCategoriesAdapterDelegate final
    : public RowDelegate<StartMenuSelectedCategoriesAdapterDelegate, StartMenuSelectedCategoriesAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, std::vector<std::string> categoriesIconNames);
        std::string title;
        // Shown left to right in this order; an empty name shows as a plain square.
        std::vector<std::string> categoriesIconNames;
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "StartMenuSelectedCategoriesAdapterDelegate"; }
    void bindItem(StartMenuSelectedCategoriesAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
