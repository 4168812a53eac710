#pragma once

#include "ui/CustomizedTableViewCell.h"
#include "ui/RowDelegate.h"

#include <string>

namespace platform::kit {
class Button;
class TextView;
class View;
} // namespace platform::kit

// One usage example of the word form: the German sentence and its translation, both editable and
// growing with their text, and a delete button. Every keystroke reports the whole example. Cells are
// owned by the table, the delegate by the adapter; the listener is the form, which outlives both.
// Main thread.
class WordExampleAdapterDelegateListener {
public:
    virtual ~WordExampleAdapterDelegateListener() = default;
    virtual void onExampleChanged(const std::string& id, const std::string& text, const std::string& translation) = 0;
    virtual void onExampleDeleted(const std::string& id) = 0;
    virtual void onExampleFocused(const std::string& id) = 0;
};

class WordExampleAdapterDelegateCell;

class WordExampleAdapterDelegate : public RowDelegate<WordExampleAdapterDelegate, WordExampleAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string text, std::string translation);
        std::string text;
        std::string translation;
        // The placeholders of the two empty fields, in the interface language of the item's making.
        std::string placeholder;
        std::string translationPlaceholder;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit WordExampleAdapterDelegate(WordExampleAdapterDelegateListener* listener) : listener(listener) { }
    WordExampleAdapterDelegateListener* const listener;

    std::string identifier() const override { return "WordExampleAdapterDelegate"; }
    void bindItem(WordExampleAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class WordExampleAdapterDelegateCell : public CustomizedTableViewCell {
public:
    WordExampleAdapterDelegateCell();
    const char* className() const override { return "WordExampleAdapterDelegateCell"; }

    std::string id;
    WordExampleAdapterDelegateListener* listener = nullptr;
    platform::kit::TextView* exampleTextView = nullptr;
    platform::kit::TextView* exampleTranslationView = nullptr;
    platform::kit::Button* deleteButton = nullptr;
    platform::kit::View* divider = nullptr;
    double dividerHeight = 0.5;

    void textChanged();
    void deleteButtonClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
