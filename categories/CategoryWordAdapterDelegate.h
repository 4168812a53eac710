#pragma once

#include "platform/kit/Color.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <any>
#include <functional>
#include <string>

class Word;

namespace platform::kit {
class Button;
class ImageView;
class Label;
class View;
}

// The row of one word on the category screen: status mark and text, the word, its translation, and
// a speech button that a check mark replaces while the word is selected. Cells are owned by the
// table, the delegate by the adapter. Main thread.
class CategoryWordAdapterDelegateCell : public CustomizedTableViewCell {
public:
    CategoryWordAdapterDelegateCell();
    const char* className() const override { return "CategoryWordAdapterDelegateCell"; }

    platform::kit::View* statusIcon = nullptr;
    platform::kit::Label* statusLabel = nullptr;
    platform::kit::Label* wordLabel = nullptr;
    platform::kit::Label* translationLabel = nullptr;
    platform::kit::Button* ttsButton = nullptr;
    platform::kit::ImageView* checkIcon = nullptr;
    std::function<void()> onTtsClickedListener;

    // Pressed colour for 0.3 s, then back over 0.3 s: points the learner at a found word.
    void flashBackground();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class CategoryWordAdapterDelegate;

class TtsClickedListener {
public:
    virtual ~TtsClickedListener() = default;
    virtual void onTtsClicked(const ListItem& item) = 0;
};

class CategoryWordAdapterDelegate : public RowDelegate<CategoryWordAdapterDelegate, CategoryWordAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        struct Fields {
            platform::kit::Color statusColor;
            std::string statusText;
            std::string word;
            std::string translation;
            bool isSelected = false;
            std::any payload; // the Word, or a std::shared_ptr<const Word>; not compared
        };
        Item(std::string id, Fields fields);
        platform::kit::Color statusColor;
        std::string statusText;
        std::string word;
        std::string translation;
        bool isSelected;
        std::any payload;

        const Word* wordPayload() const;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit CategoryWordAdapterDelegate(TtsClickedListener* listener = nullptr) : listener(listener) { }
    TtsClickedListener* listener; // not owned: the screen, which owns the adapter

    std::string identifier() const override { return "CategoryWordAdapterDelegate"; }
    void bindItem(CategoryWordAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
