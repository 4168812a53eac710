/*
 * Stores a container's constraints and places its subviews from them. Each constraint is held by
 * unique_ptr, so the pointer returned by add stays valid while more constraints are added. It also
 * keeps the container, so changing its constant or active flag asks for layout. apply() gathers
 * the constrained views and places them in rounds, one at a time once their references are known.
 * For each axis it derives a size and a start from the highest-priority constraints, then clamps
 * both with the inequalities.
 */
#include "platform/kit/Constraints.h"
#include "platform/kit/View.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform::kit {

void LayoutConstraint::setConstant(double c)
{
    // An unchanged value returns early, so no layout is requested.
    if (c == m_constant)
        return;
    m_constant = c;
    if (m_container)
        m_container->setNeedsLayout();
}

void LayoutConstraint::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_container)
        m_container->setNeedsLayout();
}

LayoutConstraint* ConstraintLayout::add(LayoutAnchor item, LayoutRelation relation, std::optional<LayoutAnchor> other,
    double constant, float p, double multiplier)
{
    auto c = std::make_unique<LayoutConstraint>();
    c->item = item;
    c->relation = relation;
    c->other = other;
    c->m_constant = constant;
    c->priority = p;
    c->multiplier = multiplier;
    // This back pointer lets setConstant and setActive request layout without going through the
    // ConstraintLayout.
    c->m_container = &m_container;
    m_constraints.push_back(std::move(c));
    m_container.setNeedsLayout();
    return m_constraints.back().get();
}

void ConstraintLayout::pinEdges(View* v, const EdgeInsets& e, bool safeArea)
{
    add({ v, LayoutAttribute::Left }, LayoutRelation::Equal, LayoutAnchor { &m_container, LayoutAttribute::Left, safeArea }, e.left);
    // The constant is added to the container's edge, so insets on the right and bottom are
    // negated. A right inset of 16 in a 300-wide container puts the right edge at 284.
    add({ v, LayoutAttribute::Right }, LayoutRelation::Equal, LayoutAnchor { &m_container, LayoutAttribute::Right, safeArea }, -e.right);
    add({ v, LayoutAttribute::Top }, LayoutRelation::Equal, LayoutAnchor { &m_container, LayoutAttribute::Top, safeArea }, e.top);
    add({ v, LayoutAttribute::Bottom }, LayoutRelation::Equal, LayoutAnchor { &m_container, LayoutAttribute::Bottom, safeArea },
        -e.bottom);
}

void ConstraintLayout::removeConstraints(const View* v)
{
    // This drops constraints where v is either the item or the reference. Pointers that add
    // returned for them must not be used afterwards.
    std::erase_if(m_constraints, [v](const auto& c) { return c->item.view == v || (c->other && c->other->view == v); });
}

namespace {

bool horizontal(LayoutAttribute a)
{
    // CenterY, Height and the vertical edges count as vertical.
    return a == LayoutAttribute::Left || a == LayoutAttribute::Right || a == LayoutAttribute::CenterX || a == LayoutAttribute::Width;
}

// An attribute of a rect.
double valueOf(const Rect& r, LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left:
        return r.minX();
    case LayoutAttribute::Right:
        return r.maxX();
    case LayoutAttribute::Top:
        return r.minY();
    case LayoutAttribute::Bottom:
        return r.maxY();
    case LayoutAttribute::CenterX:
        return r.midX();
    case LayoutAttribute::CenterY:
        return r.midY();
    case LayoutAttribute::Width:
        return r.width();
    case LayoutAttribute::Height:
        return r.height();
    }
    return 0;
}

} // namespace

void ConstraintLayout::apply()
{
    // The views to place, in the order they first appear.
    std::vector<View*> order;
    // The container itself, inactive constraints and repeat mentions add nothing, so each view
    // appears once.
    for (const auto& c : m_constraints)
        if (c->isActive() && c->item.view != &m_container && std::find(order.begin(), order.end(), c->item.view) == order.end())
            order.push_back(c->item.view);

    std::set<View*> placed;
    // Gives a reference rect in container coordinates. The container supplies its bounds or safe
    // area. A view still waiting in this pass has no rect yet. A direct subview gives its frame,
    // and a deeper view's bounds are converted. Views without constraints of their own are used
    // where they are.
    auto rectOf = [&](const LayoutAnchor& a) -> std::optional<Rect> {
        if (a.view == &m_container)
            return a.safeArea ? m_container.safeAreaRect() : m_container.bounds();
        if (!placed.count(a.view) && std::find(order.begin(), order.end(), a.view) != order.end())
            return std::nullopt; // not placed yet
        if (a.view->superview() == &m_container)
            return a.view->frame();
        return a.view->convertTo(a.view->bounds(), &m_container);
    };

    // Several rounds let views refer to views that come later in the list.
    for (size_t round = 0; round < order.size() + 1 && placed.size() < order.size(); ++round) {
        for (View* v : order) {
            if (placed.count(v))
                continue;
            // Every reference must be known first.
            bool ready = true;
            std::vector<const LayoutConstraint*> mine;
            for (const auto& c : m_constraints) {
                if (!c->isActive() || c->item.view != v)
                    continue;
                // A reference to the view itself never blocks, because it reads the current frame.
                if (c->other && c->other->view != v && !rectOf(*c->other))
                    ready = false;
                mine.push_back(c.get());
            }
            if (!ready && round < order.size())
                continue;
            // Sorting puts the highest priority first, with ties kept in the order added. Only the
            // first two Equal constraints per axis count, so priority decides which ones win.
            std::stable_sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->priority > b->priority; });
            Rect current = v->frame();
            // A negative intrinsic dimension means none, so the current size is used instead.
            Size intrinsic = v->intrinsicContentSize();
            Rect result = current;
            for (bool isX : { true, false }) {
                std::optional<double> lead, trail, center, size;
                std::vector<std::pair<const LayoutConstraint*, double>> bounds;
                for (const LayoutConstraint* c : mine) {
                    if (horizontal(c->item.attribute) != isX)
                        continue;
                    // With no reference, the constant alone is the target, as an absolute position
                    // or size in container coordinates.
                    double target = c->constant();
                    if (c->other) {
                        auto r = c->other->view == v ? std::optional<Rect>(current) : rectOf(*c->other);
                        if (!r)
                            continue;
                        // For example, width = 200 × 0.5 + 10 = 110.
                        target = valueOf(*r, c->other->attribute) * c->multiplier + c->constant();
                    }
                    if (c->relation != LayoutRelation::Equal) {
                        bounds.emplace_back(c, target);
                        continue;
                    }
                    LayoutAttribute a = c->item.attribute;
                    // Two of the four fix the axis; a third (lower priority) is left out.
                    int known = int(lead.has_value()) + int(trail.has_value()) + int(center.has_value()) + int(size.has_value());
                    if (known >= 2)
                        continue;
                    if ((a == LayoutAttribute::Left || a == LayoutAttribute::Top) && !lead)
                        lead = target;
                    else if ((a == LayoutAttribute::Right || a == LayoutAttribute::Bottom) && !trail)
                        trail = target;
                    else if ((a == LayoutAttribute::CenterX || a == LayoutAttribute::CenterY) && !center)
                        center = target;
                    else if ((a == LayoutAttribute::Width || a == LayoutAttribute::Height) && !size)
                        size = target;
                }
                // Size is taken from the slots first, for example lead 10 and centre 60 give s = 2
                // × 50 = 100.
                double s;
                if (size)
                    s = *size;
                else if (lead && trail)
                    s = *trail - *lead;
                else if (lead && center)
                    s = 2 * (*center - *lead);
                else if (trail && center)
                    s = 2 * (*trail - *center);
                else {
                    double natural = isX ? intrinsic.width : intrinsic.height;
                    s = natural >= 0 ? natural : (isX ? current.width() : current.height());
                }
                // Size bounds clamp; required ones win over everything.
                for (auto& [c, target] : bounds) {
                    // These clamp even a size fixed by Equal, applied one after another in sorted
                    // order. Equal width 300 with ≤ 200 ends at 200.
                    LayoutAttribute a = c->item.attribute;
                    if (a != LayoutAttribute::Width && a != LayoutAttribute::Height)
                        continue;
                    if (c->relation == LayoutRelation::GreaterOrEqual)
                        s = std::max(s, target);
                    else
                        s = std::min(s, target);
                }
                // A trailing edge before the leading one would give a negative size, so the size
                // is floored at 0.
                s = std::max(0.0, s);
                double start;
                // With only a trailing edge of 300 and s = 100, the start is 200.
                if (lead)
                    start = *lead;
                else if (trail)
                    start = *trail - s;
                else if (center)
                    start = *center - s / 2;
                else
                    start = isX ? current.x() : current.y();
                // Position bounds move a free view.
                for (auto& [c, target] : bounds) {
                    LayoutAttribute a = c->item.attribute;
                    bool isLead = a == LayoutAttribute::Left || a == LayoutAttribute::Top;
                    bool isTrail = a == LayoutAttribute::Right || a == LayoutAttribute::Bottom;
                    if (!isLead && !isTrail)
                        continue;
                    // Size is kept and the whole view shifts. Left ≥ 20 with a start of 5 moves
                    // the start to 20.
                    double edge = isLead ? start : start + s;
                    if ((c->relation == LayoutRelation::GreaterOrEqual && edge < target)
                        || (c->relation == LayoutRelation::LessOrEqual && edge > target))
                        start += target - edge;
                }
                if (isX) {
                    result.origin.x = start;
                    result.size.width = s;
                } else {
                    result.origin.y = start;
                    result.size.height = s;
                }
            }
            // A deeper view is computed and marked placed, but its frame is left alone. References
            // to it then use its converted bounds.
            if (v->superview() == &m_container)
                v->setFrame(result);
            // Marking it here lets later views in the same round refer to this one.
            placed.insert(v);
        }
    }
}

} // namespace platform::kit
