#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/Geometry.h"

#include <deque>
#include <functional>
#include <string>

namespace platform::kit {

class View;
struct Touch;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
const char* toString(GestureState s);

// Recognises a gesture from the touches on its view (and the view's subviews). Recognisers on a
// view and on its ancestors see the same touches; when one begins (or recognises a discrete
// gesture), the others fail unless either allows simultaneous recognition.
//
// Owned by its view; the action callback must not outlive what it captures (capture a weak guard
// or something the view owns). Main thread.
class GestureRecognizer {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) : m_action(std::move(action)) { }
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void setAction(Action a) { m_action = std::move(a); }
    GestureState state() const { return m_state; }
    View* view() const { return m_view; }

    bool isEnabled() const { return m_enabled; }
    // Disabling a recogniser that is running cancels it.
    void setEnabled(bool enabled);
    // When the gesture is recognised, the touches' views get touchesCancelled.
    bool cancelsTouchesInView = true;
    // Asked just before leaving Possible; false makes the recogniser fail.
    std::function<bool(GestureRecognizer&)> shouldBegin;
    // Asked when this or `other` recognises; true lets both run.
    std::function<bool(GestureRecognizer& self, GestureRecognizer& other)> shouldRecognizeSimultaneously;

    // Where the touch is, in `v`'s coordinates (window coordinates for null).
    Point location(const View* v) const;
    virtual const char* className() const = 0;

    // Driven by the window --------------------------------------------------------------------------
    virtual void touchBegan(const Touch& t) = 0;
    virtual void touchMoved(const Touch& t) = 0;
    virtual void touchEnded(const Touch& t) = 0;
    virtual void touchCancelled(const Touch& t);
    // Back to Possible once the touch sequence is over.
    virtual void reset();
    bool isActive() const { return m_state == GestureState::Began || m_state == GestureState::Changed; }
    bool hasRecognized() const { return m_state != GestureState::Possible && m_state != GestureState::Failed; }
    bool isFinished() const { return m_state == GestureState::Ended || m_state == GestureState::Cancelled || m_state == GestureState::Failed; }
    void attach(View* v) { m_view = v; }
    // Set by the window: called when this recogniser leaves Possible for Began or Ended.
    std::function<void(GestureRecognizer&)> onRecognize;
    void fail();

protected:
    // Leaves Possible for `s` (Began, or Ended for discrete gestures), asking shouldBegin first.
    // False when vetoed (the recogniser has then failed).
    bool tryBegin(GestureState s);
    void setState(GestureState s);
    Point m_windowLocation;

private:
    Action m_action;
    View* m_view = nullptr;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
};

// A single tap (or `numberOfTaps` quick ones) without moving more than `allowableMovement`.
class TapGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    // Compared with the touch's tap count, which the window keeps.
    int numberOfTaps = 1;
    double allowableMovement = 10;
    const char* className() const override { return "Tap"; }
    void touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;

private:
    Point m_start;
};

// A finger held still for `minimumDuration`; Began when the time is up, Changed as it moves,
// Ended when it lifts. Moving more than `allowableMovement` before that fails it.
class LongPressGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    double minimumDuration = 0.5;
    double allowableMovement = 10;
    const char* className() const override { return "LongPress"; }
    void touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void touchCancelled(const Touch& t) override;
    void reset() override;

private:
    Point m_start;
    platform::Cancellable m_timer;
};

// A drag. Begins once the finger moved `minimumDistance`; reports translation (settable, usually
// reset to zero after use), velocity and location.
class PanGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumDistance = 10;
    // The owner's own rule, asked with the translation (window points) once the finger has moved
    // far enough and before shouldBegin: false fails the pan. A scroll view leaves the drags it
    // cannot follow to the views around it this way.
    std::function<bool(Point translation)> acceptsTranslation;
    const char* className() const override { return "Pan"; }

    // Translation of the finger since the pan began (or since the last setTranslation), in `v`'s
    // superview-independent units: points of `v` (window points for null).
    Point translation(const View* v = nullptr) const;
    void setTranslation(Point t, const View* v = nullptr);
    // Points per second, from the last 100 ms of movement.
    Point velocity(const View* v = nullptr) const;

    void touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void reset() override;

private:
    struct Sample {
        Point p;
        double time;
    };
    Point m_start;      // window coordinates at touch down
    Point m_origin;     // window point whose translation is zero
    std::deque<Sample> m_samples;
};

} // namespace platform::kit
