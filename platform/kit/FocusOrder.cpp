// Keyboard focus on the screen on top: Tab and Shift-Tab move it in reading order between the text
// fields and whatever a tap presses, scrolling lists on to rows not laid out yet; the Return of a
// one-line field goes on to the next field. Space and Return press a focused button, tile or row.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Animation_p.h"
#include "platform/kit/FocusMemory_p.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Painter.h"
#include "platform/kit/ReadingOrderPoint.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TextInput.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

// A stop the learner can reach and where it stands in reading order (see FocusPlace).
struct Stop {
    View* view;
    FocusPlace place;
};

bool readsBefore(Point a, Point b)
{
    const double ay = std::round(a.y), by = std::round(b.y);
    return ay != by ? ay < by : a.x < b.x;
}

// Block by block: a stop in a list reads where the list stands among the stops around it.
bool readsBefore(const FocusPlace& a, const FocusPlace& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (readsBefore(a[i], b[i]))
            return true;
        if (readsBefore(b[i], a[i]))
            return false;
    }
    return a.size() < b.size();
}

bool hasTapAction(const View& view)
{
    for (const auto& g : view.gestureRecognizers())
        if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(g.get()); tap && tap->isEnabled() && tap->numberOfTaps == 1)
            return true;
    return false;
}

bool isPressable(const View& view) { return view.acceptsKeyboardPress() || hasTapAction(view); }

bool isInNavigationBar(const View& view)
{
    for (const View* v = &view; v; v = v->superview())
        if (dynamic_cast<const NavigationBar*>(v))
            return true;
    return false;
}

// A scroll view whose content goes on above or below what it shows.
bool scrollsVertically(const ScrollView& scroll)
{
    return scroll.isScrollEnabled() && scroll.maximumContentOffset().y > scroll.minimumContentOffset().y + 0.5;
}

// The corner where a view reads, in window points.
Point readingCorner(const View& view, const Rect& frameInWindow)
{
    if (auto* point = dynamic_cast<const ReadingOrderPoint*>(&view)) {
        const Rect at = view.convertTo(Rect { point->readingPoint(), Size {} }, nullptr);
        return at.origin;
    }
    return frameInWindow.origin;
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
// tap (not under a card or a sheet above it). `outer` holds the places of the scroll views around.
void collect(Window& window, View& view, Rect clip, Rect shown, double scrolled, const FocusPlace& outer, Stops kinds, std::vector<Stop>& out)
{
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled())
        return;
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    if (frame.intersection(clip).isEmpty())
        return;
    auto placed = [&] {
        const Point corner = readingCorner(view, frame);
        FocusPlace place = outer;
        place.push_back({ corner.x, corner.y + scrolled });
        return place;
    };
    if (auto* input = dynamic_cast<TextInput*>(&view)) {
        if (input->canBecomeFirstResponder())
            out.push_back({ input, placed() });
        return;
    }
    // A navigation bar is reached through its buttons. A tap on the rest of it is the pointer's
    // shortcut (some screens scroll back to the top with it), and a ring around the whole bar
    // points at nothing the learner can name.
    const bool pressable = kinds == Stops::All && isPressable(view) && !dynamic_cast<NavigationBar*>(&view)
        && (frame.intersection(shown).isEmpty() || pressPoint(window, view, frame.intersection(shown)));
    if (pressable && dynamic_cast<Control*>(&view)) {
        out.push_back({ &view, placed() });
        return;
    }
    const FocusPlace* inner = &outer;
    FocusPlace withScroll;
    if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && scrollsVertically(*scroll)) {
        const double left = std::max(clip.minX(), frame.minX());
        const double right = std::min(clip.maxX(), frame.maxX());
        clip = { left, -kUnbounded, right - left, 2 * kUnbounded };
        shown = shown.intersection(frame);
        withScroll = outer;
        withScroll.push_back({ frame.minX(), frame.minY() + scrolled });
        inner = &withScroll;
        scrolled += scroll->contentOffset().y;
    } else if (view.clipsToBounds()) {
        clip = clip.intersection(frame);
        shown = shown.intersection(frame);
    }
    const size_t first = out.size();
    for (const auto& child : view.subviews())
        collect(window, *child, clip, shown, scrolled, *inner, kinds, out);
    // A row or tile around a field is reached through its field.
    if (pressable && std::none_of(out.begin() + long(first), out.end(), [](const Stop& s) { return dynamic_cast<TextInput*>(s.view); }))
        out.insert(out.begin() + long(first), { &view, placed() });
}

std::vector<Stop> stopsIn(View& scope, Window& window, Stops kinds)
{
    std::vector<Stop> stops;
    collect(window, scope, window.bounds(), window.bounds(), 0, {}, kinds, stops);
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return readsBefore(a.place, b.place); });
    return stops;
}

// The vertical scroll views around `view`, innermost first, up to `scope` (itself included).
std::vector<ScrollView*> scrollersAround(const View& view, const View& scope)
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

bool canTurnPage(const ScrollView& scroll, bool backward)
{
    const double y = scroll.contentOffset().y;
    return backward ? y > scroll.minimumContentOffset().y + 0.5 : y < scroll.maximumContentOffset().y - 0.5;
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

// What floats over a scroll view near its top and bottom edges (a button laid over a list): how
// far in from each edge it covers the content, in window points. A cover of half the list or more
// is a screen of its own, not a floating button.
std::pair<double, double> coveredEdges(const ScrollView& scroll)
{
    const Rect area = scroll.convertTo(scroll.bounds(), nullptr);
    double top = 0, bottom = 0;
    std::function<void(const View&)> visit = [&](const View& v) {
        if (v.isHidden() || v.alpha() < 0.01)
            return;
        const Rect r = v.convertTo(v.bounds(), nullptr).intersection(area);
        if (r.isEmpty())
            return;
        if (r.height() < area.height() / 2 && (isPressable(v) || v.backgroundColor().resolved(v.effectiveUserInterfaceStyle()).a > 0.5)) {
            if (r.midY() > area.midY())
                bottom = std::max(bottom, area.maxY() - r.minY());
            else
                top = std::max(top, r.maxY() - area.minY());
            return;
        }
        for (const auto& child : v.subviews())
            visit(*child);
    };
    // Views drawn after the scroll view (and after each of its ancestors) are drawn over it.
    const View* inner = &scroll;
    for (const View* parent = scroll.superview(); parent; inner = parent, parent = parent->superview()) {
        bool after = false;
        for (const auto& child : parent->subviews()) {
            if (after)
                visit(*child);
            after = after || child.get() == inner;
        }
    }
    return { top, bottom };
}

// Scrolls each scroll view around the view the least that shows it whole, clear of what floats over
// the list's edges.
void reveal(View& view)
{
    for (View* v = view.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v)) {
            Rect shown = view.convertTo(view.bounds(), scroll);
            if (scrollsVertically(*scroll)) {
                auto [top, bottom] = coveredEdges(*scroll);
                // Never more than the list can show.
                const double room = scroll->bounds().height() - shown.height();
                top = std::min(top, std::max(0.0, room));
                bottom = std::min(bottom, std::max(0.0, room - top));
                shown = Rect { shown.minX(), shown.minY() - top, shown.width(), shown.height() + top + bottom };
            }
            scroll->ScrollView::scrollRectToVisible(shown, false);
        }
}

// Shown whole where it stands: the ring needs no list to move (not partly under a bar or past a
// list's edge).
bool isShownWhole(const View& view)
{
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    for (const View* v = view.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<const ScrollView*>(v); scroll && scrollsVertically(*scroll)) {
            const Rect area = scroll->convertTo(scroll->bounds(), nullptr);
            const auto [top, bottom] = coveredEdges(*scroll);
            if (frame.minY() < area.minY() + top - 0.5 || frame.maxY() > area.maxY() - bottom + 0.5)
                return false;
        }
    return true;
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

bool isWithin(const View& view, const View& scope) { return &view == &scope || view.isDescendantOf(&scope); }

// Where a corner (window points) inside the vertical scroll views `scrollers` (innermost first)
// stands in reading order (see FocusPlace).
FocusPlace placeAt(std::vector<ScrollView*> scrollers, Point corner)
{
    std::reverse(scrollers.begin(), scrollers.end());
    FocusPlace place;
    double scrolled = 0;
    for (ScrollView* scroll : scrollers) {
        const Rect frame = scroll->convertTo(scroll->bounds(), nullptr);
        place.push_back({ frame.minX(), frame.minY() + scrolled });
        scrolled += scroll->contentOffset().y;
    }
    place.push_back({ corner.x, corner.y + scrolled });
    return place;
}

// Where a view stands in reading order now (see FocusPlace), shown or not, as the stops of `scope`
// are placed.
FocusPlace placeOf(const View& view, const View& scope)
{
    return placeAt(scrollersAround(view, scope), readingCorner(view, view.convertTo(view.bounds(), nullptr)));
}

// Where a row of a table stands in reading order, laid out or not.
FocusPlace placeOfRow(TableView& table, IndexPath row, const View& scope)
{
    std::vector<ScrollView*> scrollers = scrollersAround(table, scope);
    if (scrollsVertically(table))
        scrollers.insert(scrollers.begin(), &table);
    return placeAt(std::move(scrollers), table.convertTo(table.rectForRow(row), nullptr).origin);
}

// In the window, inside `scope`, neither hidden nor faded out, and where it shows, not under
// something a tap would reach instead (a mark laid over the screen).
bool isShownIn(View& view, Window& window, const View& scope)
{
    if (view.window() != &window || !isWithin(view, scope))
        return false;
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    const Rect frame = view.convertTo(view.bounds(), nullptr);
    return frame.intersection(window.bounds()).isEmpty() || pressPoint(window, view, frame).has_value();
}

} // namespace

namespace {

// The table of the row a view is in or is; null outside tables.
TableView* tableOf(const View* view)
{
    for (const View* v = view; v; v = v->superview())
        if (auto* row = dynamic_cast<const TableViewCell*>(v))
            return row->tableView();
    return nullptr;
}

SeenStop seen(const Stop& stop)
{
    auto* row = dynamic_cast<const TableViewCell*>(stop.view);
    return { stop.view->weakPtr(), std::string(stop.view->className()) + "/" + stop.view->accessibilityIdentifier(), stop.place,
        row ? row->itemKey : std::string() };
}

bool atSameCorner(const FocusPlace& a, const FocusPlace& b)
{
    // Its own corner only: a list that came to scroll since keeps the places of its rows.
    return !a.empty() && !b.empty() && std::abs(a.back().x - b.back().x) < 1 && std::abs(a.back().y - b.back().y) < 1;
}

bool isSamePlace(const SeenStop& a, const SeenStop& b) { return a.kind == b.kind && atSameCorner(a.place, b.place); }

bool isSame(const SeenStop& a, const SeenStop& b)
{
    // A row that says which item it shows is that item's row, wherever the list now shows it.
    if (!a.item.empty() && !b.item.empty())
        return a.kind == b.kind && a.item == b.item;
    // A list that reloads hands its row views out again: the same view at another place in the
    // list shows another row.
    if (a.view && a.view.get() == b.view.get())
        return a.place.empty() || b.place.empty() || isSamePlace(a, b);
    return isSamePlace(a, b);
}

// A row that took the focus showing one item and shows another now: its list was read again.
bool showsAnotherItem(const View& view, const SeenStop& then)
{
    auto* row = dynamic_cast<const TableViewCell*>(&view);
    return row && !then.item.empty() && row->itemKey != then.item;
}

// The screen the learner sees in `scope`: the top screen of a stack, the selected tab's. The stack's
// bar is part of the scope, but each screen pushed on it keeps a focus of its own, so going back
// finds what the learner left there.
const View& shownScreen(Window& window, const View& scope)
{
    ViewController* at = topViewController(window);
    if (!at || at->viewIfLoaded() != &scope)
        return scope;
    for (ViewController* inner = shownChild(*at); inner; inner = shownChild(*at)) {
        const View* view = inner->viewIfLoaded();
        if (!view || view->window() != &window || !view->isDescendantOf(&scope))
            break;
        at = inner;
    }
    return *at->viewIfLoaded();
}

} // namespace

Window::FocusMemory::Screen* Window::FocusMemory::screenFor(const View& scope)
{
    std::erase_if(screens, [](const Screen& s) { return !s.scope; });
    for (Screen& s : screens)
        if (s.scope.get() == &scope)
            return &s;
    return nullptr;
}

Window::FocusMemory::Screen& Window::FocusMemory::remember(const View& scope)
{
    if (Screen* s = screenFor(scope))
        return *s;
    screens.push_back({ const_cast<View&>(scope).weakPtr(), {}, {}, {} });
    return screens.back();
}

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

View* layerOverScreens(Window& window)
{
    ViewController* top = topViewController(window);
    View* view = top ? top->viewIfLoaded() : nullptr;
    if (!view || view->window() != &window)
        return nullptr;
    const Point middle = view->convertTo(view->bounds(), nullptr).center();
    for (auto it = window.subviews().rbegin(); it != window.subviews().rend(); ++it) {
        View& layer = **it;
        if (&layer == view || view->isDescendantOf(&layer))
            break;
        if (layer.hitTest(layer.convertFrom(middle, &window)))
            return &layer;
    }
    return nullptr;
}

bool Window::keysReachScreens()
{
    if (!isUserInteractionEnabled())
        return false;
    // A mark that a tap closes takes the keys itself (see focusScope).
    View* layer = layerOverScreens(*this);
    return !layer || isPressable(*layer);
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
    FocusMemory& memory = *m_focusMemory;
    std::optional<FocusPlace> from;
    std::vector<ScrollView*> scrollers;
    std::vector<Point> offsets;
    if (current) {
        for (const Stop& s : stopsIn(scope, *this, kinds))
            if (s.view == current)
                from = s.place;
        // Shown no more (its row scrolled away): it keeps its place in the order.
        if (!from)
            from = placeOf(*current, scope);
        scrollers = scrollersAround(*current, scope);
        for (ScrollView* s : scrollers)
            offsets.push_back(s->contentOffset());
    }
    if (!current && !fieldsOnly && memory.gonePlace && memory.goneScope.get() == &scope)
        from = memory.gonePlace;
    memory.gonePlace.reset();

    // Scroll views moved while looking, and where they stood. They go back where the stop found
    // is not in them or showed already: only what the focus reached is scrolled into view.
    std::vector<std::pair<platform::WeakPtr<View>, Point>> looked;
    auto willMove = [&](ScrollView& scroll) {
        if (std::none_of(looked.begin(), looked.end(), [&](const auto& l) { return l.first.get() == &scroll; }))
            looked.push_back({ scroll.weakPtr(), scroll.contentOffset() });
    };
    auto putBack = [&](View& found) {
        for (const auto& [view, offset] : looked) {
            auto* scroll = dynamic_cast<ScrollView*>(view.get());
            if (!scroll)
                continue;
            const Rect at = found.convertTo(found.bounds(), scroll);
            const bool shownThen = at.minY() >= offset.y - 0.5 && at.maxY() <= offset.y + scroll->bounds().height() + 0.5;
            if (!found.isDescendantOf(scroll) || shownThen) {
                scroll->ScrollView::setContentOffset(offset, false);
                scroll->layoutIfNeeded();
            }
        }
    };

    // The nearest stop after `start` (before it, backward; the first or last with none). A list
    // is read to its end before what follows it, rows not laid out yet included, and a list
    // entered from outside is read from its start (its end, backward).
    auto seek = [&](const std::optional<FocusPlace>& start) {
        std::vector<ScrollView*> entered;
        for (int step = 0; step < kMaxPages; ++step) {
            std::vector<Stop> stops = stopsIn(scope, *this, kinds);
            if (backward)
                std::reverse(stops.begin(), stops.end());
            bool moved = false;
            for (const Stop& s : stops) {
                if (start && !(backward ? readsBefore(s.place, *start) : readsBefore(*start, s.place)))
                    continue;
                std::vector<ScrollView*> leaving;
                for (ScrollView* scroll : scrollers)
                    if (!s.view->isDescendantOf(scroll) && canTurnPage(*scroll, backward))
                        leaving.push_back(scroll);
                if (!leaving.empty()) {
                    for (ScrollView* scroll : leaving)
                        willMove(*scroll);
                    moved = turnPage(leaving, backward);
                    break;
                }
                for (ScrollView* scroll : scrollersAround(*s.view, scope)) {
                    if (std::find(scrollers.begin(), scrollers.end(), scroll) != scrollers.end()
                        || std::find(entered.begin(), entered.end(), scroll) != entered.end())
                        continue;
                    entered.push_back(scroll);
                    if (!canTurnPage(*scroll, !backward))
                        continue;
                    const double y = backward ? scroll->maximumContentOffset().y : scroll->minimumContentOffset().y;
                    willMove(*scroll);
                    scroll->ScrollView::setContentOffset({ scroll->contentOffset().x, y }, false);
                    scroll->layoutIfNeeded();
                    moved = true;
                }
                if (moved)
                    break;
                const platform::WeakPtr<View> found = s.view->weakPtr();
                if (focus(*this, *s.view)) {
                    if (found)
                        putBack(*found);
                    return true;
                }
            }
            if (!moved && !turnPage(scrollers, backward))
                return false;
        }
        return false;
    };
    if (seek(from))
        return true;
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
    scrollers.clear();
    return seek(std::nullopt);
}

void Window::keyFocusWillBeRemoved()
{
    View* view = m_keyFocus.get();
    if (!view)
        return;
    View& scope = focusScope();
    FocusMemory& memory = *m_focusMemory;
    memory.gonePlace = placeOf(*view, scope);
    memory.goneScope = scope.weakPtr();
    m_keyFocus = {};
    requestRedraw();
    memory.lost = true;
    memory.lostSince = -1;
}

void Window::fieldDidBeginEditing(View& field)
{
    // What the screen shows now: stops that come later came forward, as after a press.
    View& scope = focusScope();
    if (!isWithin(field, scope))
        return;
    // The learner is on this screen: it is not new when the typing ends.
    const View& shown = shownScreen(*this, scope);
    m_focusMemory->settledScope = const_cast<View&>(shown).weakPtr();
    FocusMemory::Screen& screen = m_focusMemory->remember(shown);
    screen.focus = field.weakPtr();
    screen.focusSeen.reset();
    screen.known.clear();
    for (const Stop& s : stopsIn(scope, *this, Stops::All))
        screen.known.push_back(seen(s));
}

void Window::fieldDidEndEditing(View& field)
{
    // A click elsewhere ended the typing: the pointer has the say.
    if (m_touch)
        return;
    // Typing done (the return key, or a sheet over the field): Tab goes on from the field.
    View& scope = focusScope();
    if (!isWithin(field, scope))
        return;
    FocusMemory& memory = *m_focusMemory;
    memory.gonePlace = placeOf(field, scope);
    memory.goneScope = scope.weakPtr();
}

void Window::editedFieldWasRemoved()
{
    // The field the learner typed in went with what it answered: the focus goes to what comes
    // forward, as after a press.
    FocusMemory& memory = *m_focusMemory;
    if (!memory.keyboardInUse || !memory.gonePlace || m_firstResponder || m_keyFocus)
        return;
    memory.lost = true;
    memory.lostSince = -1;
    requestRedraw();
}

void Window::setKeyFocus(View* view)
{
    FocusMemory& memory = *m_focusMemory;
    memory.gonePlace.reset();
    memory.lost = false;
    if (view) {
        memory.keyboardInUse = true;
        rememberStop(*view);
    }
    if (view == m_keyFocus.get())
        return;
    memory.typedOnFocus = false;
    // Leaving a field for a button ends the typing there.
    if (view && m_firstResponder)
        m_firstResponder->resignFirstResponder();
    m_keyFocus = view ? view->weakPtr() : platform::WeakPtr<View> {};
    requestRedraw();
}

void Window::rememberStop(View& view)
{
    // What the screen shows now: stops that come later came forward.
    View& scope = focusScope();
    FocusMemory::Screen& screen = m_focusMemory->remember(shownScreen(*this, scope));
    screen.focus = view.weakPtr();
    screen.focusSeen.reset();
    screen.known.clear();
    for (const Stop& s : stopsIn(scope, *this, Stops::All)) {
        screen.known.push_back(seen(s));
        if (s.view == &view)
            screen.focusSeen = screen.known.back();
    }
}

void Window::pointerPressed(View* hit)
{
    if (!hit || !keysReachScreens())
        return;
    View& scope = focusScope();
    for (View* v = hit; v && v != &scope; v = v->superview())
        if (isPressable(*v) && !dynamic_cast<NavigationBar*>(v)) {
            if (isWithin(*v, scope))
                rememberStop(*v);
            return;
        }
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
    // What the press brings forward is told from what shows now.
    setKeyFocus(view);
    m_focusMemory->typedOnFocus = false;
    // One press is one tap, however soon it follows the last, and it leaves the focus where it is.
    m_pressingKey = true;
    m_lastTapTime = -1;
    sendTouch(TouchPhase::Began, *at);
    sendTouch(TouchPhase::Ended, *at);
    m_lastTapTime = -1;
    m_pressingKey = false;
    settleFocus();
    return true;
}

void Window::settleFocus()
{
    FocusMemory& memory = *m_focusMemory;
    // Under work that holds touches off the stops only seem gone: the focus waits for them.
    if (!memory.keyboardInUse || m_firstResponder || m_touch || !keysReachScreens())
        return;
    View& scope = focusScope();
    // Another screen on top since the last look (a sheet came or went), even while no stop had
    // the focus (a field of the sheet was being edited).
    const View& shown = shownScreen(*this, scope);
    const bool newScreen = memory.settledScope.get() != &shown;
    memory.settledScope = const_cast<View&>(shown).weakPtr();
    View* focused = m_keyFocus.get();
    const FocusMemory::Screen* was = memory.screenFor(shown);
    const bool otherItem = focused && was && was->focus.get() == focused && was->focusSeen && showsAnotherItem(*focused, *was->focusSeen);
    if (focused && !otherItem && isShownIn(*focused, *this, scope)) {
        memory.lost = false;
        return;
    }
    if (!newScreen && !otherItem && (focused ? focused == memory.gaveUpOn.get() : !memory.lost))
        return;
    layoutIfNeeded();
    // A screen on top again: the stop it had, when that is still there.
    FocusMemory::Screen* screen = memory.screenFor(shown);
    if (screen && screen->focus && screen->focus.get() != focused && isShownIn(*screen->focus, *this, scope)
        && (!screen->focusSeen || isSame(*screen->focusSeen, seen({ screen->focus.get(), placeOf(*screen->focus, scope) })))) {
        View& back = *screen->focus;
        setKeyFocus(&back);
        reveal(back);
        return;
    }
    // The same stop made again; else the first stop that came forward: a new card, what a tile
    // revealed, a sheet.
    std::vector<SeenStop> known;
    std::optional<SeenStop> lastFocus;
    if (screen) {
        known = screen->known;
        lastFocus = screen->focusSeen;
    }
    // The table of the row that had the focus, when the row said which item it showed: the focus
    // follows that item, wherever the table now shows it.
    TableView* table = lastFocus && !lastFocus->item.empty() ? tableOf(lastFocus->view.get()) : nullptr;
    const std::vector<Stop> stops = stopsIn(scope, *this, Stops::All);
    View* next = nullptr;
    bool same = false;
    // The first stop that came forward outside that table's rows.
    View* elsewhere = nullptr;
    // A bar's buttons (back, close) come forward with every screen, before what slides in under
    // them: the ring goes to what the screen itself brought, so that one more Return does not
    // leave it; to the bar only when the screen brings nothing else. What shows whole comes first,
    // so the list does not move under the learner.
    View* inBar = nullptr;
    View* partlyShown = nullptr;
    for (const Stop& s : stops) {
        if (dynamic_cast<TextInput*>(s.view))
            continue;
        const SeenStop now = seen(s);
        if (lastFocus && s.view != focused && isSame(*lastFocus, now)) {
            next = s.view;
            same = true;
            break;
        }
        if ((!next || !elsewhere) && std::none_of(known.begin(), known.end(), [&](const SeenStop& k) { return isSame(k, now); })) {
            if (isInNavigationBar(*s.view)) {
                if (!inBar)
                    inBar = s.view;
                continue;
            }
            if (!next && !isShownWhole(*s.view)) {
                if (!partlyShown)
                    partlyShown = s.view;
            } else if (!next) {
                next = s.view;
            }
            if (!elsewhere && (!table || tableOf(s.view) != table))
                elsewhere = s.view;
        }
    }
    if (!same && !next)
        next = partlyShown;
    if (!same && !elsewhere)
        elsewhere = inBar;
    if (table && !same) {
        const std::optional<IndexPath> row = table->dataSource() ? table->dataSource()->indexPathForItem(*table, lastFocus->item) : std::nullopt;
        if (!row) {
            // The item left the list: none of its rows takes the ring in its stead.
            next = elsewhere;
            if (!next) {
                // A row that shows another item now lets the ring go as if taken away; Tab goes
                // on from there.
                if (focused && tableOf(focused) == table)
                    keyFocusWillBeRemoved();
                memory.lost = false;
                memory.retry.cancel();
                return;
            }
        } else if (!atSameCorner(placeOfRow(*table, *row, scope), lastFocus->place)) {
            // Moved in the list read again (not merely scrolled away): its row is brought into
            // view, by the kit's own move (lists that refuse scrolling from code still follow
            // it), settling the heights of the rows measured on the way.
            table->TableView::scrollToRow(*row, ScrollPosition::Middle, false);
            table->layoutIfNeeded();
            TableViewCell* shownRow = table->cellForRow(*row);
            next = shownRow && isShownIn(*shownRow, *this, scope) ? shownRow : elsewhere;
        }
    }
    if (next) {
        focus(*this, *next);
        return;
    }
    // Nothing yet: what comes forward may still be on its way. Look again for a moment, then go
    // on from where the stop stood, as Tab would (a tile that revealed its answer: to the answers).
    constexpr double kWaitForNewStops = 0.5;
    const double now = animationNow();
    if (!memory.lost || memory.lostSince < 0) {
        memory.lost = true;
        memory.lostSince = now;
    }
    memory.retry.cancel();
    if (now - memory.lostSince >= kWaitForNewStops) {
        memory.lost = false;
        if (inBar) {
            focus(*this, *inBar);
            return;
        }
        memory.gaveUpOn = focused ? focused->weakPtr() : platform::WeakPtr<View> {};
        const bool sameScreen = focused ? isWithin(*focused, scope) : memory.goneScope.get() == &scope && memory.gonePlace;
        if (sameScreen)
            focusNext(false, true);
        return;
    }
    memory.retry = platform::mainLoop().postAfter(platform::seconds(0.1), platform::guard(*this, [this] { settleFocus(); }));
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
    // Not across what floats over the list the stop is in (a button over its foot, a bar).
    for (View* v = view->superview(); v && v != this; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scrollsVertically(*scroll)) {
            const Rect area = scroll->convertTo(scroll->bounds(), nullptr);
            const auto [top, bottom] = coveredEdges(*scroll);
            visible = visible.intersection({ visible.minX(), area.minY() + top, visible.width(), std::max(0.0, area.height() - top - bottom) });
            break;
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
