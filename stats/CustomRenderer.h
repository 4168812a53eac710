#pragma once

#include "platform/charts/BarRenderer.h"
#include "platform/kit/Color.h"

#include <optional>
#include <vector>

namespace platform::charts {
class BarChartView;
}

// The statistics chart's bars: each segment filled with a diagonal gradient from its colour to a
// lighter tint, the top segment of every bar with rounded top corners, every segment lifted by 2
// points and the lowest one stretched 3 points down over the base line, and each count written
// inside its segment just below the upper edge. Works in value space and converts through the
// left axis's transform. A count of a stacked bar is written in the dark or the light value colour,
// whichever stands out more against its segment's colour in the style it is drawn in. Owned by the
// chart it draws, which is its data provider; main thread.
class CustomRenderer final : public platform::charts::BarRenderer {
public:
    CustomRenderer(platform::charts::BarChartView* chart, const platform::charts::AnimationPhases& phases,
        const platform::charts::Viewport& viewport);

    // One data set's segments: rects entry after entry, stack position after stack position;
    // per entry the index of its topmost and lowest non-zero segment.
    struct Buffer {
        std::vector<platform::kit::Rect> rects;
        std::vector<long> topIndexes;
        std::vector<long> bottomIndexes;
    };

    void setUpBuffers() override;
    void drawData(platform::kit::Painter& painter) override;
    void drawValues(platform::kit::Painter& painter) override;
    void drawExtras(platform::kit::Painter& painter) override;

    void fillBuffer(const platform::charts::BarDataSet& set, size_t index);
    void drawSegments(platform::kit::Painter& painter, const platform::charts::BarDataSet& set, size_t index);
    const std::vector<Buffer>& buffers() const { return m_buffers; }

    static constexpr double kLift = 2;
    static constexpr double kBottomStretch = 3;
    static constexpr double kTopCornerRadius = 6;
    static constexpr double kValueOffset = 4.5;
    // Each of red, green and blue raised by amount / 100, at most 1; alpha kept.
    static platform::kit::Rgba lighter(platform::kit::Rgba color, double amount);
    // The contrast ratio of two opaque colours, from 1 (the same lightness) to 21 (black on white).
    static double contrast(platform::kit::Rgba a, platform::kit::Rgba b);
    // The colour a count is written in on a segment of `segment`: the theme's black or white,
    // whichever contrasts more with it.
    static platform::kit::Rgba valueColorOn(platform::kit::Rgba segment, platform::kit::UserInterfaceStyle style);

private:
    std::vector<Buffer> m_buffers;
};
