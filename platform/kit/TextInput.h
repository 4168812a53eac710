#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Control.h"
#include "platform/kit/TextLayout.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::kit {

enum class KeyboardType { Default, EmailAddress, NumberPad, DecimalPad };
enum class ReturnKeyType { Default, Done, Next, Go, Search, Send };

// A byte range of UTF-8 text.
struct CharacterRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const CharacterRange&) const = default;
};

// The process's clipboard: the system's when the toolkit runs, a private one otherwise.
struct Clipboard {
    static std::string text();
    static void setText(const std::string& text);
};

// The editing shared by text fields and text views: text, caret and selection (byte offsets on
// grapheme boundaries), input-method composition, the should-change veto, keyboard types that
// filter what they accept, clipboard, keys, focus and the keyboard it brings up. Main thread.
class TextInput : public Control {
public:
    TextInput();
    ~TextInput() override;

    const std::string& text() const { return m_text; }
    // Replaces the text without events; the caret goes to the end.
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    void setPlaceholder(std::string text);
    void setAttributedPlaceholder(AttributedText text);
    const AttributedText& attributedPlaceholder() const { return m_placeholder; }

    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    std::string textContentType; // "password", "email", ... (a hint only)
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool s);
    bool isEditable = true;
    bool isSelectable = true;

    CharacterRange selectedRange() const { return { std::min(m_anchor, m_caret), std::max(m_anchor, m_caret) - std::min(m_anchor, m_caret) }; }
    void setSelectedRange(CharacterRange r);
    void selectAll();
    // Input-method composition: shown underlined at the caret until committed or cancelled.
    const std::string& markedText() const { return m_marked; }
    void setMarkedText(std::string text);
    void unmarkText(); // commits it
    bool isEditing() const { return isFirstResponder(); }

    // Asked before any edit by the user; false vetoes it.
    std::function<bool(TextInput&, CharacterRange, const std::string& replacement)> shouldChangeCharacters;
    std::function<bool(TextInput&)> shouldBeginEditing;
    // Return in a one-line input: asked first (false ignores the key), then onReturn runs. With
    // neither set, the focus goes to the next field of the screen, or leaves the last one.
    std::function<bool(TextInput&)> shouldReturn;
    std::function<void(TextInput&)> onEditingBegan;
    std::function<void(TextInput&)> onEditingChanged;
    std::function<void(TextInput&)> onEditingEnded;
    std::function<void(TextInput&)> onReturn;

    // Clipboard.
    void copy();
    void cut();
    void paste();

    // The user's edit: the veto, the change, the changed event. False when nothing changed.
    bool replace(CharacterRange range, const std::string& replacement);

    bool canBecomeFirstResponder() const override { return isEnabled() && isEditable; }
    // Tab reaches a field by focusing it, never by pressing it.
    bool acceptsKeyboardPress() const override { return false; }
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool keyCommand(const std::string& key) override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    std::string accessibilityText() const override { return m_secure ? std::string() : m_text; }

protected:
    // What is drawn: the text (bullets when secure) with the marked text at the caret.
    std::string shownText() const;
    size_t shownOffset(size_t textOffset) const;
    size_t textOffset(size_t shownOffset) const;
    const TextLayout& layout() const;
    // The text as laid out: the shown text, the marked text underlined.
    virtual AttributedText displayedText() const;
    void invalidateLayout() { m_layoutValid = false; }
    virtual double layoutWidth() const = 0;
    virtual int maxLines() const = 0;
    // Where the text's top-left corner is, in own coordinates.
    virtual Point textOrigin() const = 0;
    Rect caretRect(size_t textOffset) const;
    size_t offsetAt(Point p) const;
    void drawText(Painter& painter);
    // After text changes: relayout hooks (a text view grows).
    virtual void textDidChange() { setNeedsDisplay(); }
    size_t previousBoundary(size_t offset) const;
    size_t nextBoundary(size_t offset) const;
    virtual bool handlesReturnAsNewline() const { return false; }

    std::string m_text;
    Font m_font = Font::system(17);
    Color m_textColor = Color::primaryText();
    TextAlignment m_alignment = TextAlignment::Natural;
    AttributedText m_placeholder;
    bool m_secure = false;
    size_t m_caret = 0;
    size_t m_anchor = 0;
    std::string m_marked;

private:
    void changed();
    std::string filter(const std::string& s) const;
    mutable TextLayout m_layout;
    mutable bool m_layoutValid = false;
    mutable double m_layoutForWidth = -1;
};

} // namespace platform::kit
