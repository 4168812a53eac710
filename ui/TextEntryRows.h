#pragma once

#include "ui/RowDelegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::kit {
class Button;
class ImageView;
class Label;
class TextField;
class TextView;
}

// Rows for typing: one line (plain, password, e-mail or whole number, with a length limit and a
// number template that wraps the field in words) and a self-growing multi-line text with a
// placeholder, an optional icon, clear button and disclosure arrow. Every change is reported at
// once with the row's id. Cells are owned by the table, delegates by the adapter; listeners are the
// list owners, which outlive the delegates. Main thread.

class TextFieldAdapterDelegateListener {
public:
    virtual ~TextFieldAdapterDelegateListener() = default;
    virtual void onTextChanged(const std::string& itemId, const std::string& text) = 0;
    virtual void onEditingEnded(const std::string& /*itemId*/) { }
    // Return in the row's field: true when the list owner acted on it (the form's button); otherwise
    // the focus goes on to the next field, or leaves the last one.
    virtual bool onReturnPressed(const std::string& /*itemId*/) { return false; }
};

class TextFieldAdapterDelegateCell;

class TextFieldAdapterDelegate : public RowDelegate<TextFieldAdapterDelegate, TextFieldAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        enum class Style { regular, password, email, number };
        Item(std::string id, std::string text, std::string hint, Style style = Style::regular,
            std::optional<std::string> numberTemplate = std::nullopt, std::optional<int> maxLength = std::nullopt);
        std::string text;
        std::string hint;
        Style style;
        std::optional<std::string> numberTemplate; // localisation key with one integer placeholder
        std::optional<int> maxLength;
        // The template filled with the text's number, in the interface language of the item's
        // making; nothing without a template or a number.
        std::optional<std::string> numberText;
        bool isContentTheSame(const ListItem& other) const override;
    };

    TextFieldAdapterDelegate(TextFieldAdapterDelegateListener* listener, bool dialogMode)
        : listener(listener)
        , dialogMode(dialogMode)
    {
    }
    TextFieldAdapterDelegateListener* const listener;
    const bool dialogMode;

    // `text` as a whole number: an optional sign, then ASCII digits only, within 64 bits.
    static std::optional<int64_t> parseWholeNumber(const std::string& text);
    // `value` written with "%d" in the locale of the chosen interface language.
    static std::string localizedNumberText(int64_t value);

    std::string identifier() const override { return "TextFieldAdapterDelegate"; }
    void bindItem(TextFieldAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TextFieldAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TextFieldAdapterDelegateCell();
    const char* className() const override { return "TextFieldAdapterDelegateCell"; }
    std::string itemId;
    TextFieldAdapterDelegateListener* listener = nullptr;
    platform::kit::TextField* textField = nullptr;
    platform::kit::Label* suffixLabel = nullptr;
    platform::kit::Label* prefixLabel = nullptr;
    std::optional<int> maxLength;
    TextFieldAdapterDelegate::Item::Style style = TextFieldAdapterDelegate::Item::Style::regular;

    // The input filter: numbers take numeric characters only; the length limit counts characters.
    bool shouldChangeCharacters(const std::string& current, size_t location, size_t length, const std::string& replacement) const;
    // The field's editing-changed action: reports the text.
    void ttsButtonPressed();
    void textFieldDidEndEditing();
    void updateSuffixConstraint();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TextViewEditableAdapterDelegateListener {
public:
    virtual ~TextViewEditableAdapterDelegateListener() = default;
    virtual void onTextChanged(const std::string& itemId, const std::string& text) = 0;
    virtual void onEditingStarted(const std::string& /*itemId*/) { }
};

class TextViewEditableAdapterDelegateCell;

class TextViewEditableAdapterDelegate
    : public RowDelegate<TextViewEditableAdapterDelegate, TextViewEditableAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // A name or a word holds one line: it wraps, but Return ends it and no line break is typed
        // or pasted into it. A comment may have many.
        enum class Lines { one, many };
        Item(std::string id, std::string text, std::string hint, std::optional<std::string> imageName = std::nullopt,
            bool editingEnabled = true, bool hasDisclosureIndicator = false, bool selectable = false, bool useClearButton = false,
            Lines lines = Lines::one);
        std::string text;
        std::string hint;
        std::optional<std::string> imageName;
        bool editingEnabled;
        bool hasDisclosureIndicator;
        bool selectable;
        bool useClearButton;
        Lines lines;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit TextViewEditableAdapterDelegate(TextViewEditableAdapterDelegateListener* listener) : listener(listener) { }
    TextViewEditableAdapterDelegateListener* const listener;

    std::string identifier() const override { return "TextViewEditableAdapterDelegate"; }
    void bindItem(TextViewEditableAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TextViewEditableAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TextViewEditableAdapterDelegateCell();
    const char* className() const override { return "TextViewEditableAdapterDelegateCell"; }
    std::string itemId;
    TextViewEditableAdapterDelegateListener* listener = nullptr;
    platform::kit::ImageView* leftImageView = nullptr;
    double textViewMarginLeft = 12;
    platform::kit::TextView* textView = nullptr;
    platform::kit::Button* clearButton = nullptr;
    bool useClearButton = true;

    void updateClearButton();
    void textChanged();
    void cancelTouchUpInside();
    void setSelected(bool selected, platform::kit::Transition transition = {}) override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
