/*
 * Adds the multi-line parts to TextInput's editing: read-only attributed text with links, a size
 * measured at the width inside textContainerInset, growth when the text changes, and link taps.
 * Attributed text is shown only while the view is not editable; editing works on its plain text.
 */
#include "platform/kit/TextView.h"

#include "platform/kit/Painter.h"
#include "platform/kit/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform::kit {

TextView::TextView()
{
    m_font = Font::system(17);
    m_touchSlop = 0;
}

void TextView::setAttributedText(AttributedText text)
{
    m_attributed = std::move(text);
    m_hasAttributed = true;
    m_text = m_attributed.plainText();
    // Caret and anchor both go to the end, leaving no selection.
    m_caret = m_anchor = m_text.size();
    invalidateLayout();
    textDidChange();
}

AttributedText TextView::displayedText() const
{
    if (m_hasAttributed && !isEditable)
        return m_attributed;
    return TextInput::displayedText();
}

Size TextView::sizeThatFits(Size size) const
{
    double w = size.width > 0 ? size.width : bounds().width();
    double inner = std::max(1.0, w - textContainerInset.horizontal());
    // With no text and no marked text, the placeholder, or a single space when there is none, is
    // measured so an empty view keeps one line's height.
    Size t = m_text.empty() && m_marked.empty() ? measureText(m_placeholder.isEmpty() ? AttributedText(" ") : m_placeholder, m_font, inner)
                                                : measureText(displayedText(), m_font, inner);
    double h = std::max(t.height, m_font.lineHeight());
    return { w, std::ceil(h + textContainerInset.vertical()) };
}

void TextView::textDidChange()
{
    setNeedsDisplay();
    if (!growsWithText)
        return;
    double h = sizeThatFits({ bounds().width(), 0 }).height;
    // Changes under half a point are ignored; m_lastHeight starts at -1, so the first call always
    // goes on.
    if (std::abs(h - m_lastHeight) < 0.5)
        return;
    m_lastHeight = h;
    // The size is set only once the width is known, but onHeightChange fires either way.
    if (bounds().width() > 0) {
        setSize({ bounds().width(), h });
        if (superview())
            superview()->setNeedsLayout();
    }
    if (onHeightChange)
        onHeightChange(*this);
}

void TextView::draw(Painter& painter) { drawText(painter); }

void TextView::touchesEnded(const Touch& t)
{
    if (!isEditable) {
        // The touch is moved into layout coordinates by subtracting textOrigin. A link tap runs
        // Control's handling but skips TextInput's, so the caret and selection stay put.
        std::string url = layout().linkAt(t.location(this) - textOrigin());
        if (!url.empty()) {
            Control::touchesEnded(t);
            if (shouldInteractWithLink)
                shouldInteractWithLink(*this, url);
            return;
        }
    }
    TextInput::touchesEnded(t);
}

} // namespace platform::kit
