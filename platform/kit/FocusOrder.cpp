// Keyboard focus between the text fields of the screen on top: Tab, Shift-Tab and the Return of a
// one-line field move it in reading order, scrolling lists on to rows not laid out yet.
#include "platform/kit/ScrollView.h"
#include "platform/kit/TextInput.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::kit {

namespace {

// At most this many screenfuls are scrolled through looking for the next field.
constexpr int kMaxPages = 200;
// Content of a vertical scroll view reaches this far above and below its visible part.
constexpr double kUnbounded = 1e9;

// A field the learner can reach and where it stands in reading order: its top-left corner in window
// points with the offsets of the vertical scroll views around it taken back, so the place stays the
// same while the content scrolls and the rows showing it come and go.
struct Stop {
    TextInput* input;
    Point place;
};

bool readsBefore(Point a, Point b)
{
    const double ay = std::round(a.y), by = std::round(b.y);
    return ay != by ? ay < by : a.x < b.x;
}

// A scroll view whose content goes on above or below what it shows.
bool scrollsVertically(const ScrollView& scroll)
{
    return scroll.isScrollEnabled() && scroll.maximumContentOffset().y > scroll.minimumContentOffset().y + 0.5;
}

// The fields under `view` that are shown and take touches. `clip` is what the ancestors leave
// visible, in window points; a vertical scroll view clips only at its sides, since scrolling brings
// the rest of its content in.
void collect(View& view, Rect clip, double scrolled, std::vector<Stop>& out)
{
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled())
        return;
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    if (frame.intersection(clip).isEmpty())
        return;
    if (auto* input = dynamic_cast<TextInput*>(&view)) {
        if (input->canBecomeFirstResponder())
            out.push_back({ input, { frame.minX(), frame.minY() + scrolled } });
        return;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && scrollsVertically(*scroll)) {
        const double left = std::max(clip.minX(), frame.minX());
        const double right = std::min(clip.maxX(), frame.maxX());
        clip = { left, -kUnbounded, right - left, 2 * kUnbounded };
        scrolled += scroll->contentOffset().y;
    } else if (view.clipsToBounds()) {
        clip = clip.intersection(frame);
    }
    for (const auto& child : view.subviews())
        collect(*child, clip, scrolled, out);
}

std::vector<Stop> stopsIn(View& scope, const Window& window)
{
    std::vector<Stop> stops;
    collect(scope, window.bounds(), 0, stops);
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return readsBefore(a.place, b.place); });
    return stops;
}

// The vertical scroll views around `view`, innermost first, up to `scope`.
std::vector<ScrollView*> scrollersAround(View& view, const View& scope)
{
    std::vector<ScrollView*> out;
    for (View* v = view.superview(); v; v = v->superview()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scrollsVertically(*scroll))
            out.push_back(scroll);
        if (v == &scope)
            break;
    }
    return out;
}

// Moves the content a screenful on (or back), laying out what comes into view. False when every
// scroll view is at its end already.
bool turnPage(const std::vector<ScrollView*>& scrollers, bool backward)
{
    for (ScrollView* scroll : scrollers) {
        const EdgeInsets inset = scroll->adjustedContentInset();
        const double page = std::max(44.0, scroll->bounds().height() - inset.top - inset.bottom);
        const Point now = scroll->contentOffset();
        const double y = std::clamp(now.y + (backward ? -page : page), scroll->minimumContentOffset().y, scroll->maximumContentOffset().y);
        if (std::abs(y - now.y) < 0.5)
            continue;
        // The kit's own move, as a wheel turn is: lists that refuse scrolling from code still follow it.
        scroll->ScrollView::setContentOffset({ now.x, y }, false);
        scroll->layoutIfNeeded();
        return true;
    }
    return false;
}

// Scrolls each scroll view around the input the least that shows it whole.
void reveal(TextInput& input)
{
    for (View* v = input.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v))
            scroll->ScrollView::scrollRectToVisible(input.convertTo(input.bounds(), scroll), false);
}

bool focus(TextInput& input)
{
    if (input.isFirstResponder())
        return true;
    if (input.shouldBeginEditing && !input.shouldBeginEditing(input))
        return false;
    const platform::WeakPtr<View> alive = input.weakPtr();
    if (!input.becomeFirstResponder())
        return false;
    // Beginning to edit may have changed the rows around the input.
    if (alive)
        reveal(input);
    return true;
}

// Focuses the first field of `stops` that reads after `from` (before it, backward; any with no
// `from`), nearest first.
bool focusFirst(const std::vector<Stop>& stops, std::optional<Point> from, bool backward)
{
    auto inRange = [&](const Stop& s) { return !from || (backward ? readsBefore(s.place, *from) : readsBefore(*from, s.place)); };
    if (backward) {
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            if (inRange(*it) && focus(*it->input))
                return true;
        return false;
    }
    for (const Stop& s : stops)
        if (inRange(s) && focus(*s.input))
            return true;
    return false;
}

} // namespace

View& Window::focusScope()
{
    ViewController* top = topViewController(*this);
    View* view = top ? top->viewIfLoaded() : nullptr;
    return view && view->window() == this ? *view : *this;
}

bool Window::focusNextField(bool backward, bool wrap)
{
    View& scope = focusScope();
    auto* current = dynamic_cast<TextInput*>(m_firstResponder);
    if (current && current != &scope && !current->isDescendantOf(&scope))
        current = nullptr;
    std::optional<Point> from;
    std::vector<ScrollView*> scrollers;
    std::vector<Point> offsets;
    if (current) {
        for (const Stop& s : stopsIn(scope, *this))
            if (s.input == current)
                from = s.place;
        if (!from) {
            // Shown no more (its row scrolled away): it keeps its place in the order.
            const Rect frame = current->convertTo(current->bounds(), nullptr);
            double scrolled = 0;
            for (View* v = current->superview(); v; v = v->superview())
                if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scrollsVertically(*scroll))
                    scrolled += scroll->contentOffset().y;
            from = Point { frame.minX(), frame.minY() + scrolled };
        }
        scrollers = scrollersAround(*current, scope);
        for (ScrollView* s : scrollers)
            offsets.push_back(s->contentOffset());
    }
    for (int page = 0; page < kMaxPages; ++page) {
        if (focusFirst(stopsIn(scope, *this), from, backward))
            return true;
        if (!turnPage(scrollers, backward))
            break;
    }
    if (!wrap || !from) {
        // Nothing further: the lists stand where they stood.
        for (size_t i = 0; i < scrollers.size(); ++i)
            scrollers[i]->ScrollView::setContentOffset(offsets[i], false);
        return false;
    }
    // Round again from the other end.
    for (ScrollView* s : scrollers) {
        s->ScrollView::setContentOffset({ s->contentOffset().x, backward ? s->maximumContentOffset().y : s->minimumContentOffset().y }, false);
        s->layoutIfNeeded();
    }
    return focusFirst(stopsIn(scope, *this), std::nullopt, backward);
}

} // namespace platform::kit
