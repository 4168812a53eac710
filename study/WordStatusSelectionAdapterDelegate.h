/*
 * Declares the word-status row cell and its row delegate. Item holds what one row shows, and the
 * delegate binds it to the cell.
 */
#pragma once

#include "learning/rules/WordStatus.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <optional>
#include <string>

namespace platform::kit {
class CheckBox;
class Label;
}

// A row of the word-status dialog: a coloured square, the status title and a check box. Owned by
// its table; main thread.
class WordStatusSelectionAdapterDelegateCell : public CustomizedTableViewCell {
public:
    WordStatusSelectionAdapterDelegateCell();
    const char* className() const override { return "WordStatusSelectionAdapterDelegateCell"; }
    // Raw pointers to subviews that the content view holds, set in the constructor.
    platform::kit::View* squareView = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::CheckBox* checkBox = nullptr;
    // False until the first bind; it chooses which colour set applyColors uses.
    bool dialogMode = false;
    void applyColors();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class WordStatusSelectionAdapterDelegate
    : public RowDelegate<WordStatusSelectionAdapterDelegate, WordStatusSelectionAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::optional<std::string> title, bool selected, std::string squareColorName, WordStatus status);
        std::optional<std::string> title;
        bool selected;
        std::string squareColorName;
        WordStatus status;
        // Decides whether a row's shown content changed between two lists.
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "WordStatusSelectionAdapterDelegate"; }
    void bindItem(WordStatusSelectionAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
