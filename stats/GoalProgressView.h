#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Path.h"
#include "platform/kit/View.h"

#include <cstdint>
#include <vector>

// Today's progress towards the daily goal: a ring cut into one arc per goal word, the reached
// ones highlighted; from 21 words on, one highlighted arc for the reached part and one for the
// rest. Without a goal a plain ring. Owned by its superview; main thread.
class GoalProgressView : public platform::kit::View {
public:
    GoalProgressView();
    const char* className() const override { return "GoalProgressView"; }

    platform::kit::Color sectionColor;
    platform::kit::Color highlightedSectionColor;
    static constexpr double arcWidth = 4;

    int64_t value() const { return m_value; }
    int64_t maxValue() const { return m_maxValue; }
    void setValue(int64_t value);
    // 0 (or less) is no goal.
    void setMaxValue(int64_t maxValue);

    // One stroke of the ring: an arc from `start` to `end` (radians, clockwise on screen, 0 to the
    // right), its cap and whether it is highlighted.
    struct Arc {
        double start = 0;
        double end = 0;
        platform::kit::LineCap cap = platform::kit::LineCap::Butt;
        bool highlighted = false;
    };
    // What the ring draws for the current values.
    std::vector<Arc> arcs() const;
    // The share of each section that is drawn, by goal size.
    static double sectionShare(int64_t n);

    void draw(platform::kit::Painter& painter) override;

private:
    int64_t m_value = 5;
    int64_t m_maxValue = 10;
};
