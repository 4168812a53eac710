#pragma once

namespace platform::charts {

// How far the chart's appearing animation has got, per direction: 1 when nothing animates.
// Owned by the chart; its renderers read it while drawing.
struct AnimationPhases {
    double phaseX = 1;
    double phaseY = 1;
};

} // namespace platform::charts
