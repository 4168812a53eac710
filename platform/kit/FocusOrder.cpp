// Keyboard focus on the screen on top: Tab and Shift-Tab move it in reading order between the text
// fields and whatever a tap presses, scrolling lists on to rows not laid out yet; the Return of a
// one-line field goes on to the next field. Space and Return press a focused button, tile or row.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Painter.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TextInput.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace platform::kit {

namespace {

// At most this many screenfuls are scrolled through looking for the next stop.
constexpr int kMaxPages = 200;
// Content of a vertical scroll view reaches this far above and below its visible part.
constexpr double kUnbounded = 1e9;
// The ring stands this far outside the focused view and is this wide, with a halo of the window's
// background on either side so it reads on any colour.
constexpr double kRingGap = 3;
constexpr double kRingWidth = 2.5;
constexpr double kHaloWidth = 1.5;
constexpr Color kRingColor = Color::dynamic(Color::hex(0x0060DF), Color::hex(0x7AB8FF));

enum class Stops { Fields, All };

// A stop the learner can reach and where it stands in reading order: its top-left corner in window
// points with the offsets of the vertical scroll views around it taken back, so the place stays the
// same while the content scrolls and the rows showing it come and go.
struct Stop {
    View* view;
    Point place;
};

bool readsBefore(Point a, Point b)
{
    const double ay = std::round(a.y), by = std::round(b.y);
    return ay != by ? ay < by : a.x < b.x;
}

bool hasTapAction(const View& view)
{
    for (const auto& g : view.gestureRecognizers())
        if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(g.get()); tap && tap->isEnabled() && tap->numberOfTaps == 1)
            return true;
    return false;
}

bool isPressable(const View& view) { return view.acceptsKeyboardPress() || hasTapAction(view); }

// A scroll view whose content goes on above or below what it shows.
bool scrollsVertically(const ScrollView& scroll)
{
    return scroll.isScrollEnabled() && scroll.maximumContentOffset().y > scroll.minimumContentOffset().y + 0.5;
}

// A point of `area` (window points) where a tap reaches `target`: the hit view is the target or
// inside it with no other stop between. The middle first, then towards the sides.
std::optional<Point> pressPoint(Window& window, View& target, Rect area)
{
    area = area.intersection(window.bounds());
    if (area.isEmpty())
        return std::nullopt;
    static constexpr std::array<std::pair<double, double>, 7> kSpots { {
        { 0.5, 0.5 }, { 0.25, 0.5 }, { 0.75, 0.5 }, { 0.08, 0.5 }, { 0.92, 0.5 }, { 0.5, 0.2 }, { 0.5, 0.8 } } };
    for (auto [fx, fy] : kSpots) {
        const Point p { area.minX() + area.width() * fx, area.minY() + area.height() * fy };
        View* hit = window.hitTest(p);
        for (View* v = hit; v; v = v->superview()) {
            if (v == &target)
                return p;
            if (isPressable(*v))
                break;
        }
    }
    return std::nullopt;
}

// The stops under `view` that are shown and take touches. `clip` is what the ancestors leave
// visible, in window points; a vertical scroll view clips only at its sides, since scrolling brings
// the rest of its content in. `shown` is what is on screen now: a stop there must be reachable by a
// tap (not under a card or a sheet above it).
void collect(Window& window, View& view, Rect clip, Rect shown, double scrolled, Stops kinds, std::vector<Stop>& out)
{
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled())
        return;
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    if (frame.intersection(clip).isEmpty())
        return;
    const Point place { frame.minX(), frame.minY() + scrolled };
    if (auto* input = dynamic_cast<TextInput*>(&view)) {
        if (input->canBecomeFirstResponder())
            out.push_back({ input, place });
        return;
    }
    const bool pressable = kinds == Stops::All && isPressable(view)
        && (frame.intersection(shown).isEmpty() || pressPoint(window, view, frame.intersection(shown)));
    if (pressable && dynamic_cast<Control*>(&view)) {
        out.push_back({ &view, place });
        return;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && scrollsVertically(*scroll)) {
        const double left = std::max(clip.minX(), frame.minX());
        const double right = std::min(clip.maxX(), frame.maxX());
        clip = { left, -kUnbounded, right - left, 2 * kUnbounded };
        shown = shown.intersection(frame);
        scrolled += scroll->contentOffset().y;
    } else if (view.clipsToBounds()) {
        clip = clip.intersection(frame);
        shown = shown.intersection(frame);
    }
    const size_t first = out.size();
    for (const auto& child : view.subviews())
        collect(window, *child, clip, shown, scrolled, kinds, out);
    // A row or tile around a field is reached through its field.
    if (pressable && std::none_of(out.begin() + long(first), out.end(), [](const Stop& s) { return dynamic_cast<TextInput*>(s.view); }))
        out.insert(out.begin() + long(first), { &view, place });
}

std::vector<Stop> stopsIn(View& scope, Window& window, Stops kinds)
{
    std::vector<Stop> stops;
    collect(window, scope, window.bounds(), window.bounds(), 0, kinds, stops);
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

// Scrolls each scroll view around the view the least that shows it whole.
void reveal(View& view)
{
    for (View* v = view.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v))
            scroll->ScrollView::scrollRectToVisible(view.convertTo(view.bounds(), scroll), false);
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

bool focus(Window& window, View& stop)
{
    if (auto* input = dynamic_cast<TextInput*>(&stop))
        return focus(*input);
    window.setKeyFocus(&stop);
    reveal(stop);
    return true;
}

// Focuses the first stop of `stops` that reads after `from` (before it, backward; any with no
// `from`), nearest first.
bool focusFirst(Window& window, const std::vector<Stop>& stops, std::optional<Point> from, bool backward)
{
    auto inRange = [&](const Stop& s) { return !from || (backward ? readsBefore(s.place, *from) : readsBefore(*from, s.place)); };
    if (backward) {
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            if (inRange(*it) && focus(window, *it->view))
                return true;
        return false;
    }
    for (const Stop& s : stops)
        if (inRange(s) && focus(window, *s.view))
            return true;
    return false;
}

bool isWithin(const View& view, const View& scope) { return &view == &scope || view.isDescendantOf(&scope); }

// Where a view stands in reading order now (see Stop), shown or not.
Point placeOf(const View& view)
{
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    double scrolled = 0;
    for (View* v = view.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scrollsVertically(*scroll))
            scrolled += scroll->contentOffset().y;
    return { frame.minX(), frame.minY() + scrolled };
}

} // namespace

View& Window::focusScope()
{
    ViewController* top = topViewController(*this);
    View* view = top ? top->viewIfLoaded() : nullptr;
    if (!view || view->window() != this)
        return *this;
    // A mark that a tap closes, laid over the screens (added to the window above them), is reached
    // as well; what it covers is not, as no tap reaches it.
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
        const View& layer = **it;
        if (&layer == view || view->isDescendantOf(&layer))
            break;
        if (!layer.isHidden() && layer.alpha() >= 0.01 && layer.isUserInteractionEnabled() && isPressable(layer))
            return *this;
    }
    return *view;
}

bool Window::focusNext(bool backward, bool wrap) { return moveFocus(backward, wrap, false); }

bool Window::focusNextField(bool backward, bool wrap) { return moveFocus(backward, wrap, true); }

bool Window::moveFocus(bool backward, bool wrap, bool fieldsOnly)
{
    // The stops are found where they are laid out, as the learner sees them.
    layoutIfNeeded();
    View& scope = focusScope();
    const Stops kinds = fieldsOnly ? Stops::Fields : Stops::All;
    View* current = dynamic_cast<TextInput*>(m_firstResponder);
    if (!current && !fieldsOnly)
        current = m_keyFocus.get();
    if (current && !isWithin(*current, scope))
        current = nullptr;
    std::optional<Point> from;
    std::vector<ScrollView*> scrollers;
    std::vector<Point> offsets;
    if (current) {
        for (const Stop& s : stopsIn(scope, *this, kinds))
            if (s.view == current)
                from = s.place;
        // Shown no more (its row scrolled away): it keeps its place in the order.
        if (!from)
            from = placeOf(*current);
        scrollers = scrollersAround(*current, scope);
        for (ScrollView* s : scrollers)
            offsets.push_back(s->contentOffset());
    }
    if (!current && !fieldsOnly && m_goneFocusPlace && m_goneFocusScope.get() == &scope)
        from = m_goneFocusPlace;
    m_goneFocusPlace.reset();
    for (int page = 0; page < kMaxPages; ++page) {
        if (focusFirst(*this, stopsIn(scope, *this, kinds), from, backward))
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
    return focusFirst(*this, stopsIn(scope, *this, kinds), std::nullopt, backward);
}

Point Window::keyFocusPlace() const
{
    const View* view = m_keyFocus.get();
    return view ? placeOf(*view) : Point {};
}

void Window::setKeyFocus(View* view)
{
    m_goneFocusPlace.reset();
    if (view == m_keyFocus.get())
        return;
    // Leaving a field for a button ends the typing there.
    if (view && m_firstResponder)
        m_firstResponder->resignFirstResponder();
    m_keyFocus = view ? view->weakPtr() : platform::WeakPtr<View> {};
    requestRedraw();
}

bool Window::pressKeyFocus()
{
    View* view = m_keyFocus.get();
    if (!view || !isWithin(*view, focusScope()))
        return false;
    layoutIfNeeded();
    std::optional<Point> at = pressPoint(*this, *view, view->convertTo(view->bounds(), nullptr));
    if (!at) {
        // Scrolled away since Tab reached it.
        reveal(*view);
        layoutIfNeeded();
        at = pressPoint(*this, *view, view->convertTo(view->bounds(), nullptr));
    }
    if (!at)
        return false;
    // One press is one tap, however soon it follows the last, and it leaves the focus where it is.
    m_pressingKey = true;
    m_lastTapTime = -1;
    sendTouch(TouchPhase::Began, *at);
    sendTouch(TouchPhase::Ended, *at);
    m_lastTapTime = -1;
    m_pressingKey = false;
    return true;
}

Rect Window::focusRingRect()
{
    View* view = m_keyFocus.get();
    if (!view || view->window() != this || !isWithin(*view, focusScope()))
        return {};
    Rect visible = bounds();
    for (View* v = view; v && v != this; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01)
            return {};
        if (v != view && v->clipsToBounds())
            visible = visible.intersection(v->convertTo(v->bounds(), nullptr));
    }
    // Outside the view where there is room; inside the edges of what clips it (a row as wide as its
    // list), so all four sides show.
    const double reach = kRingWidth / 2 + kHaloWidth;
    Rect ring = view->convertTo(view->bounds(), nullptr).insetBy(-kRingGap, -kRingGap).intersection(visible.insetBy(reach, reach));
    return ring.width() < 4 || ring.height() < 4 ? Rect {} : ring;
}

void Window::drawFocusRing(Painter& painter, const Rect& ring)
{
    const View* view = m_keyFocus.get();
    const double radius = std::min({ std::max((view ? view->cornerRadius() : 0) + kRingGap, 4.0), ring.width() / 2, ring.height() / 2 });
    const Path path = Path::roundedRect(ring, radius);
    painter.strokePath(path, backgroundColor(), StrokeStyle { .width = kRingWidth + 2 * kHaloWidth });
    painter.strokePath(path, kRingColor, StrokeStyle { .width = kRingWidth });
}

} // namespace platform::kit
