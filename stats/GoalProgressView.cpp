/*
 * Draws the goal ring from two stored numbers. setValue and setMaxValue store a number and ask for
 * a redraw. arcs turns the pair into strokes, and draw strokes each one on a single circle, inset
 * by the line width, in the section or highlighted colour.
 */
#include "stats/GoalProgressView.h"

#include "core/ColorScheme.h"
#include "platform/kit/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform::kit;

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

GoalProgressView::GoalProgressView()
    : sectionColor(ColorScheme::chartCategoryWordNew())
    , highlightedSectionColor(ColorScheme::chartCategoryWordNewInProgress())
{
    setBackgroundColor(Color::clear());
}

void GoalProgressView::setValue(int64_t value)
{
    m_value = value;
    setNeedsDisplay();
}

void GoalProgressView::setMaxValue(int64_t maxValue)
{
    m_maxValue = maxValue;
    setNeedsDisplay();
}

double GoalProgressView::sectionShare(int64_t n)
{
    // The larger the goal, the smaller the drawn share of each section, so more of each section is
    // left as gap.
    if (n <= 1)
        return 0.95;
    if (n == 2)
        return 0.9;
    if (n == 3)
        return 0.8;
    if (n <= 5)
        return 0.7;
    if (n <= 15)
        return 0.55;
    return 0.5;
}

std::vector<GoalProgressView::Arc> GoalProgressView::arcs() const
{
    const int64_t n = m_maxValue;
    const Arc fullRing { 0, 2 * kPi, LineCap::Square, false };
    // A goal below 1 (none, or a broken stored value) shows the plain ring.
    if (n < 1)
        return { fullRing };
    const double s = 2 * kPi / double(n);
    // Sections narrower than π/10, that is goals of 21 or more, become one continuous progress
    // arc.
    if (s < kPi / 10) {
        const int64_t v = std::clamp<int64_t>(m_value, 0, n);
        if (v == 0)
            return { fullRing };
        const double e = kPi / 2 + 2 * kPi * double(v) / double(n);
        std::vector<Arc> result;
        // The rest is added first and the reached part after it, so the reached arc is drawn on
        // top. For 10 of 30 the reached arc ends at π/2 + 2π/3.
        if (v < n)
            result.push_back({ e, kPi / 2 + 2 * kPi, LineCap::Square, false });
        result.push_back({ kPi / 2, e, LineCap::Square, true });
        return result;
    }
    const double f = sectionShare(n);
    std::vector<Arc> result;
    for (int64_t i = 0; i < n; ++i) {
        // Each section is shifted by 1.5 · (1 − f) and drawn over f of its width. For a goal of
        // 10, s ≈ 0.63 and each arc is about 0.35 radians.
        const double start = kPi / 2 + double(i) * s + 1.5 * (1 - f);
        result.push_back({ start, start + s * f, LineCap::Round, i < m_value });
    }
    return result;
}

void GoalProgressView::draw(Painter& painter)
{
    const Rect b = bounds();
    // A 64-point view gives a radius of 32 − 4 = 28; a view too small for a positive radius draws
    // nothing.
    const double radius = std::min(b.width(), b.height()) / 2 - arcWidth;
    if (radius <= 0)
        return;
    const Point centre = b.center();
    for (const Arc& arc : arcs()) {
        Path path;
        // The path begins on the arc's first point, so no line runs in from elsewhere.
        path.moveTo({ centre.x + radius * std::cos(arc.start), centre.y + radius * std::sin(arc.start) });
        path.arc(centre, radius, arc.start, arc.end, true);
        StrokeStyle style;
        style.width = arcWidth;
        style.cap = arc.cap;
        painter.strokePath(path, arc.highlighted ? highlightedSectionColor : sectionColor, style);
    }
}
