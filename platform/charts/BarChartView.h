#pragma once

#include "platform/charts/AnimationPhases.h"
#include "platform/charts/BarData.h"
#include "platform/charts/BarDataProvider.h"
#include "platform/charts/BarHighlight.h"
#include "platform/charts/BarRenderer.h"
#include "platform/charts/ChartDescription.h"
#include "platform/charts/ChartLegend.h"
#include "platform/charts/ValueAxis.h"
#include "platform/charts/ValueAxisRenderer.h"
#include "platform/charts/ValueTransform.h"
#include "platform/charts/Viewport.h"
#include "platform/charts/XAxis.h"
#include "platform/charts/XAxisRenderer.h"
#include "platform/kit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class FrameTicker;
class PanGestureRecognizer;
class TapGestureRecognizer;
}

namespace platform::charts {

// A bar chart: bars of one or more data sets over an x axis, measured against a left and a right
// value axis, with an optional legend and description. A horizontal drag scrolls a zoomed chart
// and decelerates after a flick, stopping at both ends; a tap highlights the bar under it when
// its data set allows. Renderers are replaceable. Owned by its superview; owns its axes, viewport,
// transforms and renderers. Main thread.
class BarChartView : public platform::kit::View, public BarDataProvider {
public:
    BarChartView();
    ~BarChartView() override;
    const char* className() const override { return "BarChartView"; }

    // Data ----------------------------------------------------------------------------------------
    void setData(std::optional<BarData> data);
    const std::optional<BarData>& data() const { return m_data; }
    // Recomputes ranges and buffers after the data was changed in place.
    void notifyDataSetChanged();
    std::string noDataText = "No chart data available.";
    platform::kit::Color noDataTextColor = platform::kit::Color::black();

    // Parts -----------------------------------------------------------------------------------------
    XAxis& xAxis() { return m_xAxis; }
    ValueAxis& leftAxis() { return m_leftAxis; }
    ValueAxis& rightAxis() { return m_rightAxis; }
    ValueAxis& axis(AxisDependency side) { return side == AxisDependency::Left ? m_leftAxis : m_rightAxis; }
    ChartLegend& legend() { return m_legend; }
    ChartDescription& description() { return m_description; }
    void setDescription(ChartDescription d) { m_description = std::move(d); }
    Viewport& viewport() { return m_viewport; }
    const Viewport& viewport() const { return m_viewport; }
    AnimationPhases& phases() { return m_phases; }

    void setRenderer(std::unique_ptr<BarRenderer> renderer);
    BarRenderer& renderer() { return *m_renderer; }
    void setXAxisRenderer(std::unique_ptr<XAxisRenderer> renderer);
    XAxisRenderer& xAxisRenderer() { return *m_xAxisRenderer; }
    ValueAxisRenderer& axisRenderer(AxisDependency side) { return side == AxisDependency::Left ? *m_leftRenderer : *m_rightRenderer; }

    // Behaviour -----------------------------------------------------------------------------------
    bool drawValueAboveBar = true;
    bool drawBarShadow = false;
    bool highlightFullBar = false;
    bool highlightPerTap = true;
    // Value labels are drawn only while fewer entries than this are visible.
    int maxVisibleCount = 100;
    double extraTopOffset = 0;
    double extraLeftOffset = 0;
    double extraRightOffset = 0;
    double extraBottomOffset = 0;
    // The least distance of the content area from every edge.
    double minOffset = 15;
    bool scaleXEnabled = true;
    bool scaleYEnabled = true;
    bool dragXEnabled = true;
    bool dragYEnabled = true;
    bool isDragEnabled() const { return dragXEnabled || dragYEnabled; }
    // Velocity kept per millisecond while a flick decelerates.
    double decelerationRate = 0.998;

    // Viewport ------------------------------------------------------------------------------------
    void setVisibleXRangeMinimum(double range);
    void setVisibleXRangeMaximum(double range);
    // Scrolls so the content's left edge shows `x` (kept within the data). Before the chart has a
    // size, the move waits for its first layout.
    void moveViewToX(double x);
    // The x values at the content area's left and right edges.
    double lowestVisibleX();
    double highestVisibleX();
    bool isDecelerating() const;
    void stopDeceleration();

    // Highlight -----------------------------------------------------------------------------------
    const std::vector<BarHighlight>& highlighted() const { return m_highlights; }
    void highlightValue(std::optional<BarHighlight> highlight);
    // The bar under a point of the view, if any.
    std::optional<BarHighlight> highlightAt(platform::kit::Point p);

    // BarDataProvider -------------------------------------------------------------------------------
    const BarData* barData() const override { return m_data ? &*m_data : nullptr; }
    bool isInverted(AxisDependency side) const override;
    const ValueTransform& transform(AxisDependency side) const override;
    bool drawsValueAboveBar() const override { return drawValueAboveBar; }
    bool drawsBarShadow() const override { return drawBarShadow; }
    bool highlightsFullBar() const override { return highlightFullBar; }
    bool allowsDrawingValues() const override;

    // Geometry --------------------------------------------------------------------------------------
    // Ranges, offsets, transforms and label positions for the current size, data and scroll.
    // Drawing does it first; tests and owners may call it to read the geometry.
    void prepare();

    void layoutSubviews() override;
    void draw(platform::kit::Painter& painter) override;

private:
    void calculateRanges();
    void calculateOffsets();
    void prepareTransforms();
    void computeAxes();
    void panned(platform::kit::PanGestureRecognizer& pan);
    void tapped(platform::kit::TapGestureRecognizer& tap);
    void decelerationTick(double now);
    void scrollBy(double dx);
    void drawLegend(platform::kit::Painter& painter);
    void drawDescription(platform::kit::Painter& painter);
    double legendHeight() const;

    std::optional<BarData> m_data;
    XAxis m_xAxis;
    ValueAxis m_leftAxis { AxisDependency::Left };
    ValueAxis m_rightAxis { AxisDependency::Right };
    ChartLegend m_legend;
    ChartDescription m_description;
    Viewport m_viewport;
    AnimationPhases m_phases;
    ValueTransform m_leftTransform { m_viewport };
    ValueTransform m_rightTransform { m_viewport };
    std::unique_ptr<BarRenderer> m_renderer;
    std::unique_ptr<XAxisRenderer> m_xAxisRenderer;
    std::unique_ptr<ValueAxisRenderer> m_leftRenderer;
    std::unique_ptr<ValueAxisRenderer> m_rightRenderer;
    std::vector<BarHighlight> m_highlights;
    std::optional<double> m_pendingMoveX;
    std::unique_ptr<platform::kit::FrameTicker> m_deceleration;
    double m_velocityX = 0;
    double m_lastTick = 0;
};

} // namespace platform::charts
