#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/Color.h"
#include "platform/kit/View.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kit {

enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };

// Progress 0…1 through a timing curve.
double applyCurve(AnimationCurve curve, double t);

using AnimationCompletion = std::function<void(bool finished)>;

// A keyed animation of one property, added with View::addAnimation.
//
// Kinds: basic (from → to along a curve), spring (a damped oscillation from → to; the duration is
// the time it needs to settle), keyframe (values at key times). An unset `from` starts at the
// current presentation value; an unset `to` ends at the model value.
struct PropertyAnimation {
    enum class Kind { Basic, Spring, Keyframe };

    AnimatableProperty property = AnimatableProperty::Alpha;
    Kind kind = Kind::Basic;
    std::optional<double> from;
    std::optional<double> to;
    std::vector<double> values;   // keyframes
    std::vector<double> keyTimes; // 0…1, one per value; evenly spaced when empty
    double duration = 0.25;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::Linear;
    double repeatCount = 1; // a number of cycles; infinity repeats forever
    bool autoreverses = false;
    // Spring: a damping ratio (1 = no overshoot) and the initial velocity (in distances per second),
    // or the bounciness (0…20) and speed (0…20) pair of the card animations, converted to the same.
    double damping = 1;
    double initialVelocity = 0;
    AnimationCompletion completion;

    static PropertyAnimation basic(AnimatableProperty p, std::optional<double> from, double to, double duration);
    static PropertyAnimation spring(AnimatableProperty p, std::optional<double> from, double to, double bounciness, double speed);
    static PropertyAnimation keyframes(AnimatableProperty p, std::vector<double> values, double duration,
        std::vector<double> keyTimes = {});
};

// "opacity", "position.x", "position.y", "transform.translation.x", "transform.translation.y",
// "transform.rotation.z", "transform.scale", "transform.scale.x", "transform.scale.y",
// "strokeStart", "strokeEnd", "cornerRadius", "backgroundColor", "bounds.size.width", ...
std::optional<AnimatableProperty> animatablePropertyFromKeyPath(std::string_view keyPath);

struct AnimationOptions {
    double duration = 0.25;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
    // Start from what is on screen rather than from the old model value.
    bool beginFromCurrentState = false;
};

struct SpringOptions {
    double dampingRatio = 1;
    double initialVelocity = 0;
};

// Block animations: the changes made inside `changes` to animatable properties (frame, bounds,
// center, alpha, transform, colours, corner radius, ...) animate from their old to their new
// values. The model takes the new values at once. `completion` runs once all those animations have
// ended, on a later run-loop turn; `finished` is false when one was interrupted or removed.
void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {});
void animate(const AnimationOptions& options, const std::function<void()>& changes, AnimationCompletion completion = {});
void animateSpring(const AnimationOptions& options, const SpringOptions& spring, const std::function<void()>& changes,
    AnimationCompletion completion = {});
// Changes made inside `changes` apply at once, without animation, even inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);
// A cross-dissolve: `view` fades from a snapshot of its old look to its new one over `duration`.
void transitionCrossDissolve(View& view, double duration, const std::function<void()>& changes,
    AnimationCompletion completion = {});

// Calls `tick` with the run loop's time in seconds about 60 times a second while running: for
// motion computed frame by frame (a scroll view decelerating). Owned by its user; stops when it
// goes, so the callback may capture its owner. Main thread.
class FrameTicker {
public:
    explicit FrameTicker(std::function<void(double now)> tick) : m_tick(std::move(tick)) { }
    ~FrameTicker() { stop(); }
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    void start();
    void stop();
    bool isRunning() const { return !m_timer.isCancelled(); }

private:
    std::function<void(double)> m_tick;
    platform::Cancellable m_timer;
};

// Drives redraws while anything animates: about 60 ticks a second on the main run loop. Main thread.
class AnimationEngine {
public:
    static AnimationEngine& shared();
    // Number of views with running animations.
    size_t activeViewCount() const;
    // One redraw tick: marks animating views for display and drops finished animations.
    void tick();

    void viewStartedAnimating(View* v);
    void viewStoppedAnimating(View* v);

private:
    AnimationEngine() = default;
    struct State;
    State& state() const;
};

} // namespace platform::kit
