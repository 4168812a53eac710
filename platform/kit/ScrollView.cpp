/*
 * Scrolls content by moving the view's bounds origin, driven by a pan recogniser, the scroll wheel
 * and code. A drag sets the offset directly and rubber-bands it past the edges. On release,
 * handlePan picks a paging or delegate target, or keeps the flick velocity. startMotion then runs
 * tick on a repeating main-loop timer until the offset settles, and endMotion reports the rest.
 * Every offset change goes through applyOffset, which moves the indicators and then calls the
 * subclass hook, the observers and the delegate in that order. m_motion, m_dragging and the three
 * cancellable timers decide which end-of-scroll calls fire.
 */
#include "platform/kit/ScrollView.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"

#include <cmath>

namespace platform::kit {

namespace {

// One tick of motion in seconds; tick() advances animation time by exactly this, not by measured
// time.
constexpr double kTick = 1.0 / 60;
// Spring pulling an over-scrolled offset back to the edge (or a page): critically damped.
constexpr double kStiffness = 180;
// Critical damping for unit mass is 2·sqrt(stiffness), about 26.8 here, so the offset returns
// without swinging past the edge.
const double kDamping = 2 * std::sqrt(kStiffness);
constexpr double kStopVelocity = 8; // points per second
constexpr double kIndicatorWidth = 3;

// How far content follows a finger that has dragged it `over` points past an edge.
double rubber(double over, double dimension)
{
    // A view with no size on that axis gives no stretch, which also avoids dividing by zero.
    if (dimension <= 0)
        return 0;
    double sign = over < 0 ? -1 : 1;
    double x = std::abs(over);
    // The result grows with `over` but stays below `dimension`. With dimension 600 and over 300,
    // the term is 0.275 and the content moves about 129 points; the sign keeps the side of the
    // edge.
    return sign * (1 - 1 / (x * 0.55 / dimension + 1)) * dimension;
}

// Notices a finger touching down on the scroll view (or its content) without taking part in
// recognition: a touch stops a running deceleration, as catching a spinning list does.
class TouchDownObserver final : public GestureRecognizer {
public:
    // Touches still reach the views under the finger, because this recogniser cancels none of
    // them.
    explicit TouchDownObserver(std::function<void()> fn) : m_fn(std::move(fn)) { cancelsTouchesInView = false; }
    const char* className() const override { return "TouchDown"; }
    void touchBegan(const Touch&) override
    {
        m_fn();
        // Failing right after the callback leaves the touch to the pan and the other recognisers.
        fail();
    }
    void touchMoved(const Touch&) override { }
    void touchEnded(const Touch&) override { }

private:
    std::function<void()> m_fn;
};

} // namespace

ScrollView::ScrollView() { init(); }

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
{
    init();
}

ScrollView::~ScrollView()
{
    invalidateWeakPtrs();
    // The ticker's lambda captures `this` without a guard, so it must be cancelled before the view
    // goes; the fade and wheel-rest tasks are cancelled with it.
    m_ticker.cancel();
    m_indicatorFade.cancel();
    m_wheelRest.cancel();
}

void ScrollView::init()
{
    // Subviews are content in content coordinates, so clipping hides whatever lies outside the
    // visible bounds.
    setClipsToBounds(true);
    // The recognisers belong to this view; their callbacks capture `this`.
    auto pan = std::make_unique<PanGestureRecognizer>([this](GestureRecognizer&) { handlePan(); });
    pan->minimumDistance = 8;
    // A drag that starts along an axis this view cannot scroll is left to the views around it (a
    // sideways swipe over a vertical list moves the card the list lies on).
    pan->acceptsTranslation = [this](Point t) {
        // Subtracting the converted origin leaves only the direction of the translation in this
        // view's axes. A translation of (10, 3) counts as sideways and is accepted only if
        // canScrollX().
        const Point own = convertFrom(t, nullptr) - convertFrom(Point {}, nullptr);
        const double across = std::abs(own.x), along = std::abs(own.y);
        if (across > along)
            return canScrollX();
        if (along > across)
            return canScrollY();
        // An exactly diagonal start is accepted when either axis scrolls.
        return canScrollX() || canScrollY();
    };
    // The view owns the recogniser; m_pan is a non-owning pointer used by handlePan and the
    // scroll-enabled accessors.
    m_pan = addGesture(std::move(pan));
    // Added beside the pan, so a touch that never becomes a drag still catches a deceleration.
    addGesture(std::make_unique<TouchDownObserver>([this] { touchedDown(); }));
    auto makeIndicator = [this] {
        auto v = std::make_unique<View>();
        v->setBackgroundColor(Color::dynamic(Color::black().withAlpha(0.35), Color::white().withAlpha(0.35)));
        v->setCornerRadius(kIndicatorWidth / 2);
        // Indicators start invisible and take no touches, so hits fall through to the content.
        // They are ordinary subviews, which is why updateIndicators places them in content
        // coordinates and keeps them on top.
        v->setAlpha(0);
        v->setUserInteractionEnabled(false);
        return addSubview(std::move(v));
    };
    m_vIndicator = makeIndicator();
    m_hIndicator = makeIndicator();
}

// Scrolling on or off is the pan's enabled state; scrollWheel checks it too, so disabling the pan
// also stops wheel scrolling.
bool ScrollView::isScrollEnabled() const { return m_pan->isEnabled(); }
void ScrollView::setScrollEnabled(bool enabled) { m_pan->setEnabled(enabled); }

void ScrollView::setContentSize(Size s)
{
    if (s == m_contentSize)
        return;
    Size old = m_contentSize;
    m_contentSize = s;
    setNeedsLayout();
    // Iterates a copy so an observer may add or remove observers. The count check skips any
    // observer removed earlier in the same pass, and observers added now are first called on the
    // next change.
    auto observers = m_sizeObservers;
    for (auto& [id, fn] : observers)
        if (m_sizeObservers.count(id))
            fn(old, s);
}

int ScrollView::addContentSizeObserver(std::function<void(Size, Size)> fn)
{
    int id = m_nextObserver++;
    m_sizeObservers[id] = std::move(fn);
    return id;
}

void ScrollView::removeContentSizeObserver(int id) { m_sizeObservers.erase(id); }

void ScrollView::setContentInset(const EdgeInsets& e)
{
    if (e == m_contentInset)
        return;
    // The adjusted inset is captured first, so insetsMayHaveChanged reacts only when the effective
    // inset differs, not merely the raw field.
    EdgeInsets before = adjustedContentInset();
    m_contentInset = e;
    insetsMayHaveChanged(before);
}

void ScrollView::setContentInsetAdjustmentBehavior(ContentInsetAdjustment a)
{
    if (a == m_adjustment)
        return;
    EdgeInsets before = adjustedContentInset();
    m_adjustment = a;
    insetsMayHaveChanged(before);
}

void ScrollView::insetsMayHaveChanged(const EdgeInsets& before)
{
    // Switching to Never while the safe area is zero leaves the adjusted inset equal, so there is
    // no layout and no delegate call.
    if (adjustedContentInset() == before)
        return;
    setNeedsLayout();
    if (m_delegate)
        m_delegate->scrollViewDidChangeAdjustedContentInset(*this);
}

void ScrollView::safeAreaInsetsDidChange()
{
    setNeedsLayout();
    // Layout always runs again; the delegate hears only under Automatic, the one mode where the
    // safe area enters adjustedContentInset.
    if (m_delegate && m_adjustment == ContentInsetAdjustment::Automatic)
        m_delegate->scrollViewDidChangeAdjustedContentInset(*this);
}

EdgeInsets ScrollView::adjustedContentInset() const
{
    EdgeInsets e = m_contentInset;
    if (m_adjustment == ContentInsetAdjustment::Automatic) {
        EdgeInsets s = safeAreaInsets();
        e.top += s.top;
        e.bottom += s.bottom;
        // Sideways only for content that scrolls sideways.
        if (m_contentSize.width > bounds().width()) {
            e.left += s.left;
            e.right += s.right;
        }
    }
    return e;
}

Point ScrollView::minimumContentOffset() const
{
    EdgeInsets e = adjustedContentInset();
    return { -e.left, -e.top };
}

Point ScrollView::maximumContentOffset() const
{
    EdgeInsets e = adjustedContentInset();
    Point lo = minimumContentOffset();
    // The maximum is never below the minimum, so short content has an empty range. With content
    // height 300, bottom inset 34 and bounds height 600, the result is −266, raised to −top. With
    // content height 1000 and top 20, the range is −20 to 434.
    return { std::max(lo.x, m_contentSize.width + e.right - bounds().width()),
        std::max(lo.y, m_contentSize.height + e.bottom - bounds().height()) };
}

Point ScrollView::clampOffset(Point p) const
{
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return { std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y) };
}

bool ScrollView::canScrollX() const
{
    // alwaysBounce makes an axis draggable even with an empty range; the drag then only
    // rubber-bands and springs back.
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollY() const
{
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        if (m_motion != Motion::None)
            stopScrolling();
        Point before = contentOffset();
        // The offset is not clamped, so code may place the content outside the range;
        // layoutSubviews pulls a resting offset back in when it next runs.
        applyOffset(offset);
        // During a drag the pan's release reports the end instead; an unchanged offset reports
        // nothing.
        if (!m_dragging && !(contentOffset() == before))
            didEndScrolling();
        return;
    }
    stopScrolling();
    m_animFrom = contentOffset();
    m_animTo = offset;
    m_animElapsed = 0;
    if (m_animFrom == m_animTo) {
        // Nothing to move; the delegate still hears that the animation ended, on a later turn.
        platform::mainLoop().post(platform::guard(*this, [this] {
            if (m_delegate)
                m_delegate->scrollViewDidEndScrollingAnimation(*this);
            didEndScrolling();
        }));
        return;
    }
    startMotion(Motion::Animating);
}

void ScrollView::applyOffset(Point p)
{
    Point old = contentOffset();
    // With no change there are no notifications, so observers and the delegate see only real
    // moves.
    if (p == old)
        return;
    setBoundsOrigin(p);
    updateIndicators();
    contentOffsetDidChange(old);
    // Copied for the same reason as the content-size observers.
    auto observers = m_offsetObservers;
    for (auto& [id, fn] : observers)
        if (m_offsetObservers.count(id))
            fn(old, p);
    if (m_delegate)
        m_delegate->scrollViewDidScroll(*this);
}

void ScrollView::contentOffsetDidChange(Point) { }

int ScrollView::addOffsetObserver(std::function<void(Point, Point)> fn)
{
    int id = m_nextObserver++;
    m_offsetObservers[id] = std::move(fn);
    return id;
}

void ScrollView::removeOffsetObserver(int id) { m_offsetObservers.erase(id); }

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    // Bounds are in content coordinates, so `visible` is the part of the content shown between the
    // insets.
    Rect visible = bounds().inset(adjustedContentInset());
    Point offset = contentOffset();
    if (rect.maxY() > visible.maxY())
        offset.y += rect.maxY() - visible.maxY();
    // The top test uses the visible area already shifted by the bottom step. If the rect's top
    // would be hidden, it is aligned under the top inset, so the top wins for a tall rect. With
    // visible 0–500 and a rect at 450–1100, the bottom step gives 600, then the offset resets to
    // 450.
    if (rect.minY() < visible.minY() + (offset.y - contentOffset().y))
        offset.y = rect.minY() - adjustedContentInset().top;
    if (rect.maxX() > visible.maxX())
        offset.x += rect.maxX() - visible.maxX();
    if (rect.minX() < visible.minX() + (offset.x - contentOffset().x))
        offset.x = rect.minX() - adjustedContentInset().left;
    // Clamped so a rect near the end of the content never scrolls past the range.
    offset = clampOffset(offset);
    if (!(offset == contentOffset()))
        setContentOffset(offset, animated);
}

bool ScrollView::scrollWheel(Point delta)
{
    // While dragging the finger owns the offset; false tells the caller nothing moved.
    if (!isScrollEnabled() || m_dragging)
        return false;
    // Clamped, so the wheel never rubber-bands; at an edge the target equals the offset and the
    // event is declined.
    Point target = clampOffset(contentOffset() + delta);
    if (target == contentOffset())
        return false;
    stopScrolling();
    applyOffset(target);
    flashScrollIndicators();
    m_wheelRest.cancel();
    // Each turn restarts the timer, so turns at 0, 0.1 and 0.2 s report one end at 0.35 s. The
    // task reports only if no drag or motion began meanwhile.
    m_wheelRest = platform::mainLoop().postAfter(platform::seconds(kWheelRestDelay), platform::guard(*this, [this] {
        if (!m_dragging && m_motion == Motion::None)
            didEndScrolling();
    }));
    return true;
}

void ScrollView::touchedDown()
{
    // Only a deceleration is caught; an animated move keeps running.
    if (m_motion == Motion::Decelerating) {
        // Catch the content where it is; an over-scrolled offset springs back after the touch.
        m_motion = Motion::None;
        m_ticker.cancel();
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(*this);
        didEndScrolling();
    }
}

void ScrollView::handlePan()
{
    PanGestureRecognizer& pan = *m_pan;
    switch (pan.state()) {
    case GestureState::Began: {
        // A drag silently takes over any deceleration or animation; the delegate gets
        // will-begin-dragging rather than an end call.
        stopScrolling();
        m_wheelRest.cancel(); // the drag's own end settles the content
        m_tracking = true;
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (keyboardDismissMode == KeyboardDismissMode::OnDrag && window() && window()->firstResponder())
            window()->firstResponder()->resignFirstResponder();
        m_vIndicator->setAlpha(1);
        m_hIndicator->setAlpha(1);
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(*this);
        break;
    }
    case GestureState::Changed: {
        // The offset moves opposite to the finger, so dragging 50 points down lowers it by 50 and
        // reveals content above. An axis that cannot scroll keeps its current offset, and without
        // bounces the offset stops at the edge.
        Point t = pan.translation(nullptr);
        Point wanted = m_dragStartOffset - t;
        if (!canScrollX())
            wanted.x = contentOffset().x;
        if (!canScrollY())
            wanted.y = contentOffset().y;
        applyOffset(bounces ? rubberBand(wanted) : clampOffset(wanted));
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed: {
        // Negated because the content moves against the finger. A cancelled or failed pan keeps no
        // velocity, so the content only springs back into range.
        Point v = pan.state() == GestureState::Ended ? pan.velocity(nullptr) * -1.0 : Point {};
        if (!canScrollX())
            v.x = 0;
        if (!canScrollY())
            v.y = 0;
        m_dragging = false;
        m_tracking = false;
        // A target from an earlier release must not carry over into this one.
        m_target.reset();
        Point offset = contentOffset();
        if (isPagingEnabled) {
            Size page = bounds().size;
            auto pick = [](double start, double now, double vel, double size, double lo, double hi) {
                if (size <= 0)
                    return now;
                // `current` is the page where the drag began and `p` the page nearest now. A flick
                // faster than 250 pt/s moves at least one page its way, never more than one from
                // the start. With page 375, start 0 and now 150: at 400 pt/s, p becomes 1 (offset
                // 375); at 100 pt/s, it rounds back to 0.
                double current = std::round(start / size);
                double p = std::round(now / size);
                if (std::abs(vel) > 250)
                    p = vel > 0 ? std::max(p, current + 1) : std::min(p, current - 1);
                p = std::clamp(p, current - 1, current + 1);
                // Clamped so the last, partial page lands on the maximum offset.
                return std::clamp(p * size, lo, hi);
            };
            Point lo = minimumContentOffset(), hi = maximumContentOffset();
            m_target = Point { canScrollX() ? pick(m_dragStartOffset.x, offset.x, v.x, page.width, lo.x, hi.x) : offset.x,
                canScrollY() ? pick(m_dragStartOffset.y, offset.y, v.y, page.height, lo.y, hi.y) : offset.y };
        } else if (m_delegate) {
            // Where plain deceleration would stop; the delegate may move it.
            double k = std::log(decelerationRate) * 1000; // per second
            // Velocity decays as v·e^(kt) with k negative, so the distance travelled is −v/k. At
            // rate 0.998, k ≈ −2.0 per second, and a 1000 pt/s flick stops about 500 points on.
            Point natural = clampOffset(offset - v * (1.0 / k));
            Point target = natural;
            // The delegate gets velocity in points per millisecond. Its target is kept, clamped,
            // only if the delegate changed it.
            m_delegate->scrollViewWillEndDragging(*this, v * 0.001, target);
            if (!(target == natural))
                m_target = clampOffset(target);
        }
        m_velocity = v;
        // With a target, motion runs until it is reached. Without one, a velocity above
        // kStopVelocity or an out-of-range offset still needs ticks.
        bool moving = m_target ? !(*m_target == offset) : (v.length() > kStopVelocity || !(clampOffset(offset) == offset));
        if (m_delegate)
            m_delegate->scrollViewDidEndDragging(*this, moving);
        // When nothing moves, endMotion reports the rest at once, without did-end-decelerating,
        // since m_motion is not Decelerating.
        if (moving)
            startMotion(Motion::Decelerating);
        else
            endMotion();
        break;
    }
    default:
        break;
    }
}

Point ScrollView::rubberBand(Point p) const
{
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto band = [](double v, double a, double b, double dim) {
        if (v < a)
            return a + rubber(v - a, dim);
        if (v > b)
            return b + rubber(v - b, dim);
        return v;
    };
    // Each axis is stretched against the view's size along that axis.
    return { band(p.x, lo.x, hi.x, bounds().width()), band(p.y, lo.y, hi.y, bounds().height()) };
}

void ScrollView::startMotion(Motion m)
{
    m_motion = m;
    // Cancelled first, so a restarted motion never leaves two tickers running.
    m_ticker.cancel();
    // The ticker belongs to this view and is cancelled in its destructor.
    m_ticker = platform::mainLoop().repeat(platform::seconds(kTick), [this] { tick(); });
    m_vIndicator->setAlpha(1);
    m_hIndicator->setAlpha(1);
}

void ScrollView::tick()
{
    Point p = contentOffset();
    if (m_motion == Motion::Animating) {
        m_animElapsed += kTick;
        // Time is counted in ticks, so the 0.3 s animation takes about 18 ticks however late the
        // loop runs them.
        double t = std::min(1.0, m_animElapsed / m_animDuration);
        // Cubic ease-out: at t = 0.5, the offset has covered 0.875 of the distance.
        double e = 1 - std::pow(1 - t, 3); // ease out
        applyOffset(m_animFrom + (m_animTo - m_animFrom) * e);
        if (t >= 1) {
            m_motion = Motion::None;
            m_ticker.cancel();
            updateIndicators();
            flashScrollIndicators();
            if (m_delegate)
                m_delegate->scrollViewDidEndScrollingAnimation(*this);
            didEndScrolling();
        }
        return;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    if (m_target) {
        // A target collapses the range to one point, so the spring below pulls the offset onto it
        // instead of decelerating freely.
        lo = hi = *m_target;
    }
    bool settled = true;
    auto step = [&](double& x, double& v, double a, double b) {
        // Inside the range with no target, friction applies: each tick multiplies the velocity by
        // rate^(1000/60), about 0.967 at 0.998.
        if (x >= a && x <= b && !(m_target && a == b)) {
            v *= std::pow(decelerationRate, kTick * 1000);
            double next = x + v * kTick;
            // Without bounces, the content stops dead at the edge instead of crossing it.
            if (!bounces && (next < a || next > b)) {
                next = std::clamp(next, a, b);
                v = 0;
            }
            x = next;
            // An axis slower than kStopVelocity is zeroed and counts as settled.
            if (std::abs(v) > kStopVelocity)
                settled = false;
            else
                v = 0;
            return;
        }
        // Outside the range, or with a target, a damped spring pulls toward the nearer edge,
        // updating velocity first and then position with the new velocity. At 100 points past and
        // at rest: acceleration −18000, velocity −300, next position 95 past.
        double edge = x < a ? a : b;
        double acc = -kStiffness * (x - edge) - kDamping * v;
        v += acc * kTick;
        x += v * kTick;
        // Snaps once within half a point and slower than 20 pt/s, so the spring does not tick
        // forever.
        if (std::abs(x - edge) < 0.5 && std::abs(v) < 20) {
            x = edge;
            v = 0;
        } else {
            settled = false;
        }
    };
    step(p.x, m_velocity.x, lo.x, hi.x);
    step(p.y, m_velocity.y, lo.y, hi.y);
    // Both axes move in one applyOffset, and motion ends only when both have settled.
    applyOffset(p);
    if (settled)
        endMotion();
}

void ScrollView::endMotion()
{
    // Read before the reset, because only a deceleration earns did-end-decelerating;
    // didEndScrolling always follows.
    bool wasDecelerating = m_motion == Motion::Decelerating;
    m_motion = Motion::None;
    m_ticker.cancel();
    m_velocity = {};
    m_target.reset();
    flashScrollIndicators();
    if (wasDecelerating && m_delegate)
        m_delegate->scrollViewDidEndDecelerating(*this);
    didEndScrolling();
}

void ScrollView::didEndScrolling()
{
    // Cancelled so a pending wheel rest does not report the same rest again.
    m_wheelRest.cancel();
    if (m_delegate)
        m_delegate->scrollViewDidEndScrolling(*this);
}

void ScrollView::stopScrolling()
{
    // Stops without any delegate call; the caller reports an end if one is due.
    if (m_motion == Motion::None)
        return;
    m_motion = Motion::None;
    m_ticker.cancel();
    m_velocity = {};
    m_target.reset();
}

void ScrollView::flashScrollIndicators()
{
    m_vIndicator->setAlpha(1);
    m_hIndicator->setAlpha(1);
    updateIndicators();
    m_indicatorFade.cancel();
    m_indicatorFade = platform::mainLoop().postAfter(platform::seconds(0.5), platform::guard(*this, [this] {
        // Checked when the timer fires: a view still dragging or moving keeps its indicators, and
        // the next endMotion flashes again to schedule the fade.
        if (m_dragging || m_motion != Motion::None)
            return;
        m_vIndicator->setAlpha(0);
        m_hIndicator->setAlpha(0);
    }));
}

void ScrollView::updateIndicators()
{
    Rect b = bounds();
    EdgeInsets in = adjustedContentInset();
    EdgeInsets ind = scrollIndicatorInsets;
    // Content length includes the insets, and the 0.5 tolerance hides the indicator when the
    // content just fits.
    double contentH = m_contentSize.height + in.top + in.bottom;
    bool showV = showsVerticalScrollIndicator && contentH > b.height() + 0.5;
    m_vIndicator->setHidden(!showV);
    if (showV) {
        // The track leaves 3 points at each end, and the length is proportional to the visible
        // share, at least 30. With height 600, no insets and content 1200: track 594, length 297,
        // and at offset 300 of a 600 range the indicator sits at y 451.5.
        double track = b.height() - in.top - in.bottom - ind.top - ind.bottom - 6;
        double len = std::max(30.0, track * b.height() / contentH);
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        // f is clamped to 0–1, so while rubber-banding the indicator stays at the end of its
        // track.
        double f = hi.y > lo.y ? std::clamp((b.y() - lo.y) / (hi.y - lo.y), 0.0, 1.0) : 0;
        m_vIndicator->setFrame({ b.maxX() - kIndicatorWidth - 3 - ind.right, b.y() + in.top + ind.top + 3 + f * (track - len),
            kIndicatorWidth, len });
    }
    double contentW = m_contentSize.width + in.left + in.right;
    bool showH = showsHorizontalScrollIndicator && contentW > b.width() + 0.5;
    m_hIndicator->setHidden(!showH);
    if (showH) {
        double track = b.width() - in.left - in.right - 6;
        double len = std::max(30.0, track * b.width() / contentW);
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        double f = hi.x > lo.x ? std::clamp((b.x() - lo.x) / (hi.x - lo.x), 0.0, 1.0) : 0;
        m_hIndicator->setFrame({ b.x() + in.left + 3 + f * (track - len), b.maxY() - kIndicatorWidth - 3 - in.bottom - ind.bottom,
            len, kIndicatorWidth });
    }
    // Above the content.
    if (subviews().back().get() != m_hIndicator) {
        // Content added after the indicators would cover them; this puts the vertical and then the
        // horizontal indicator on top.
        bringSubviewToFront(m_vIndicator);
        bringSubviewToFront(m_hIndicator);
    }
}

void ScrollView::layoutSubviews()
{
    // The first layout in a window shows the top of the content below the insets.
    if (!m_placed && window()) {
        // Runs once per view: later layouts keep whatever offset the content has, and a nonzero
        // offset already set by code is left alone.
        m_placed = true;
        if (contentOffset() == Point {})
            applyOffset(minimumContentOffset());
    }
    // Keep a resting offset inside the content when sizes change.
    if (!m_dragging && m_motion == Motion::None) {
        // Only at rest, since clamping during a drag or motion would fight the rubber band and the
        // spring.
        Point clamped = clampOffset(contentOffset());
        if (!(clamped == contentOffset()))
            applyOffset(clamped);
    }
    updateIndicators();
}

} // namespace platform::kit
