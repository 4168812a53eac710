#pragma once

#include "ui/PanModalHeight.h"

#include <initializer_list>

// The arithmetic of bottom sheets: heights into y positions, the dimming, and where a released
// sheet goes. y grows downwards in the sheet's container. Pure functions.
namespace SheetGeometry {

struct Metrics {
    double bottomYPosition = 0; // container height minus topSpacing
    double bottomSafeInset = 0;
    double topSpacing = 0;
    double intrinsicFittingHeight = 0; // content's fitting height, for intrinsicHeight
};

double topMargin(const PanModalHeight& height, const Metrics& m);
// Never above the topSpacing line.
double longFormYPosition(const PanModalHeight& longForm, const Metrics& m);
// Never above the long form; equal to it while a screen reader runs.
double shortFormYPosition(const PanModalHeight& shortForm, const PanModalHeight& longForm, const Metrics& m, bool screenReaderRunning = false);

// The element nearest to `value`; the first wins a tie.
double nearestValue(double value, std::initializer_list<double> candidates);

// Dimming for a card whose top is at `cardTop`: full at or above the short form, fading linearly
// to none when the top reaches the container's bottom (`cardHeight` below the short form).
double dimAlpha(double cardTop, double shortFormY, double cardHeight);

enum class Release { shortForm, longForm, dismiss };
constexpr double kSnapMovementSensitivity = 0.7;
// Whether a release at vertical velocity `v` (points per second) is a fling.
bool isFastRelease(double v);
Release releaseTarget(double velocityY, double cardTop, double shortFormY, double longFormY, double containerHeight, bool dismissibleByDrag);

} // namespace SheetGeometry
