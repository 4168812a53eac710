/*
 * Computes bottom-sheet positions: topMargin turns a PanModalHeight into a top offset, the long-
 * and short-form functions clamp it, dimAlpha fades the dimming with the card's top, and
 * releaseTarget decides where a released sheet settles from its velocity and position.
 */
#include "ui/SheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace SheetGeometry {

double topMargin(const PanModalHeight& height, const Metrics& m)
{
    switch (height.kind) {
    case PanModalHeight::Kind::maxHeight: return 0;
    case PanModalHeight::Kind::maxHeightWithTopInset: return height.value;
    // For example, bottomYPosition 700, value 300 and safe inset 34 give a top margin of 366.
    case PanModalHeight::Kind::contentHeight: return m.bottomYPosition - (height.value + m.bottomSafeInset);
    case PanModalHeight::Kind::contentHeightIgnoringSafeArea: return m.bottomYPosition - height.value;
    case PanModalHeight::Kind::intrinsicHeight: return m.bottomYPosition - (m.intrinsicFittingHeight + m.bottomSafeInset);
    }
    return 0;
}

double longFormYPosition(const PanModalHeight& longForm, const Metrics& m)
{
    return std::max(topMargin(longForm, m), 0.0) + m.topSpacing;
}

double shortFormYPosition(const PanModalHeight& shortForm, const PanModalHeight& longForm, const Metrics& m, bool screenReaderRunning)
{
    double longY = longFormYPosition(longForm, m);
    if (screenReaderRunning)
        return longY;
    return std::max(topMargin(shortForm, m) + m.topSpacing, longY);
}

double nearestValue(double value, std::initializer_list<double> candidates)
{
    double best = *candidates.begin();
    for (double c : candidates)
        if (std::abs(c - value) < std::abs(best - value))
            best = c;
    return best;
}

double dimAlpha(double cardTop, double shortFormY, double cardHeight)
{
    if (cardTop <= shortFormY || cardHeight <= 0)
        return 1;
    return std::clamp(1 - (cardTop - shortFormY) / cardHeight, 0.0, 1.0);
}

bool isFastRelease(double v)
{
    // The threshold is 1000 * (1 - 0.7) = 300 points per second, in either direction.
    return std::abs(v) - 1000 * (1 - kSnapMovementSensitivity) > 0;
}

Release releaseTarget(double v, double top, double shortY, double longY, double containerHeight, bool dismissibleByDrag)
{
    if (isFastRelease(v)) {
        if (v < 0)
            return Release::longForm;
        // A downward fling ends at the short form only when the card is nearer the long form yet
        // already below it; otherwise it dismisses if allowed.
        double n = nearestValue(top, { longY, containerHeight });
        if (n == longY && top < shortY)
            return Release::shortForm;
        return dismissibleByDrag ? Release::dismiss : Release::shortForm;
    }
    // On a tie the container bottom wins, being listed first, so a card exactly between the bottom
    // and the short form is dismissed when that is allowed.
    double n = nearestValue(top, { containerHeight, shortY, longY });
    if (n == longY)
        return Release::longForm;
    if (n == shortY || !dismissibleByDrag)
        return Release::shortForm;
    return Release::dismiss;
}

} // namespace SheetGeometry
