/*
 * Editable and selectable text shared by text controls. The text is kept as UTF-8 bytes with caret
 * and anchor byte offsets, an uncommitted composition (marked text) shown at the caret, and a
 * TextLayout of the displayed string rebuilt lazily. Edits to the text itself funnel through
 * replace: it clamps the range, asks shouldChangeCharacters, puts the caret after the inserted
 * bytes, invalidates layout via changed and notifies listeners. Secure entry shows a bullet per
 * grapheme, so shownOffset and textOffset convert between text bytes and shown bytes. Subclasses
 * supply the layout width, line count and text origin.
 */
#include "platform/kit/TextInput.h"
#include "platform/base/Text.h"
#include "platform/kit/Application.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::kit {

namespace {
// Written on every setText, so clipboard round trips also work without an application or on the
// offscreen platform.
std::string g_privateClipboard;
const char* kBullet = "\xE2\x80\xA2";
} // namespace

std::string Clipboard::text()
{
    if (Application::exists() && QGuiApplication::clipboard() && QGuiApplication::platformName() != "offscreen")
        return QGuiApplication::clipboard()->text().toStdString();
    return g_privateClipboard;
}

void Clipboard::setText(const std::string& text)
{
    g_privateClipboard = text;
    if (Application::exists() && QGuiApplication::clipboard() && QGuiApplication::platformName() != "offscreen")
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// Text input --------------------------------------------------------------------------------------------------------

TextInput::TextInput() = default;
TextInput::~TextInput() = default;

void TextInput::setText(std::string text)
{
    // Bypasses replace: there is no veto, onEditingChanged or ValueChanged, and the caret lands at
    // the end with nothing selected.
    m_text = std::move(text);
    m_marked.clear();
    m_caret = m_anchor = m_text.size();
    changed();
}

void TextInput::setFont(const Font& f)
{
    m_font = f;
    changed();
}

void TextInput::setTextColor(const Color& c)
{
    m_textColor = c;
    changed();
}

void TextInput::setTextAlignment(TextAlignment a)
{
    m_alignment = a;
    changed();
}

void TextInput::setPlaceholder(std::string text)
{
    m_placeholder = AttributedText(std::move(text), { std::nullopt, Color::dynamic(Color::hex(0x3C3C43, 0.3), Color::hex(0xEBEBF5, 0.3)) });
    changed();
}

void TextInput::setAttributedPlaceholder(AttributedText text)
{
    m_placeholder = std::move(text);
    changed();
}

void TextInput::setSecureTextEntry(bool s)
{
    m_secure = s;
    changed();
}

void TextInput::changed()
{
    // Invalidated before the hook so a subclass measuring in textDidChange sees a fresh layout.
    m_layoutValid = false;
    textDidChange();
}

void TextInput::setSelectedRange(CharacterRange r)
{
    // Example: with 5 bytes of text, {3, 10} becomes anchor 3 and caret 5.
    size_t a = std::min(r.location, m_text.size());
    size_t b = std::min(r.end(), m_text.size());
    m_anchor = a;
    m_caret = b;
    setNeedsDisplay();
}

void TextInput::selectAll() { setSelectedRange({ 0, m_text.size() }); }

void TextInput::setMarkedText(std::string text)
{
    if (!isEditable)
        return;
    m_marked = std::move(text);
    changed();
}

void TextInput::unmarkText()
{
    if (m_marked.empty())
        return;
    // The composition is moved out before inserting, so insertText sees none and the text goes in
    // through the filter at the selection.
    std::string committed = std::move(m_marked);
    m_marked.clear();
    m_layoutValid = false;
    insertText(committed);
}

size_t TextInput::previousBoundary(size_t offset) const
{
    size_t prev = 0;
    // Keeps the start of the last grapheme before offset. Offset 0 gives 0, and in "ab" offset 2
    // gives 1.
    platform::text::forEachGrapheme(std::string_view(m_text).substr(0, offset), [&](std::string_view, size_t at) {
        prev = at;
        return true;
    });
    return prev;
}

size_t TextInput::nextBoundary(size_t offset) const
{
    if (offset >= m_text.size())
        return m_text.size();
    size_t next = m_text.size();
    // Stops after the first grapheme, returning its end.
    platform::text::forEachGrapheme(std::string_view(m_text).substr(offset), [&](std::string_view g, size_t) {
        next = offset + g.size();
        return false;
    });
    return next;
}

std::string TextInput::filter(const std::string& s) const
{
    // The number-pad check comes first, so number pads strip newlines even in multi-line inputs.
    if (keyboardType != KeyboardType::NumberPad && keyboardType != KeyboardType::DecimalPad) {
        if (handlesReturnAsNewline())
            return s;
        // One line: the breaks between lines become a space, those at either end go.
        std::string out;
        bool pendingBreak = false;
        for (char c : s) {
            if (c == '\n' || c == '\r') {
                // Example: "\nab\r\ncd\n" becomes "ab cd". The leading break is dropped because
                // out is empty, the middle pair becomes one space, and the trailing break has
                // nothing after it.
                pendingBreak = !out.empty();
                continue;
            }
            if (pendingBreak && out.back() != ' ' && c != ' ')
                out += ' ';
            pendingBreak = false;
            out += c;
        }
        return out;
    }
    std::string out;
    for (char c : s)
        if ((c >= '0' && c <= '9') || (keyboardType == KeyboardType::DecimalPad && (c == '.' || c == ',')))
            out += c;
    return out;
}

bool TextInput::replace(CharacterRange range, const std::string& replacement)
{
    range.location = std::min(range.location, m_text.size());
    // Clamps before the veto so it sees the real range: with 4 bytes of text, {6, 3} becomes {4,
    // 0}.
    range.length = std::min(range.length, m_text.size() - range.location);
    if (shouldChangeCharacters && !shouldChangeCharacters(*this, range, replacement))
        return false;
    // Nothing to insert or remove returns false without any notification.
    if (range.length == 0 && replacement.empty())
        return false;
    m_text.replace(range.location, range.length, replacement);
    m_caret = m_anchor = range.location + replacement.size();
    changed();
    if (onEditingChanged)
        onEditingChanged(*this);
    sendEvent(ControlEvent::ValueChanged);
    return true;
}

void TextInput::insertText(const std::string& text)
{
    if (!isEditable)
        return;
    // Typing commits no composition; it drops it and inserts the typed text instead.
    if (!m_marked.empty()) {
        m_marked.clear();
        m_layoutValid = false;
    }
    std::string accepted = filter(text);
    // Text the filter rejects, such as letters on a NumberPad, changes nothing.
    if (accepted.empty())
        return;
    replace(selectedRange(), accepted);
}

void TextInput::deleteBackward()
{
    if (!isEditable)
        return;
    // While composing, deleting trims the composition rather than the text.
    if (!m_marked.empty()) {
        m_marked.erase(m_marked.size() - 1);
        changed();
        return;
    }
    CharacterRange r = selectedRange();
    if (r.length == 0) {
        // With nothing selected, the previous grapheme is deleted, so a multi-byte character goes
        // in one step.
        if (m_caret == 0)
            return;
        size_t from = previousBoundary(m_caret);
        r = { from, m_caret - from };
    }
    replace(r, "");
}

bool TextInput::keyCommand(const std::string& key)
{
    // The Shift+ prefix extends the selection: only the caret moves and the anchor stays.
    bool shift = key.starts_with("Shift+");
    std::string k = shift ? key.substr(6) : key;
    auto move = [&](size_t to) {
        m_caret = to;
        if (!shift)
            m_anchor = to;
        setNeedsDisplay();
        return true;
    };
    if (k == "Left") {
        CharacterRange r = selectedRange();
        // Without shift, an existing selection collapses to its edge instead of moving a grapheme.
        if (!shift && r.length > 0)
            return move(r.location);
        return move(previousBoundary(m_caret));
    }
    if (k == "Right") {
        CharacterRange r = selectedRange();
        if (!shift && r.length > 0)
            return move(r.end());
        return move(nextBoundary(m_caret));
    }
    if (k == "Home" || k == "Up")
        return move(0);
    if (k == "End" || k == "Down")
        return move(m_text.size());
    // Ctrl and Delete keys are matched on the full key, so a Shift+ form of them is not handled.
    if (key == "Ctrl+A") {
        selectAll();
        return true;
    }
    if (key == "Ctrl+C") {
        copy();
        return true;
    }
    if (key == "Ctrl+X") {
        cut();
        return true;
    }
    if (key == "Ctrl+V") {
        paste();
        return true;
    }
    if (key == "Delete") {
        CharacterRange r = selectedRange();
        if (r.length == 0)
            r = { m_caret, nextBoundary(m_caret) - m_caret };
        replace(r, "");
        return true;
    }
    if (key == "Return") {
        // The order is newline insertion, then the shouldReturn veto (which still consumes the
        // key), then onReturn, then the default.
        if (handlesReturnAsNewline()) {
            insertText("\n");
            return true;
        }
        if (shouldReturn && !shouldReturn(*this))
            return true;
        if (onReturn) {
            onReturn(*this);
            return true;
        }
        // Nobody answers it: the return key goes on to the next field, and after the last one
        // the typing is done.
        if (!shouldReturn) {
            Window* w = window();
            if (!w || !w->focusNextField(false, false))
                resignFirstResponder();
        }
        return true;
    }
    // Escape drops a composition; without one it is the window's (it goes back or closes the sheet on top).
    if (key == "Escape") {
        // Returning false leaves the key to the window.
        if (m_marked.empty())
            return false;
        m_marked.clear();
        changed();
        return true;
    }
    return false;
}

void TextInput::copy()
{
    CharacterRange r = selectedRange();
    // Secure text is never copied.
    if (m_secure || r.length == 0)
        return;
    Clipboard::setText(m_text.substr(r.location, r.length));
}

void TextInput::cut()
{
    CharacterRange r = selectedRange();
    if (m_secure || r.length == 0 || !isEditable)
        return;
    std::string piece = m_text.substr(r.location, r.length);
    // The clipboard is written only after replace succeeds, so a vetoed cut leaves it unchanged.
    if (replace(r, ""))
        Clipboard::setText(piece);
}

void TextInput::paste()
{
    if (!isEditable)
        return;
    // Pasted text is filtered like typed text, so a one-line input joins lines with spaces.
    std::string s = filter(Clipboard::text());
    if (!s.empty())
        replace(selectedRange(), s);
}

void TextInput::didBecomeFirstResponder()
{
    if (Window* w = window())
        w->showKeyboard();
    setNeedsDisplay();
    if (onEditingBegan)
        onEditingBegan(*this);
}

void TextInput::didResignFirstResponder()
{
    if (!m_marked.empty())
        unmarkText();
    // Any selection collapses to the caret when focus leaves.
    m_anchor = m_caret;
    if (Window* w = window()) {
        // Focus moving to another text input keeps the keyboard up.
        if (!dynamic_cast<TextInput*>(w->firstResponder()))
            w->hideKeyboard();
    }
    setNeedsDisplay();
    if (onEditingEnded)
        onEditingEnded(*this);
}

void TextInput::touchesBegan(const Touch& t)
{
    Control::touchesBegan(t);
    if (!isEnabled())
        return;
    if (!isFirstResponder() && isEditable) {
        // A veto stops both focusing and caret placement.
        if (shouldBeginEditing && !shouldBeginEditing(*this))
            return;
        becomeFirstResponder();
    }
    if (isSelectable || isEditable) {
        size_t at = offsetAt(t.location(this));
        // A touch puts the caret down with no selection; touchesMoved then moves only the caret,
        // so a drag selects from this point.
        m_anchor = m_caret = at;
        setNeedsDisplay();
    }
}

void TextInput::touchesMoved(const Touch& t)
{
    Control::touchesMoved(t);
    if (isFirstResponder() || isSelectable) {
        m_caret = offsetAt(t.location(this));
        setNeedsDisplay();
    }
}

void TextInput::touchesEnded(const Touch& t)
{
    Control::touchesEnded(t);
    if (t.tapCount == 2 && !m_text.empty()) {
        // A double tap selects the word under the finger.
        size_t a = m_caret, b = m_caret;
        // Words are bounded only by spaces and newlines. In "hello world" with the caret at 7, a
        // goes back to 6 and b forward to 11, selecting "world".
        auto isWord = [&](size_t i) { return i < m_text.size() && m_text[i] != ' ' && m_text[i] != '\n'; };
        while (a > 0 && isWord(a - 1))
            --a;
        while (isWord(b))
            ++b;
        m_anchor = a;
        m_caret = b;
        setNeedsDisplay();
    }
}

// Layout -------------------------------------------------------------------------------------------------------------------

std::string TextInput::shownText() const
{
    std::string shown;
    if (m_secure) {
        // Each bullet is three bytes, matching the factor of 3 in shownOffset and textOffset.
        size_t n = platform::text::graphemeCount(m_text);
        shown.reserve(n * 3);
        for (size_t i = 0; i < n; ++i)
            shown += kBullet;
    } else {
        shown = m_text;
    }
    if (!m_marked.empty())
        shown.insert(shownOffset(m_caret), m_marked);
    return shown;
}

size_t TextInput::shownOffset(size_t offset) const
{
    if (!m_secure)
        return offset;
    // Example: in secure "aé", byte offset 3 covers 2 graphemes, so the shown offset is 6.
    return platform::text::graphemeCount(std::string_view(m_text).substr(0, offset)) * 3;
}

size_t TextInput::textOffset(size_t shown) const
{
    if (!m_secure)
        return std::min(shown, m_text.size());
    // The inverse: shown offset 3 in "aé" wants grapheme 1, whose start is byte 1. An offset past
    // the last bullet gives the text's end.
    size_t want = shown / 3, i = 0, result = m_text.size();
    platform::text::forEachGrapheme(m_text, [&](std::string_view, size_t at) {
        if (i++ == want) {
            result = at;
            return false;
        }
        return true;
    });
    return result;
}

AttributedText TextInput::displayedText() const
{
    std::string shown = shownText();
    AttributedText t(shown, { m_font, m_textColor });
    if (!m_marked.empty()) {
        size_t at = shownOffset(m_caret);
        t.applyAttributes(at, m_marked.size(), [](TextAttributes& a) { a.underline = true; });
    }
    return t;
}

const TextLayout& TextInput::layout() const
{
    double w = layoutWidth();
    // Rebuilt only after changed or when the subclass width differs from the cached one.
    if (!m_layoutValid || w != m_layoutForWidth) {
        TextLayoutOptions o;
        o.width = w;
        o.maxLines = maxLines();
        o.lineBreak = maxLines() == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
        o.alignment = m_alignment;
        o.font = m_font;
        o.color = m_textColor;
        m_layout = TextLayout(displayedText(), o);
        m_layoutValid = true;
        m_layoutForWidth = w;
    }
    return m_layout;
}

Rect TextInput::caretRect(size_t offset) const
{
    const TextLayout& l = layout();
    Point o = textOrigin();
    double lh = m_font.lineHeight();
    std::string shown = shownText();
    if (shown.empty())
        return { o.x, o.y, 2, lh };
    // While composing, the caret is drawn after the composition.
    size_t so = shownOffset(offset) + (m_marked.empty() ? 0 : m_marked.size());
    Rect r = l.caretRect(so);
    return { o.x + r.x(), o.y + r.y(), 2, r.height() > 0 ? r.height() : lh };
}

size_t TextInput::offsetAt(Point p) const
{
    std::string shown = shownText();
    if (shown.empty())
        return 0;
    Point o = textOrigin();
    size_t bytes = layout().caretIndexAt({ p.x - o.x, p.y - o.y });
    if (!m_marked.empty()) {
        // Inside the composition: the caret stays where the composition began.
        size_t at = shownOffset(m_caret);
        // Example: a 3-byte composition at shown offset 5 maps a hit at 9 to 6 and a hit at 6 to
        // 5.
        if (bytes >= at + m_marked.size())
            bytes -= m_marked.size();
        else if (bytes > at)
            bytes = at;
    }
    return textOffset(std::min(bytes, shown.size()));
}

void TextInput::drawText(Painter& painter)
{
    Point o = textOrigin();
    bool focused = isFirstResponder();
    // The placeholder appears only when both the text and the composition are empty, laid out anew
    // each draw.
    if (m_text.empty() && m_marked.empty()) {
        if (!m_placeholder.isEmpty()) {
            TextLayoutOptions opt;
            opt.width = layoutWidth();
            opt.maxLines = maxLines();
            opt.alignment = m_alignment;
            opt.font = m_font;
            opt.color = Color::dynamic(Color::hex(0x3C3C43, 0.3), Color::hex(0xEBEBF5, 0.3));
            painter.drawText(TextLayout(m_placeholder, opt), o);
        }
    } else {
        CharacterRange sel = selectedRange();
        if (sel.length > 0 && (focused || isSelectable)) {
            Rect a = caretRect(sel.location), b = caretRect(sel.end());
            Color hl = tintColor().withAlpha(0.25);
            // A selection on one line gets one rectangle. Across lines it gets three: the first
            // line to the right edge, the full middle lines, and the last line up to the end
            // caret.
            if (a.y() == b.y()) {
                painter.fillRect({ a.x(), a.y(), b.x() - a.x(), a.height() }, hl);
            } else {
                painter.fillRect({ a.x(), a.y(), bounds().width() - a.x(), a.height() }, hl);
                painter.fillRect({ o.x, a.maxY(), bounds().width() - o.x, b.y() - a.maxY() }, hl);
                painter.fillRect({ o.x, b.y(), b.x() - o.x, b.height() }, hl);
            }
        }
        painter.drawText(layout(), o);
    }
    // The caret is drawn only while focused with nothing selected.
    if (focused && selectedRange().length == 0)
        painter.fillRect(caretRect(m_caret), tintColor());
}

} // namespace platform::kit
