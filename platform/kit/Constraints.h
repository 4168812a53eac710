#pragma once

#include "platform/kit/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::kit {

class View;

// Pinning views to each other by simple linear relations, resolved directly (no general solver):
// each view's horizontal and vertical placement comes from its own constraints, taken in priority
// order: two of leading edge, trailing edge, centre and size fix an axis; a missing size comes from
// the view's intrinsic size (or its current one); ≥ and ≤ relations then clamp the size and, where
// an edge is free, the position. References are the container (its bounds or its safe area) and
// views placed before (in the order constraints name them, repeated until nothing moves).
//
// Owned by the container that lays out with it (a member of that view); call apply() from the
// container's layoutSubviews. Constraints point at views the container owns; remove a view's
// constraints before removing the view. Main thread.

enum class LayoutAttribute { Left, Right, Top, Bottom, CenterX, CenterY, Width, Height };
enum class LayoutRelation { Equal, GreaterOrEqual, LessOrEqual };

struct LayoutAnchor {
    View* view = nullptr;
    LayoutAttribute attribute = LayoutAttribute::Left;
    bool safeArea = false; // the container's safe-area rect rather than its bounds
};

namespace priority {
constexpr float required = 1000;
constexpr float high = 750;
constexpr float low = 250;
} // namespace priority

class LayoutConstraint {
public:
    LayoutAnchor item;
    LayoutRelation relation = LayoutRelation::Equal;
    std::optional<LayoutAnchor> other; // none: a constant size or position
    double multiplier = 1;
    float priority = priority::required;

    double constant() const { return m_constant; }
    // Changing the constant re-lays out the container.
    void setConstant(double c);
    bool isActive() const { return m_active; }
    void setActive(bool active);

private:
    friend class ConstraintLayout;
    double m_constant = 0;
    bool m_active = true;
    View* m_container = nullptr;
};

class ConstraintLayout {
public:
    explicit ConstraintLayout(View& container) : m_container(container) { }

    LayoutConstraint* add(LayoutAnchor item, LayoutRelation relation, std::optional<LayoutAnchor> other, double constant = 0,
        float priority = priority::required, double multiplier = 1);
    // Shorthands.
    LayoutConstraint* equal(LayoutAnchor item, LayoutAnchor other, double constant = 0, float p = priority::required)
    {
        return add(item, LayoutRelation::Equal, other, constant, p);
    }
    LayoutConstraint* size(View* v, LayoutAttribute widthOrHeight, LayoutRelation r, double value, float p = priority::required)
    {
        return add({ v, widthOrHeight }, r, std::nullopt, value, p);
    }
    // Pins all four edges of `v` to the container (or its safe area) with insets.
    void pinEdges(View* v, const EdgeInsets& insets = {}, bool safeArea = false);
    void removeConstraints(const View* v);

    // Places every constrained view. Call from the container's layoutSubviews.
    void apply();

private:
    View& m_container;
    std::vector<std::unique_ptr<LayoutConstraint>> m_constraints;
};

} // namespace platform::kit
