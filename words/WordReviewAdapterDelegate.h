#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Color.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/RowDelegate.h"

#include <any>
#include <string>

namespace platform::kit {
class Button;
class Label;
class View;
} // namespace platform::kit

class ShowTranslationButton;
class WordReviewAdapterDelegateCell;

// Taps inside a word-list row: the eye of a hidden translation and the speech button. Implemented
// by the word list screen.
class WordReviewAdapterDelegateListener {
public:
    virtual ~WordReviewAdapterDelegateListener() = default;
    virtual void onShowTranslationClick(const ListItem& item) = 0;
    virtual void onSpeakClick(const ListItem& item) = 0;
};

// A row of the word list: a strip in the colour of the word's status, the word, its translation
// (or, while hidden, an eye button that reveals it) and a speech button. Cells are owned by the
// table, the delegate by the adapter; the listener is the screen that owns both. Main thread.
class WordReviewAdapterDelegate : public RowDelegate<WordReviewAdapterDelegate, WordReviewAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, platform::kit::AttributedText word, std::string translation, bool translationHidden,
            platform::kit::Color statusColor, std::any payload = {});
        platform::kit::AttributedText word;
        std::string translation;
        bool translationHidden;
        platform::kit::Color statusColor;
        // The card of the row's word; it takes no part in the content comparison.
        std::any payload;
        bool isContentTheSame(const ListItem& other) const override;
    };

    static constexpr double kRevealDuration = 0.4;

    explicit WordReviewAdapterDelegate(WordReviewAdapterDelegateListener* listener) : listener(listener) { }
    // Weak: the screen, which owns the adapter and so this delegate.
    WordReviewAdapterDelegateListener* const listener;

    std::string identifier() const override { return "WordReviewAdapterDelegate"; }
    // A revealed translation of a row already on screen fades in; any other binding is set at once.
    void bindItem(WordReviewAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class WordReviewAdapterDelegateCell : public CustomizedTableViewCell {
public:
    WordReviewAdapterDelegateCell();
    const char* className() const override { return "WordReviewAdapterDelegateCell"; }

    platform::kit::Label* wordLabel = nullptr;
    platform::kit::Label* translationLabel = nullptr;
    platform::kit::View* dividerView = nullptr;
    ShowTranslationButton* showTranslationButton = nullptr;
    // Invisible twins of the two labels that give the row its height, whatever is shown.
    platform::kit::Label* hiddenWordLabelForLayout = nullptr;
    platform::kit::Label* hiddenTranslationLabelForLayout = nullptr;
    platform::kit::Button* ttsButton = nullptr;
    // Weak: set by the binding.
    WordReviewAdapterDelegateListener* listener = nullptr;

    void onTtsButtonClick();
    void onShowTranslationClick();

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
