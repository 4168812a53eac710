/*
 * Draws a row of titled segments with at most one selected, and turns taps and keys into selection
 * changes. Layout is computed on demand and not stored: titleFontSize shrinks the title size until
 * the semibold titles fit, and segmentEdges splits the width using that size. Because draw and
 * touchesEnded both call these, hit testing matches what was drawn. Touch and key changes send
 * ValueChanged, while setSelectedSegmentIndex and setTitles do not.
 */
#include "platform/kit/SegmentedControl.h"

#include "platform/kit/ControlDrawing_p.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::kit {

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : m_titles(std::move(titles))
{
    setFrame({ 0, 0, 200, 32 });
}

void SegmentedControl::setTitles(std::vector<std::string> titles)
{
    m_titles = std::move(titles);
    // Shrinking the titles below the selection clears it instead of pointing past the end.
    if (m_selected >= int(m_titles.size()))
        m_selected = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any index out of range, including ones below kNoSegment, becomes no selection.
    if (index < kNoSegment || index >= int(m_titles.size()))
        index = kNoSegment;
    m_selected = index;
    setNeedsDisplay();
}

namespace {

constexpr double kTitleInset = 4;
// Each segment reserves its inset on both sides plus 8 more, 16 points in all.
constexpr double kSegmentPadding = 2 * kTitleInset + 8;
constexpr double kTitleSize = 13;
constexpr double kSmallestTitleSize = 9;

double titleWidth(const std::string& title, FontWeight weight, double size = kTitleSize)
{
    return measureText(AttributedText(title), Font::system(size, weight), 0).width;
}

} // namespace

double SegmentedControl::titleFontSize() const
{
    // The selected title is drawn semibold: the wider of the two weights must fit.
    double text = 0;
    for (const auto& title : m_titles)
        text += titleWidth(title, FontWeight::Semibold);
    const double room = bounds().width() - double(m_titles.size()) * kSegmentPadding;
    // A zero text width covers no titles or all-empty titles; the usual size is kept then.
    if (text <= 0 || text <= room)
        return kTitleSize;
    // Text narrows with its size; a little spare for the rounding of the glyphs.
    return std::max(kSmallestTitleSize, std::floor(kTitleSize * room / text * 0.98 * 4) / 4);
}

std::vector<double> SegmentedControl::segmentEdges() const
{
    const double total = bounds().width();
    const size_t n = m_titles.size();
    const double size = titleFontSize();
    // Equal shares to start with. With no titles the vectors are empty and the edges are just {0}.
    std::vector<double> widths(n, n ? total / double(n) : 0);
    std::vector<double> natural(n);
    double sum = 0;
    bool allFit = true;
    for (size_t i = 0; i < n; ++i) {
        natural[i] = titleWidth(m_titles[i], FontWeight::Semibold, size) + kSegmentPadding;
        sum += natural[i];
        allFit = allFit && natural[i] <= widths[i];
    }
    if (!allFit && n > 0) {
        const double spare = total - sum;
        for (size_t i = 0; i < n; ++i)
            widths[i] = spare >= 0 ? natural[i] + spare / double(n) : natural[i] * total / sum;
    }
    std::vector<double> edges { 0 };
    for (double w : widths)
        edges.push_back(edges.back() + w);
    return edges;
}

Size SegmentedControl::sizeThatFits(Size size) const
{
    double widest = 0;
    for (auto& t : m_titles)
        widest = std::max(widest, measureText(AttributedText(t), Font::system(13, FontWeight::Medium), 0).width);
    // The widest medium title plus 24, times the count (at least one). A widest of 40 with 3
    // titles gives 192, capped by a positive proposed width.
    double w = (widest + 24) * double(std::max<size_t>(1, m_titles.size()));
    return { size.width > 0 ? std::min(size.width, w) : w, 32 };
}

void SegmentedControl::draw(Painter& p)
{
    Rect b = bounds();
    p.fillRoundedRect(b, 8, kGroupFill);
    if (m_titles.empty())
        return;
    const auto edges = segmentEdges();
    const double size = titleFontSize();
    for (size_t i = 0; i < m_titles.size(); ++i) {
        const double w = edges[i + 1] - edges[i];
        Rect seg { edges[i], 0, w, b.height() };
        bool sel = int(i) == m_selected;
        if (sel) {
            Rect pill = seg.insetBy(2, 2);
            p.drawShadow(Path::roundedRect(pill, 7), Color::black().withAlpha(0.12), 4, { 0, 2 });
            p.fillRoundedRect(pill, 7, Color::dynamic(Color::white(), Color::hex(0x636366)));
        } else if (i > 0 && int(i) != m_selected + 1) {
            p.fillRect({ seg.x() - 0.5, 8, 1, b.height() - 16 }, Color::gray().withAlpha(0.3));
        }
        TextLayoutOptions o;
        o.width = w - 2 * kTitleInset;
        o.maxLines = 1;
        o.alignment = TextAlignment::Center;
        o.font = Font::system(size, sel ? FontWeight::Semibold : FontWeight::Regular);
        o.color = isEnabled() ? Color::primaryText() : Color::gray();
        TextLayout l(AttributedText(m_titles[i]), o);
        p.drawText(l, { seg.x() + kTitleInset, seg.midY() - l.size().height / 2 });
    }
}

void SegmentedControl::touchesEnded(const Touch& t)
{
    // The highlight is read before Control::touchesEnded runs, so it is the state the touch ended
    // in.
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled() || m_titles.empty())
        return;
    const auto edges = segmentEdges();
    const double x = t.location(this).x;
    // Only the inner edges are searched. With edges {0, 70, 200} only 70 is checked: x 50 gives 0
    // and x 100 gives 1.
    int i = int(std::upper_bound(edges.begin() + 1, edges.end() - 1, x) - (edges.begin() + 1));
    i = std::clamp(i, 0, int(m_titles.size()) - 1);
    if (i == m_selected)
        return;
    setSelectedSegmentIndex(i);
    sendEvent(ControlEvent::ValueChanged);
}

bool SegmentedControl::keyCommand(const std::string& key)
{
    const int n = numberOfSegments();
    int to = 0;
    // With no selection (-1), Left and Right both give 0 and Return gives 0. Return on the last
    // segment wraps to 0.
    if (key == "Left")
        to = std::max(0, m_selected - 1);
    else if (key == "Right")
        to = m_selected < 0 ? 0 : std::min(n - 1, m_selected + 1);
    else if (key == "Return" || key == "Space")
        to = (m_selected + 1) % std::max(n, 1);
    else
        return false;
    // Recognised keys are consumed even when disabled, empty, or already at the target segment.
    if (!isEnabled() || n == 0 || to == m_selected)
        return true;
    setSelectedSegmentIndex(to);
    sendEvent(ControlEvent::ValueChanged);
    return true;
}

std::string SegmentedControl::accessibilityText() const
{
    // No selection reads as an empty string.
    return m_selected >= 0 ? m_titles[size_t(m_selected)] : std::string();
}

} // namespace platform::kit
