/*
 * The recogniser state machine and its three concrete recognisers. Each leaves Possible through
 * tryBegin, which consults shouldBegin, calls onRecognize and then the action; later transitions
 * go through setState, which calls the action for every state except Failed and Possible. Tap
 * recognises on lift, long press on a run-loop timer, pan once the finger travels minimumDistance;
 * reset returns each to Possible.
 */
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Animation_p.h"
#include "platform/kit/Touch.h"
#include "platform/kit/View.h"

namespace platform::kit {

const char* toString(GestureState s)
{
    switch (s) {
    case GestureState::Possible:
        return "possible";
    case GestureState::Began:
        return "began";
    case GestureState::Changed:
        return "changed";
    case GestureState::Ended:
        return "ended";
    case GestureState::Cancelled:
        return "cancelled";
    case GestureState::Failed:
        return "failed";
    }
    return "?";
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // Disabling cancels an active gesture, calling the action, or silently fails a waiting
        // one; enabling changes no state, so a failed recogniser stays failed until reset.
        if (isActive())
            setState(GestureState::Cancelled);
        else if (m_state == GestureState::Possible)
            m_state = GestureState::Failed;
    }
}

Point GestureRecognizer::location(const View* v) const
{
    return v ? v->convertFrom(m_windowLocation, nullptr) : m_windowLocation;
}

void GestureRecognizer::touchCancelled(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    // An active gesture hears of the cancel through its action; one still in Possible just fails,
    // and a finished one is left alone.
    if (isActive())
        setState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible)
        fail();
}

void GestureRecognizer::reset()
{
    m_state = GestureState::Possible;
}

void GestureRecognizer::fail()
{
    if (m_state == GestureState::Possible)
        m_state = GestureState::Failed;
}

bool GestureRecognizer::tryBegin(GestureState s)
{
    // A disabled recogniser, or one already out of Possible, keeps its state and returns false;
    // only a shouldBegin veto moves it to Failed.
    if (m_state != GestureState::Possible || !m_enabled)
        return false;
    if (shouldBegin && !shouldBegin(*this)) {
        m_state = GestureState::Failed;
        return false;
    }
    m_state = s;
    // onRecognize runs with the new state already set and before the owner's action.
    if (onRecognize)
        onRecognize(*this);
    // A copy: the action may remove the view, and with it this recogniser.
    if (Action action = m_action)
        action(*this);
    return true;
}

void GestureRecognizer::setState(GestureState s)
{
    m_state = s;
    // Failed and Possible are not reported to the action; Began, Changed, Ended and Cancelled are.
    if (s == GestureState::Failed || s == GestureState::Possible)
        return;
    // A copy: the action may remove the view, and with it this recogniser.
    if (Action action = m_action)
        action(*this);
}

// Tap ------------------------------------------------------------------------------------------------------

void TapGestureRecognizer::touchBegan(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    m_start = t.windowLocation;
}

void TapGestureRecognizer::touchMoved(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    // Only the distance from touch-down counts, not the path: wandering 8 points away and back
    // still taps with the default 10.
    if (state() == GestureState::Possible && (t.windowLocation - m_start).length() > allowableMovement)
        fail();
}

void TapGestureRecognizer::touchEnded(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    if (state() != GestureState::Possible)
        return;
    // A tap recognises straight into Ended, as a discrete gesture; a lift whose tapCount is below
    // numberOfTaps fails it.
    if (t.tapCount >= numberOfTaps)
        tryBegin(GestureState::Ended);
    else
        fail();
}

// Long press -----------------------------------------------------------------------------------------------

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    m_timer.cancel();
}

void LongPressGestureRecognizer::touchBegan(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    m_start = t.windowLocation;
    m_timer.cancel();
    // The recogniser cancels the timer when it resets or goes, so `this` is alive when it runs.
    m_timer = mainLoop().postAfter(seconds(minimumDuration), [this] {
        // The timer may fire after the recogniser failed or was vetoed; only one still waiting
        // begins.
        if (state() == GestureState::Possible)
            tryBegin(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    if (state() == GestureState::Possible) {
        if ((t.windowLocation - m_start).length() > allowableMovement) {
            m_timer.cancel();
            fail();
        }
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    // Lifting before the timer fires fails the press; after it, the gesture ends.
    m_timer.cancel();
    if (isActive())
        setState(GestureState::Ended);
    else
        fail();
}

void LongPressGestureRecognizer::touchCancelled(const Touch& t)
{
    m_timer.cancel();
    GestureRecognizer::touchCancelled(t);
}

void LongPressGestureRecognizer::reset()
{
    // Cancelling first keeps a late firing from beginning the next sequence once the state is
    // Possible again.
    m_timer.cancel();
    GestureRecognizer::reset();
}

// Pan ------------------------------------------------------------------------------------------------------

static Point toViewVector(Point v, const View* view)
{
    if (!view)
        return v;
    // Only the linear part is used: a translation is a vector, so the transform's shift must not
    // apply.
    Transform m = view->transformTo(nullptr).inverted();
    return { m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y };
}

static Point toWindowVector(Point v, const View* view)
{
    if (!view)
        return v;
    Transform m = view->transformTo(nullptr);
    return { m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y };
}

Point PanGestureRecognizer::translation(const View* v) const
{
    return toViewVector(m_windowLocation - m_origin, v);
}

void PanGestureRecognizer::setTranslation(Point t, const View* v)
{
    // Moves the origin so translation(v) returns t now; setTranslation({0, 0}) makes the current
    // finger position the new zero.
    m_origin = m_windowLocation - toWindowVector(t, v);
}

Point PanGestureRecognizer::velocity(const View* v) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& a = m_samples.front();
    const Sample& b = m_samples.back();
    double dt = b.time - a.time;
    if (dt <= 0)
        return {};
    return toViewVector((b.p - a.p) * (1.0 / dt), v);
}

void PanGestureRecognizer::touchBegan(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    m_start = m_origin = t.windowLocation;
    m_samples.clear();
    m_samples.push_back({ t.windowLocation, t.timestamp });
}

void PanGestureRecognizer::touchMoved(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    m_samples.push_back({ t.windowLocation, t.timestamp });
    // At least two samples stay, and older than 0.1 s go, so velocity spans about 100 ms; at 0.2
    // s, samples from 0, 0.05, 0.12 and 0.2 leave 0.12 and 0.2.
    while (m_samples.size() > 2 && t.timestamp - m_samples.front().time > 0.1)
        m_samples.pop_front();
    if (state() == GestureState::Possible) {
        if ((t.windowLocation - m_start).length() < minimumDistance)
            return;
        // The translation passed is from touch-down, not from m_origin; a refusal fails without
        // asking shouldBegin.
        if (acceptsTranslation && !acceptsTranslation(t.windowLocation - m_start))
            fail();
        else
            tryBegin(GestureState::Began);
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& t)
{
    m_windowLocation = t.windowLocation;
    if (isActive())
        setState(GestureState::Ended);
    else
        fail();
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_samples.clear();
}

} // namespace platform::kit
