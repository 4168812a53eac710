#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/View.h"

#include <memory>

namespace platform::kit {
class Label;
class ShapeView;
}

// The round progress indicator: a spinning arc until the first progress is reported, then a ring
// that fills clockwise from the top with the percentage in the middle. Owned by its superview.
// setProgress may be called from any thread; everything else runs on the main thread.
class CircularProgressView : public platform::kit::View {
public:
    enum class Appearance { Background, AlertDialog };

    static constexpr double arcWidth = 4;

    CircularProgressView();
    explicit CircularProgressView(const platform::kit::Rect& frame);
    ~CircularProgressView() override;
    const char* className() const override { return "CircularProgressView"; }

    // Queues applyProgress on the main run loop (also from the main thread).
    void setProgress(double fraction);
    // Shows `fraction` (clamped to 0…1). Changes within one 1/200 step are dropped, and so is a
    // value that is not a finite number.
    void applyProgress(double fraction);
    void updateColors();
    void startIndeterminateAnimation();

    Appearance appearance = Appearance::Background;
    double padding = 0;
    double currentProgress() const { return m_currentProgress; }
    bool indeterminate() const { return m_indeterminate; }
    platform::kit::Label& progressLabel() const { return *m_progressLabel; }
    platform::kit::ShapeView* progressLayer() const { return m_progressLayer; }
    platform::kit::ShapeView* backgroundLayer() const { return m_backgroundLayer; }
    platform::kit::Color backgroundCircleColor() const { return m_backgroundCircleColor; }
    platform::kit::Color progressColor() const { return m_progressColor; }

    platform::kit::Size intrinsicContentSize() const override { return { padding + 80, padding + 80 }; }
    platform::kit::Size sizeThatFits(platform::kit::Size) const override { return intrinsicContentSize(); }
    void layoutSubviews() override;
    void userInterfaceStyleDidChange() override { updateColors(); }

private:
    void setUp();

    platform::kit::Color m_backgroundCircleColor;
    platform::kit::Color m_progressColor;
    double m_currentProgress = 0;
    bool m_indeterminate = true;
    platform::kit::Label* m_progressLabel = nullptr;
    platform::kit::ShapeView* m_backgroundLayer = nullptr;
    platform::kit::ShapeView* m_progressLayer = nullptr;
};

// The segmented step bar: one rounded segment per step, the steps done (or the current one)
// highlighted; a continuous bar when the segments would be narrower than the gap between them.
// Owned by its superview. Main thread.
class AnimatedProgressView : public platform::kit::View {
public:
    enum class Mode { HighlightProgress, HighlightCurrent };

    static constexpr double continuousCurrentSectionSize = 4;
    static constexpr double sectionHeight = 4;
    static constexpr double spacing = 4;
    static constexpr double cornerRadius = 2;

    AnimatedProgressView() { setUserInteractionEnabled(false); }
    const char* className() const override { return "AnimatedProgressView"; }

    Mode mode = Mode::HighlightProgress;
    int value = 0;
    int maxValue = 0;
    platform::kit::Color sectionColor;
    platform::kit::Color highlightedSectionColor;
    bool onlyCurrent = false;

    // What the bar draws for a width: the rectangles and whether each is highlighted.
    struct Segment {
        platform::kit::Rect rect;
        bool highlighted = false;
        bool operator==(const Segment&) const = default;
    };
    std::vector<Segment> segments(double width) const;

    void draw(platform::kit::Painter& painter) override;
};
