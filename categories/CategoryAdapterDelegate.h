#pragma once

#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <any>
#include <optional>
#include <string>

class Category;

namespace platform::kit {
class CheckBox;
class ImageView;
class Label;
class View;
}

// The row of one category, used by every list of categories: icon, name, word count, a text on the
// right and, by selection type, a check box, a disclosure arrow or nothing. The row handles no taps
// itself (its check box takes no touches); the list reports them to its listener. Cells are owned
// by the table, the delegate by the list's adapter. Main thread.
class CategoryAdapterDelegateCell : public CustomizedTableViewCell {
public:
    CategoryAdapterDelegateCell();
    const char* className() const override { return "CategoryAdapterDelegateCell"; }

    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* wordsCountView = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::CheckBox* checkBox = nullptr;
    platform::kit::Label* rightText = nullptr;
    platform::kit::View* nestedIndicator = nullptr;
    double paddingBottom = 8;
    double paddingTop = 8;
    double rightTextToEdgePadding = 16;
    // Filled only by screens that configure the cell themselves; the row's bind leaves it alone.
    const Category* category = nullptr;

    static constexpr double kIconSize = 32;

    // Light or dark colours for the key window's current style.
    void applyColors();
    void userInterfaceStyleDidChange() override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class CategoryAdapterDelegate : public RowDelegate<CategoryAdapterDelegate, CategoryAdapterDelegateCell> {
public:
    enum class SelectionType { NONE = 0, MULTI = 1, SINGLE = 2, ARROW = 3 };

    class Item : public ListItem {
    public:
        struct Fields {
            std::optional<std::string> title;
            int wordsCount = 0;
            std::optional<std::string> iconName;
            SelectionType selectionType = SelectionType::NONE;
            bool selected = false;
            std::string rightText;
            bool clickable = true;
            bool nested = false;
            std::any payload; // handed back to the owner on a tap; not compared
        };
        Item(std::string id, Fields fields);

        std::optional<std::string> title;
        int wordsCount;
        // The localized "n_words" for a count of 1 or more, else empty; fixed when the item is made,
        // so a new interface language makes a different item and the row is drawn again.
        std::string wordsCountText;
        std::optional<std::string> iconName;
        SelectionType selectionType;
        bool selected;
        std::string rightText;
        bool clickable;
        bool nested;
        std::any payload;

        // The category carried as payload, or null.
        const Category* category() const;
        bool isContentTheSame(const ListItem& other) const override;
    };

    // The space kept on the right for a check box, and without one.
    static constexpr double kCheckBoxEdgePadding = 52;
    static constexpr double kPlainEdgePadding = 16;

    std::string identifier() const override { return "CategoryAdapterDelegate"; }
    void bindItem(CategoryAdapterDelegateCell& cell, const Item& item, bool isUpdate);

    // The cell's icon: the named image, hidden without a name; an empty or unknown name shows an
    // empty icon area.
    static void showIcon(CategoryAdapterDelegateCell& cell, const std::optional<std::string>& iconName);
    // The localized "n_words" for a count of 1 or more, else empty.
    static std::string wordsCountText(int wordsCount);
    // The count's text; hidden when empty.
    static void showWordsCount(CategoryAdapterDelegateCell& cell, const std::string& wordsCountText);
};
