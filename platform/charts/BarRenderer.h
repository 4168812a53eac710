#pragma once

#include "platform/charts/AnimationPhases.h"
#include "platform/charts/BarHighlight.h"
#include "platform/kit/Geometry.h"

#include <string>
#include <vector>

namespace platform::kit {
class Painter;
class Color;
struct Font;
}

namespace platform::charts {

class BarDataProvider;
class BarDataSet;
class Viewport;

// Draws the bars of a chart, its value labels and its highlight, in steps a subclass may replace.
// The base draws plain bars: each stack position a rectangle in its colour, labels above the bars
// (or inside, as the chart says). Made for one chart, which owns it; the data provider is that
// chart. Main thread.
class BarRenderer {
public:
    BarRenderer(BarDataProvider* provider, const AnimationPhases& phases, const Viewport& viewport);
    virtual ~BarRenderer() = default;
    BarRenderer(const BarRenderer&) = delete;
    BarRenderer& operator=(const BarRenderer&) = delete;

    // Called whenever the chart's data is set or changes.
    virtual void setUpBuffers();
    virtual void drawData(platform::kit::Painter& painter);
    virtual void drawValues(platform::kit::Painter& painter);
    virtual void drawExtras(platform::kit::Painter& painter);
    virtual void drawHighlighted(platform::kit::Painter& painter, std::vector<BarHighlight>& highlights);

    BarDataProvider* dataProvider() const { return m_provider; }
    const AnimationPhases& phases() const { return m_phases; }
    const Viewport& viewport() const { return m_viewport; }

protected:
    // Whether value labels may be drawn now.
    bool isDrawingValuesAllowed() const;
    // One value label: its top centre at `topCenter`.
    void drawValue(platform::kit::Painter& painter, const std::string& text, platform::kit::Point topCenter,
        const platform::kit::Font& font, const platform::kit::Color& color) const;
    // The base's plain drawing of one data set.
    void drawDataSet(platform::kit::Painter& painter, const BarDataSet& set, int index);
    // The value-space rectangles of one data set: one per stack position of each entry.
    std::vector<platform::kit::Rect> valueRects(const BarDataSet& set) const;

private:
    BarDataProvider* m_provider;
    const AnimationPhases& m_phases;
    const Viewport& m_viewport;
};

} // namespace platform::charts
