/*
 * Single-line editable field built on TextInput. It supplies a layout width of 0 and one line,
 * places the text through textOrigin offset by a sideways scroll m_scrollX, and draws an optional
 * rounded border, the clipped text and a clear button. Each text change and resize recomputes the
 * scroll through scrollToCaret so the caret stays in view. Whenever the clear button shows,
 * layout, clipping and scrolling all reserve 26 points for it. A touch ending on the enlarged
 * clear button empties the text through replace, unless shouldClear refuses.
 */
#include "platform/kit/TextField.h"

#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform::kit {

TextField::TextField()
{
    m_touchSlop = 0;
}

bool TextField::isClearButtonShown() const
{
    // Empty text hides the button in every mode.
    if (m_text.empty())
        return false;
    switch (clearButtonMode) {
    case ClearButtonMode::Never:
        return false;
    case ClearButtonMode::WhileEditing:
        return isFirstResponder();
    case ClearButtonMode::UnlessEditing:
        return !isFirstResponder();
    case ClearButtonMode::Always:
        return true;
    }
    return false;
}

Rect TextField::clearButtonRect() const
{
    Rect b = bounds();
    // A 22-point square, vertically centred, with its right edge on the right text inset.
    return { b.maxX() - textInsets.right - 22, b.midY() - 11, 22, 22 };
}

Point TextField::textOrigin() const
{
    Rect b = bounds();
    double lh = m_font.lineHeight();
    // Example: a width of 200 with insets 8 and 8 and no clear button leaves 184. Text 100 wide
    // then starts at 8 + 42 = 50 when centred, or at 8 + 84 = 92 when right-aligned. Wider text
    // gets no offset.
    double avail = b.width() - textInsets.horizontal() - (isClearButtonShown() ? 26 : 0);
    double w = layout().size().width;
    double x = textInsets.left;
    if (m_alignment == TextAlignment::Center)
        x += std::max(0.0, (avail - w) / 2);
    else if (m_alignment == TextAlignment::Right)
        x += std::max(0.0, avail - w);
    // The one line is centred vertically in the height left after the insets. Subtracting the
    // scroll moves the text left.
    return { x - m_scrollX, textInsets.top + (b.height() - textInsets.vertical() - lh) / 2 };
}

void TextField::textDidChange()
{
    scrollToCaret();
    setNeedsDisplay();
}

void TextField::boundsSizeDidChange(Size oldSize)
{
    TextInput::boundsSizeDidChange(oldSize);
    // The scroll was chosen for the old width.
    scrollToCaret();
}

void TextField::scrollToCaret()
{
    // Keep the caret in view: scroll the text sideways as little as needed, never past its end.
    double avail = bounds().width() - textInsets.horizontal() - (isClearButtonShown() ? 26 : 0);
    double w = layout().size().width;
    if (w <= avail || avail < 2) {
        // It fits, or nothing shows yet (no width): the text starts at the left inset.
        m_scrollX = 0;
        return;
    }
    double saved = m_scrollX;
    // caretRect goes through textOrigin, which subtracts m_scrollX; zeroing it first measures the
    // caret from the text's start.
    m_scrollX = 0;
    double caretX = caretRect(m_caret).x() - textInsets.left;
    double lo = std::max(0.0, caretX - avail + 2);
    double hi = std::max(lo, std::min(caretX, w - avail + 2));
    // Example: avail 100, w 300, caret at 250 gives lo 152 and hi min(250, 202) = 202. A scroll of
    // 0 becomes 152, leaving the caret 2 points inside the right edge. A scroll already in range
    // is kept, so the text does not jump.
    m_scrollX = std::clamp(saved, lo, hi);
}

Size TextField::sizeThatFits(Size size) const
{
    // Line height plus 14, rounded up, and never under 34. With no width given it proposes 200.
    double h = std::ceil(m_font.lineHeight() + 14);
    return { size.width > 0 ? size.width : 200, std::max(h, 34.0) };
}

void TextField::draw(Painter& painter)
{
    Rect b = bounds();
    if (hasRoundedBorder) {
        painter.fillRoundedRect(b, 5, Color::dynamic(Color::white(), Color::hex(0x1C1C1E)));
        StrokeStyle s;
        s.width = 0.5;
        // Insetting by a quarter point keeps the half-point stroke inside the bounds.
        painter.strokePath(Path::roundedRect(b.insetBy(0.25, 0.25), 5), Color::hex(0xC7C7CC), s);
    }
    painter.save();
    double right = textInsets.right + (isClearButtonShown() ? 26 : 0);
    // The clip reaches one point left of the text area and two points beyond its right side.
    painter.clipToRect({ textInsets.left - 1, 0, b.width() - textInsets.left - right + 3, b.height() });
    drawText(painter);
    painter.restore();
    if (isClearButtonShown()) {
        // The circle is 16 points across, with a 7-point cross drawn in it.
        Rect c = clearButtonRect().insetBy(3, 3);
        painter.fillPath(Path::ellipse(c), Color::hex(0xC7C7CC));
        StrokeStyle s;
        s.width = 1.5;
        s.cap = LineCap::Round;
        Point m = c.center();
        Path x;
        x.moveTo({ m.x - 3.5, m.y - 3.5 });
        x.lineTo({ m.x + 3.5, m.y + 3.5 });
        x.moveTo({ m.x + 3.5, m.y - 3.5 });
        x.lineTo({ m.x - 3.5, m.y + 3.5 });
        painter.strokePath(x, Color::white(), s);
    }
}

void TextField::touchesEnded(const Touch& t)
{
    // The hit area grows by 6 points on each side to 34 by 34.
    if (isClearButtonShown() && clearButtonRect().insetBy(-6, -6).contains(t.location(this))) {
        // Control's handler runs instead of TextInput's, so a double tap here does not select a
        // word.
        Control::touchesEnded(t);
        if (shouldClear && !shouldClear(*this))
            return;
        // Clearing goes through replace, so shouldChangeCharacters can still veto it and change
        // events fire.
        replace({ 0, m_text.size() }, "");
        return;
    }
    TextInput::touchesEnded(t);
}

} // namespace platform::kit
