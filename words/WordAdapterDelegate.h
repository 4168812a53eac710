#pragma once

#include "platform/kit/AttributedText.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/RowDelegate.h"

#include <any>
#include <optional>
#include <string>

namespace platform::kit {
class Label;
}

class WordAdapterDelegateCell;

// A row showing one word: an optional caption above it (search puts the category name there), the
// word in a heavy font and its translation below. Used by word search and the category import
// screens. Cells are owned by the table, the delegate by the adapter. Main thread.
class WordAdapterDelegate : public RowDelegate<WordAdapterDelegate, WordAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::optional<std::string> title, platform::kit::AttributedText word, std::string translation,
            std::any payload = {});
        std::optional<std::string> title;
        platform::kit::AttributedText word;
        std::string translation;
        // The caller's object for this row; it takes no part in the content comparison.
        std::any payload;
        bool isContentTheSame(const ListItem& other) const override;
    };

    static constexpr double kTitleTopPadding = 8;

    std::string identifier() const override { return "WordAdapterDelegate"; }
    void bindItem(WordAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class WordAdapterDelegateCell : public CustomizedTableViewCell {
public:
    WordAdapterDelegateCell();
    const char* className() const override { return "WordAdapterDelegateCell"; }

    // The gap above the caption: 8 pt with a caption, 0 without.
    double titleLabelTopPadding = 0;
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Label* wordLabel = nullptr;
    platform::kit::Label* translationLabel = nullptr;

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
