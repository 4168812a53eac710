/*
 * Implements a table row cell and a section header or footer view. The cell builds a transparent
 * selected-background view beneath a content view when it is constructed, and creates its text and
 * detail labels in the content view only on first access. Its style decides how layoutSubviews
 * arranges the labels and how sizeThatFits measures them. Selection and highlight both drive the
 * background's alpha. Touches highlight the cell and, when the finger lifts inside it, report to
 * the owning table through cellTapped. The header/footer view likewise creates a wrapping label on
 * demand and pins it near its bottom edge.
 */
#include "platform/kit/TableViewCell.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Touch.h"

namespace platform::kit {

namespace {
// Room kept on the right for any accessory other than None; accessoryWidth gives 0 for None, so
// the content view then spans the full width.
constexpr double kAccessoryWidth = 30;
const Color kSelectedGrey = Color::dynamic(Color::hex(0xD1D1D6), Color::hex(0x3A3A3C));
} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseId(std::move(reuseIdentifier))
{
    // Added before the content view so it sits under the labels; it starts invisible and ignores
    // touches so they reach the cell itself.
    auto bg = std::make_unique<View>();
    bg->setAlpha(0);
    bg->setUserInteractionEnabled(false);
    m_selectedBackground = addSubview(std::move(bg));
    m_content = addSubview(std::make_unique<View>());
}

Label& TableViewCell::textLabel()
{
    if (!m_text) {
        m_text = m_content->addSubview(std::make_unique<Label>());
        m_text->setFont(Font::system(17));
        setNeedsLayout();
    }
    return *m_text;
}

Label& TableViewCell::detailTextLabel()
{
    if (!m_detail) {
        m_detail = m_content->addSubview(std::make_unique<Label>());
        // The Subtitle detail line is smaller because it sits under the title; in Value1 it is
        // right-aligned to the trailing edge.
        m_detail->setFont(Font::system(m_style == TableViewCellStyle::Subtitle ? 13 : 17));
        m_detail->setTextColor(Color::secondaryText());
        if (m_style == TableViewCellStyle::Value1)
            m_detail->setTextAlignment(TextAlignment::Right);
        setNeedsLayout();
    }
    return *m_detail;
}

void TableViewCell::setAccessory(CellAccessory a)
{
    if (a == m_accessory)
        return;
    m_accessory = a;
    setNeedsLayout();
    setNeedsDisplay();
}

double TableViewCell::accessoryWidth() const { return m_accessory == CellAccessory::None ? 0 : kAccessoryWidth; }

// Returns early when nothing changes, so repeated calls do not restart the fade.
void TableViewCell::setSelected(bool selected, Transition transition)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateSelectionBackground(transition.animated);
}

void TableViewCell::setHighlighted(bool highlighted, Transition transition)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionBackground(transition.animated);
}

void TableViewCell::updateSelectionBackground(bool animated)
{
    // Shown for either selection or highlight unless selectionStyle is None; the colour is set on
    // every update, so a new selectedBackgroundColor takes effect on the next change.
    bool shown = (m_selected || m_highlighted) && selectionStyle != CellSelectionStyle::None;
    m_selectedBackground->setBackgroundColor(selectedBackgroundColor ? *selectedBackgroundColor : kSelectedGrey);
    if (animated)
        animate(0.3, [&] { m_selectedBackground->setAlpha(shown ? 1 : 0); });
    else
        m_selectedBackground->setAlpha(shown ? 1 : 0);
}

// Clears the flags directly rather than through setSelected, and cancels running fades, so a
// recycled cell never arrives at a new row selected, half-faded or transparent.
void TableViewCell::prepareForReuse()
{
    m_selected = false;
    m_highlighted = false;
    m_selectedBackground->removeAllAnimations();
    m_selectedBackground->setAlpha(0);
    removeAllAnimations();
    setAlpha(1);
}

// Example for Subtitle: title 20 high and detail 16 high give 20 + 2 + 16 = 38, plus the vertical
// margins, rounded up; the result is at least 44. A cell with no labels, or with empty ones, is 44
// high.
Size TableViewCell::sizeThatFits(Size size) const
{
    // A non-positive proposed width means the cell's current width.
    double w = size.width > 0 ? size.width : bounds().width();
    double inner = std::max(0.0, w - accessoryWidth() - layoutMargins.horizontal());
    double h = 0;
    Size t = m_text ? m_text->sizeThatFits({ inner, 0 }) : Size {};
    Size d = m_detail ? m_detail->sizeThatFits({ inner, 0 }) : Size {};
    if (m_style == TableViewCellStyle::Subtitle)
        h = t.height + (d.height > 0 ? d.height + 2 : 0);
    else
        h = std::max(t.height, d.height);
    if (h <= 0)
        return { w, 44 };
    return { w, std::max(44.0, std::ceil(h + layoutMargins.vertical())) };
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    m_selectedBackground->setFrame(b);
    m_content->setFrame({ 0, 0, b.width() - accessoryWidth(), b.height() });
    // With an accessory the trailing inset is only 4, because accessoryWidth has already been
    // taken off the content view.
    Rect inner = m_content->bounds().inset({ 0, layoutMargins.left, 0, m_accessory == CellAccessory::None ? layoutMargins.right : 4 });
    if (m_style == TableViewCellStyle::Subtitle) {
        double th = m_text ? m_text->sizeThatFits({ inner.width(), 0 }).height : 0;
        double dh = m_detail ? m_detail->sizeThatFits({ inner.width(), 0 }).height : 0;
        double total = th + (dh > 0 ? dh + 2 : 0);
        // Centres the title-plus-detail block vertically within the margins.
        double y = inner.y() + (inner.height() - total) / 2;
        if (m_text)
            m_text->setFrame({ inner.x(), y, inner.width(), th });
        if (m_detail)
            m_detail->setFrame({ inner.x(), y + th + 2, inner.width(), dh });
    } else if (m_style == TableViewCellStyle::Value1) {
        // The detail gets its natural width, capped at half the row; the title gets what is left
        // minus an 8-point gap.
        double dw = m_detail ? std::min(inner.width() / 2, m_detail->sizeThatFits({}).width) : 0;
        if (m_text)
            m_text->setFrame({ inner.x(), inner.y(), inner.width() - dw - 8, inner.height() });
        if (m_detail)
            m_detail->setFrame({ inner.maxX() - dw, inner.y(), dw, inner.height() });
    } else {
        // In the remaining styles only the title is laid out, inset by the vertical margins; the
        // detail label is hidden.
        if (m_text)
            m_text->setFrame({ inner.x(), inner.y() + layoutMargins.top, inner.width(), inner.height() - layoutMargins.vertical() });
        if (m_detail)
            m_detail->setHidden(true);
    }
}

void TableViewCell::draw(Painter& painter)
{
    Rect b = bounds();
    StrokeStyle line;
    line.width = 2;
    line.cap = LineCap::Round;
    line.join = LineJoin::Round;
    if (m_accessory == CellAccessory::DisclosureIndicator) {
        double x = b.maxX() - 20, y = b.midY();
        Path p;
        p.moveTo({ x - 4, y - 7 });
        p.lineTo({ x + 3, y });
        p.lineTo({ x - 4, y + 7 });
        painter.strokePath(p, Color::hex(0xC4C4C7), line);
    } else if (m_accessory == CellAccessory::Checkmark) {
        double x = b.maxX() - 22, y = b.midY();
        Path p;
        p.moveTo({ x - 6, y });
        p.lineTo({ x - 1, y + 5 });
        p.lineTo({ x + 8, y - 6 });
        painter.strokePath(p, tintColor(), line);
    }
    // A separator is drawn only when the cell belongs to a table that knows its row, and never
    // under the last row of a section. The cell's own separatorInset overrides the table's.
    if (m_table && m_table->separatorStyle == SeparatorStyle::SingleLine) {
        auto path = m_table->indexPathForCell(*this);
        if (path && path->row + 1 < m_table->numberOfRows(path->section)) {
            EdgeInsets in = separatorInset ? *separatorInset : m_table->separatorInset;
            painter.fillRect({ b.x() + in.left, b.maxY() - 0.5, b.width() - in.left - in.right, 0.5 }, m_table->separatorColor);
        }
    }
}

std::string TableViewCell::accessibilityText() const
{
    std::string s = m_text ? m_text->text() : std::string();
    // A single space joins the two texts only when the title is not empty.
    if (m_detail && !m_detail->text().empty())
        s += (s.empty() ? "" : " ") + m_detail->text();
    return s;
}

void TableViewCell::touchesBegan(const Touch&)
{
    // Uses the same condition as acceptsKeyboardPress, so a cell that cannot be selected never
    // highlights.
    if (m_table && m_table->allowsSelection && selectionStyle != CellSelectionStyle::None)
        setHighlighted(true);
}

void TableViewCell::touchesMoved(const Touch& t)
{
    // Dragging off the cell drops the highlight; moving back onto it does not restore it.
    if (m_highlighted && !bounds().contains(t.location(this)))
        setHighlighted(false);
}

void TableViewCell::touchesEnded(const Touch& t)
{
    // The position is checked before the highlight is cleared. A lift inside counts as a tap even
    // when the highlight was lost by dragging, and the table then decides whether to select.
    bool inside = bounds().contains(t.location(this));
    setHighlighted(false);
    if (inside && m_table)
        m_table->cellTapped(*this);
}

void TableViewCell::touchesCancelled(const Touch&) { setHighlighted(false); }

bool TableViewCell::acceptsKeyboardPress() const
{
    return m_table && m_table->allowsSelection && selectionStyle != CellSelectionStyle::None;
}

// Header / footer --------------------------------------------------------------------------------------------

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : m_reuseId(std::move(reuseIdentifier))
{
    m_content = addSubview(std::make_unique<View>());
}

Label& TableViewHeaderFooterView::textLabel()
{
    if (!m_text) {
        m_text = m_content->addSubview(std::make_unique<Label>());
        m_text->setFont(Font::system(13));
        m_text->setTextColor(Color::secondaryText());
        m_text->setNumberOfLines(0);
        setNeedsLayout();
    }
    return *m_text;
}

Size TableViewHeaderFooterView::sizeThatFits(Size size) const
{
    double w = size.width > 0 ? size.width : bounds().width();
    if (!m_text)
        return { w, bounds().height() };
    // 32 matches the 16-point side insets used in layoutSubviews; 14 above and 6 below the text
    // give the height.
    double h = m_text->sizeThatFits({ w - 32, 0 }).height;
    return { w, std::ceil(h + 14 + 6) };
}

void TableViewHeaderFooterView::layoutSubviews()
{
    m_content->setFrame(bounds());
    if (m_text) {
        double h = m_text->sizeThatFits({ bounds().width() - 32, 0 }).height;
        // Bottom-aligned 6 points above the edge, so any extra height goes above the text.
        m_text->setFrame({ 16, bounds().height() - h - 6, bounds().width() - 32, h });
    }
}

std::string TableViewHeaderFooterView::accessibilityText() const { return m_text ? m_text->text() : std::string(); }

} // namespace platform::kit
