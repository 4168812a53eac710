/*
 * Keeps a label's text and styling and turns them into a TextLayout for measuring, drawing and
 * finding links. Every setter ignores a value equal to the current one, so setting the same value
 * again does not trigger a redraw or relayout. A real change goes through textChanged, which drops
 * the cached layout, asks for a redraw and asks the superview to lay out again. layout() rebuilds
 * its cache only when the bounds width changes, while sizeThatFits builds a throwaway layout, so
 * measuring at other widths never disturbs the cache. draw and linkAt place the layout at the same
 * vertical offset.
 */
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"

#include <cmath>

namespace platform::kit {

void Label::setText(std::string text)
{
    setAttributedText(AttributedText(std::move(text)));
}

void Label::setAttributedText(AttributedText text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    textChanged();
}

void Label::setFont(const Font& f)
{
    if (f == m_font)
        return;
    m_font = f;
    textChanged();
}

void Label::setTextColor(const Color& c)
{
    if (c == m_color)
        return;
    m_color = c;
    textChanged();
}

void Label::setNumberOfLines(int n)
{
    if (n == m_lines)
        return;
    m_lines = n;
    textChanged();
}

void Label::setTextAlignment(TextAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode m)
{
    if (m == m_lineBreak)
        return;
    m_lineBreak = m;
    textChanged();
}

void Label::setLineSpacing(double s)
{
    if (s == m_lineSpacing)
        return;
    m_lineSpacing = s;
    textChanged();
}

void Label::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::textChanged()
{
    // -1 differs from any non-negative bounds width, so the next layout() call rebuilds whatever
    // the width is.
    m_layoutWidth = -1;
    setNeedsDisplay();
    if (superview())
        superview()->setNeedsLayout();
}

TextLayoutOptions Label::options(double width) const
{
    TextLayoutOptions o;
    o.width = width;
    o.maxLines = m_lines;
    o.lineBreak = m_lineBreak;
    o.alignment = m_alignment;
    o.lineSpacing = m_lineSpacing;
    o.font = m_font;
    o.color = m_color;
    return o;
}

const TextLayout& Label::layout() const
{
    double width = bounds().width();
    // The cache is keyed on width alone; any other input that changes goes through textChanged,
    // which resets the width.
    if (m_layoutWidth != width) {
        m_layout = TextLayout(m_text, options(width));
        m_layoutWidth = width;
    }
    return m_layout;
}

Size Label::sizeThatFits(Size size) const
{
    double width = size.width > 0 ? size.width : preferredMaxLayoutWidth;
    // For a single line, the width asked for is dropped; the result is capped to it again below.
    // Example: asked for 200 and the text needs 260, the result is 200 wide.
    if (m_lines == 1)
        width = 0; // one line takes the width it needs
    Size s = TextLayout(m_text, options(width)).size();
    // An empty label measures 0 by 0, whatever size the layout gives for no text.
    if (m_text.isEmpty())
        s = { 0, 0 };
    if (size.width > 0)
        s.width = std::min(s.width, size.width);
    return s;
}

Size Label::intrinsicContentSize() const
{
    // Multi-line labels wrap at preferredMaxLayoutWidth when it is set, otherwise at the current
    // bounds width; single-line labels pass 0.
    return sizeThatFits({ m_lines == 1 ? 0 : (preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : bounds().width()), 0 });
}

void Label::draw(Painter& painter)
{
    if (m_text.isEmpty())
        return;
    const TextLayout& l = layout();
    Rect b = bounds();
    // Example: bounds 40 high and text 20 high puts the text 10 below the top.
    double y = b.y() + std::max(0.0, (b.height() - l.size().height) / 2);
    // Example: bounds 30 high and text 50 high gives y = top - 10, so 10 is cut at each edge when
    // clipped.
    if (l.size().height > b.height())
        y = b.y() + (b.height() - l.size().height) / 2; // centred; overflow shows equally above and below
    painter.save();
    if (!m_enabled)
        painter.multiplyOpacity(0.45);
    // y is rounded to the nearest half point, e.g. 10.3 becomes 10.5.
    painter.drawText(l, { b.x(), std::round(y * 2) / 2 });
    painter.restore();
}

std::string Label::linkAt(Point p) const
{
    const TextLayout& l = layout();
    Rect b = bounds();
    // This equals the y that draw computes in both of its cases, so hits line up with the drawn
    // text.
    double y = b.y() + (b.height() - l.size().height) / 2;
    return l.linkAt({ p.x - b.x(), p.y - y });
}

} // namespace platform::kit
