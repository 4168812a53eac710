/*
 * Runs the kit's animations: timing curves, keyed property animations on views, block-based
 * implicit animations, cross-dissolve transitions and the shared redraw clock. Each view keeps a
 * ViewAnimations list of ActiveAnimation records, and value and color give what a property shows
 * at a given time. While a view has animations or a transition, AnimationEngine holds it and a
 * repeating main-loop timer marks it for redisplay. Every finite animation schedules its own end
 * timer, which removes it, reports to its AnimationGroup and posts its completion. Block
 * animations use a stack of BlockContexts: captureAnimatableChange turns a property change into an
 * animation only while an enabled context is on top.
 */
#include "platform/kit/Animation.h"
#include "platform/kit/Animation_p.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace platform::kit {

double animationNow()
{
    // Seconds on the main loop's monotonic clock; start times, progress and end timers all use
    // this base.
    return toSeconds(mainLoop().clock().monotonic());
}

double applyCurve(AnimationCurve curve, double t)
{
    // t is clamped, so out-of-range input yields the curve's endpoint value.
    t = std::clamp(t, 0.0, 1.0);
    // Cubic Bézier timing curves with the usual control points, solved for x by Newton steps.
    auto bezier = [t](double x1, double y1, double x2, double y2) {
        // One coordinate of a cubic Bézier running from 0 to 1 with inner control values a and b,
        // at parameter s.
        auto coord = [](double a, double b, double s) {
            double u = 1 - s;
            return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
        };
        // The derivative of coord with respect to s, used as the Newton step's slope.
        auto slope = [](double a, double b, double s) {
            double u = 1 - s;
            return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
        };
        double s = t;
        // The loop searches for the parameter whose x equals t, stopping after 8 steps, once the
        // error is below 1e-7, or on a flat slope, with s kept inside [0, 1].
        for (int i = 0; i < 8; ++i) {
            double err = coord(x1, x2, s) - t;
            double d = slope(x1, x2, s);
            if (std::abs(err) < 1e-7 || d == 0)
                break;
            s = std::clamp(s - err / d, 0.0, 1.0);
        }
        // The eased result is the curve's y at the parameter found.
        return coord(y1, y2, s);
    };
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return bezier(0.42, 0, 1, 1);
    case AnimationCurve::EaseOut:
        return bezier(0, 0, 0.58, 1);
    case AnimationCurve::EaseInOut:
        return bezier(0.42, 0, 0.58, 1);
    }
    // Reached only for a value outside the enumerators; it falls back to linear.
    return t;
}

// Damped spring from 0 to 1 that settles (to 0.1 %) at `duration`.
static double springProgress(double t, double duration, double damping, double velocity)
{
    // At or past duration the spring returns exactly 1, so the last frame lands on the target; a
    // zero or negative duration jumps there at once.
    if (duration <= 0 || t >= duration)
        return 1;
    if (t <= 0)
        return 0;
    // Damping is clamped to [0.05, 1]; near 1 the critically damped form is used, because the
    // underdamped one divides by wd, which goes to 0.
    double zeta = std::clamp(damping, 0.05, 1.0);
    if (zeta >= 0.999) {
        double w = 9.23 / duration;
        // Critically damped: x starts at 1 and its initial slope is velocity - w, so a positive
        // initial velocity speeds the start.
        double x = std::exp(-w * t) * (1 + (w - velocity) * t);
        return 1 - x;
    }
    // Underdamped: zeta * w0 * duration = 6.9 by construction, so the envelope is e^-6.9, about
    // 0.001, at duration.
    double w0 = 6.9 / (zeta * duration);
    double wd = w0 * std::sqrt(1 - zeta * zeta);
    double x = std::exp(-zeta * w0 * t) * (std::cos(wd * t) + ((zeta * w0 - velocity) / wd) * std::sin(wd * t));
    return 1 - x;
}

// An empty from means the animation starts at the view's presentation value when it is added.
PropertyAnimation PropertyAnimation::basic(AnimatableProperty p, std::optional<double> from, double to, double duration)
{
    PropertyAnimation a;
    a.property = p;
    a.kind = Kind::Basic;
    a.from = from;
    a.to = to;
    a.duration = duration;
    return a;
}

PropertyAnimation PropertyAnimation::spring(AnimatableProperty p, std::optional<double> from, double to, double bounciness, double speed)
{
    PropertyAnimation a;
    a.property = p;
    a.kind = Kind::Spring;
    a.from = from;
    a.to = to;
    // Bounciness 0…20 maps to less damping, speed 0…20 to a shorter settle time.
    a.damping = std::clamp(1 - bounciness / 25.0, 0.2, 1.0);
    a.duration = std::clamp(0.8 - speed * 0.02, 0.3, 1.0);
    return a;
}

// keyTimes count only when there is one per value; otherwise ActiveAnimation::value spaces the
// values evenly.
PropertyAnimation PropertyAnimation::keyframes(AnimatableProperty p, std::vector<double> values, double duration,
    std::vector<double> keyTimes)
{
    PropertyAnimation a;
    a.property = p;
    a.kind = Kind::Keyframe;
    a.values = std::move(values);
    a.keyTimes = std::move(keyTimes);
    a.duration = duration;
    return a;
}

std::optional<AnimatableProperty> animatablePropertyFromKeyPath(std::string_view k)
{
    using P = AnimatableProperty;
    // Searched front to back; two key paths map to Rotation, and an unknown path returns nullopt.
    static const std::pair<std::string_view, P> table[] = {
        { "opacity", P::Alpha },
        { "position.x", P::PositionX },
        { "position.y", P::PositionY },
        { "bounds.origin.x", P::BoundsX },
        { "bounds.origin.y", P::BoundsY },
        { "bounds.size.width", P::Width },
        { "bounds.size.height", P::Height },
        { "transform.translation.x", P::TranslationX },
        { "transform.translation.y", P::TranslationY },
        { "transform.rotation.z", P::Rotation },
        { "transform.rotation", P::Rotation },
        { "transform.scale", P::Scale },
        { "transform.scale.x", P::ScaleX },
        { "transform.scale.y", P::ScaleY },
        { "cornerRadius", P::CornerRadius },
        { "strokeStart", P::StrokeStart },
        { "strokeEnd", P::StrokeEnd },
        { "backgroundColor", P::BackgroundColor },
        { "borderColor", P::BorderColor },
    };
    for (auto& [name, p] : table)
        if (name == k)
            return p;
    return std::nullopt;
}

void FrameTicker::start()
{
    // A second start keeps the running timer; the callback does nothing while m_tick is empty.
    if (isRunning())
        return;
    // The ticker cancels the timer when it stops or goes, so `this` is alive whenever it fires.
    m_timer = mainLoop().repeat(Duration(16'666'667), [this] {
        if (m_tick)
            m_tick(animationNow());
    });
}

void FrameTicker::stop()
{
    m_timer.cancel();
}

// Engine -----------------------------------------------------------------------------------------------

struct AnimationEngine::State {
    // Each view with running animations or a transition appears once; ticker is the repeating
    // redraw timer and loop the run loop it was scheduled on.
    std::vector<View*> views;
    platform::Cancellable ticker;
    RunLoop* loop = nullptr;
};

AnimationEngine& AnimationEngine::shared()
{
    static AnimationEngine engine;
    return engine;
}

AnimationEngine::State& AnimationEngine::state() const
{
    // Never destroyed: views torn down by other statics at exit (a window a static owns) still
    // stop and start animating after the statics made later than them have gone.
    static State* s = new State;
    return *s;
}

size_t AnimationEngine::activeViewCount() const { return state().views.size(); }

void AnimationEngine::tick()
{
    // Views may stop animating while we walk; copy first.
    std::vector<View*> views = state().views;
    // Each tick only marks views for redisplay; the values themselves come from animationNow, not
    // from counting ticks.
    for (View* v : views)
        v->setNeedsDisplay();
}

void AnimationEngine::viewStartedAnimating(View* v)
{
    State& s = state();
    // A second registration of the same view has no effect.
    if (std::find(s.views.begin(), s.views.end(), v) != s.views.end())
        return;
    s.views.push_back(v);
    RunLoop* loop = &mainLoop();
    // A new ticker starts when none is running or when the main loop differs from the one the old
    // ticker runs on, which is cancelled first.
    if (s.ticker.isCancelled() || s.loop != loop) {
        s.ticker.cancel();
        s.loop = loop;
        // The engine is one per process (shared()), so it outlives every ticker it starts.
        s.ticker = loop->repeat(Duration(16'666'667), [this] { tick(); });
    }
}

void AnimationEngine::viewStoppedAnimating(View* v)
{
    State& s = state();
    // Erasing a view that is not listed has no effect; the ticker stops when the last view leaves.
    std::erase(s.views, v);
    if (s.views.empty())
        s.ticker.cancel();
}

// Groups and running animations -------------------------------------------------------------------------

void AnimationGroup::memberEnded(bool ok)
{
    // The group reports finished only if every member ended finished.
    finished = finished && ok;
    // The completion fires once, when the count reaches 0, and is cleared so later calls cannot
    // run it again; it is posted, so it runs after the caller returns.
    if (--remaining > 0 || !completion)
        return;
    auto done = std::move(completion);
    completion = nullptr;
    bool result = finished;
    mainLoop().post([done = std::move(done), result] { done(result); });
}

double ActiveAnimation::totalDuration() const
{
    // An autoreversing cycle lasts twice duration and repeatCount multiplies it; a negative count
    // gives 0. Example: duration 0.25, autoreverses, repeatCount 2 gives 1.0 s.
    double cycle = params.duration * (params.autoreverses ? 2 : 1);
    if (std::isinf(params.repeatCount))
        return std::numeric_limits<double>::infinity();
    return cycle * std::max(params.repeatCount, 0.0);
}

double ActiveAnimation::progress(double now) const
{
    double elapsed = now - startTime;
    // Before the start, delay included, progress is 0; a zero duration jumps to 1 once started.
    if (elapsed <= 0 || params.duration <= 0)
        return elapsed <= 0 ? 0 : 1;
    double total = totalDuration();
    double phase;
    // Past the end a forward-only animation rests at 1, or at the fraction of a fractional
    // repeatCount (2.5 ends at phase 0.5); a reversing one rests at 0.
    if (elapsed >= total) {
        phase = params.autoreverses ? 0 : 1;
        double cycles = params.repeatCount;
        if (!params.autoreverses && cycles != std::floor(cycles))
            phase = cycles - std::floor(cycles);
    } else {
        // Within the run the phase climbs from 0 to 1 over duration and, when reversing, folds
        // back: duration 1, elapsed 1.5 gives local 1.5 and phase 2 - 1.5 = 0.5.
        double cycle = params.duration * (params.autoreverses ? 2 : 1);
        double local = std::fmod(elapsed, cycle);
        phase = local / params.duration;
        if (phase > 1)
            phase = 2 - phase;
    }
    switch (params.kind) {
    case PropertyAnimation::Kind::Basic:
        return applyCurve(params.curve, phase);
    case PropertyAnimation::Kind::Spring:
        // The phase is turned back into seconds for the spring; a spring can overshoot, so
        // progress may exceed 1.
        return springProgress(phase * params.duration, params.duration, params.damping, params.initialVelocity);
    case PropertyAnimation::Kind::Keyframe:
        // Keyframes get linear progress here; their curve is applied per segment in value.
        return phase;
    }
    return phase;
}

double ActiveAnimation::value(double now, double model) const
{
    double p = progress(now);
    if (params.kind == PropertyAnimation::Kind::Keyframe) {
        const auto& v = params.values;
        if (v.empty())
            return model;
        if (v.size() == 1)
            return v[0];
        size_t n = v.size();
        // With evenly spaced keys, 3 values sit at 0, 0.5 and 1.
        auto keyTime = [&](size_t i) { return params.keyTimes.size() == n ? params.keyTimes[i] : double(i) / double(n - 1); };
        if (p <= keyTime(0))
            return v[0];
        for (size_t i = 1; i < n; ++i) {
            double k0 = keyTime(i - 1), k1 = keyTime(i);
            if (p <= k1) {
                // Equal neighbouring key times make a zero-length segment, which jumps straight to
                // the later value.
                double local = k1 > k0 ? (p - k0) / (k1 - k0) : 1;
                return v[i - 1] + (v[i] - v[i - 1]) * applyCurve(params.curve, local);
            }
        }
        return v[n - 1];
    }
    // With no explicit to, the target follows the model value passed in at each sample.
    double target = toModel ? model : to;
    return from + (target - from) * p;
}

Color ActiveAnimation::color(double now) const
{
    // Progress is clamped, so a spring's overshoot does not carry the colour mix past either end.
    return fromColor.mixed(toColor, std::clamp(progress(now), 0.0, 1.0));
}

static bool matches(AnimatableProperty animated, AnimatableProperty asked)
{
    // A uniform Scale animation also answers for ScaleX and ScaleY.
    return animated == asked
        || (animated == AnimatableProperty::Scale && (asked == AnimatableProperty::ScaleX || asked == AnimatableProperty::ScaleY));
}

bool ViewAnimations::touches(AnimatableProperty p) const
{
    for (const auto& a : list)
        if (matches(a->params.property, p))
            return true;
    return false;
}

bool ViewAnimations::touchesTransform() const
{
    for (const auto& a : list) {
        switch (a->params.property) {
        case AnimatableProperty::TranslationX:
        case AnimatableProperty::TranslationY:
        case AnimatableProperty::ScaleX:
        case AnimatableProperty::ScaleY:
        case AnimatableProperty::Scale:
        case AnimatableProperty::Rotation:
            return true;
        default:
            break;
        }
    }
    return false;
}

double ViewAnimations::value(AnimatableProperty p, double model, double now) const
{
    double v = model;
    // Later entries win, so the most recently added matching animation sets the value.
    for (const auto& a : list)
        if (!a->isColor && matches(a->params.property, p))
            v = a->value(now, model);
    return v;
}

Color ViewAnimations::color(AnimatableProperty p, const Color& model, double now) const
{
    Color c = model;
    for (const auto& a : list)
        if (a->isColor && a->params.property == p)
            c = a->color(now);
    return c;
}

void ViewAnimations::add(std::shared_ptr<ActiveAnimation> a)
{
    double total = a->totalDuration();
    // Infinite animations get no end timer and run until removed.
    if (!std::isinf(total)) {
        // A delayed start pushes the end later; an end already past is scheduled at 0.
        double endsIn = std::max(0.0, a->startTime + total - animationNow());
        std::weak_ptr<ActiveAnimation> weak = a;
        // The animation list owns the timer's target; the timer is cancelled when the animation
        // ends early, and the view's state outlives every timer it started.
        a->endTimer = mainLoop().postAfter(seconds(endsIn), [this, weak] {
            if (auto strong = weak.lock())
                end(strong, true);
        });
    }
    list.push_back(std::move(a));
    AnimationEngine::shared().viewStartedAnimating(view);
    view->setNeedsDisplay();
}

void ViewAnimations::end(const std::shared_ptr<ActiveAnimation>& a, bool finished)
{
    // Ending an animation that is no longer listed has no effect, so its timer and an explicit
    // removal cannot both report it.
    auto it = std::find(list.begin(), list.end(), a);
    if (it == list.end())
        return;
    // keep holds the animation after erase while its timer, group and completion are dealt with.
    auto keep = *it;
    list.erase(it);
    keep->endTimer.cancel();
    view->setNeedsDisplay();
    if (isEmpty())
        AnimationEngine::shared().viewStoppedAnimating(view);
    if (keep->group)
        keep->group->memberEnded(finished);
    if (keep->params.completion) {
        auto done = std::move(keep->params.completion);
        mainLoop().post([done = std::move(done), finished] { done(finished); });
    }
}

double ViewAnimations::transitionProgress(double now) const
{
    if (transitionDuration <= 0)
        return 1;
    return std::clamp((now - transitionStart) / transitionDuration, 0.0, 1.0);
}

void ViewAnimations::endTransition(bool finished)
{
    // A null snapshot means no transition is running.
    if (transitionSnapshot.isNull())
        return;
    transitionSnapshot = Image();
    transitionTimer.cancel();
    view->setNeedsDisplay();
    if (isEmpty())
        AnimationEngine::shared().viewStoppedAnimating(view);
    // The group is moved out, so the transition's end is reported to it once.
    if (auto g = std::move(transitionGroup))
        g->memberEnded(finished);
}

ViewAnimations::~ViewAnimations()
{
    // A copy is walked because end erases from list; each animation and the transition report
    // unfinished, and the view is deregistered even if nothing ran.
    auto running = list;
    for (auto& a : running)
        end(a, false);
    endTransition(false);
    AnimationEngine::shared().viewStoppedAnimating(view);
}

// Keyed animations on View -------------------------------------------------------------------------------

void View::addAnimation(const std::string& key, PropertyAnimation animation)
{
    // The start is read before the animation it replaces goes, so a replacement continues from
    // what is on screen.
    auto a = std::make_shared<ActiveAnimation>();
    a->key = key;
    AnimatableProperty p = animation.property;
    // Colour animations take no from or to; they run from the presentation colour to the model
    // colour.
    a->isColor = p == AnimatableProperty::BackgroundColor || p == AnimatableProperty::BorderColor;
    if (a->isColor) {
        a->fromColor = presentationColor(p);
        a->toColor = modelColor(p);
    } else {
        a->from = animation.from.value_or(presentationValue(p));
        // Without to, the animation targets the model value read at each sample.
        a->toModel = !animation.to.has_value();
        a->to = animation.to.value_or(0);
    }
    removeAnimation(key);
    ViewAnimations& state = ensureAnimationState();
    // delay moves the start time, so progress stays 0 until then.
    a->startTime = animationNow() + animation.delay;
    a->params = std::move(animation);
    state.add(std::move(a));
}

void View::removeAnimation(const std::string& key)
{
    if (!m_animations)
        return;
    // Only the first animation with the key is ended.
    for (auto& a : m_animations->list) {
        if (a->key == key) {
            auto keep = a;
            m_animations->end(keep, false);
            return;
        }
    }
}

void View::removeAllAnimations()
{
    if (!m_animations)
        return;
    auto running = m_animations->list;
    for (auto& a : running)
        m_animations->end(a, false);
    m_animations->endTransition(false);
}

bool View::hasAnimation(const std::string& key) const
{
    if (!m_animations)
        return false;
    for (auto& a : m_animations->list)
        if (a->key == key)
            return true;
    return false;
}

std::vector<std::string> View::animationKeys() const
{
    std::vector<std::string> keys;
    // Block animations have empty keys and are left out.
    if (m_animations)
        for (auto& a : m_animations->list)
            if (!a->key.empty())
                keys.push_back(a->key);
    return keys;
}

// Block animations -----------------------------------------------------------------------------------------

namespace {

// One entry per nested animate or performWithoutAnimation call; the top entry decides how captured
// changes animate.
struct BlockContext {
    AnimationOptions options;
    std::optional<SpringOptions> spring;
    std::shared_ptr<AnimationGroup> group;
    bool disabled = false; // performWithoutAnimation
};

std::vector<BlockContext>& contexts()
{
    // Never destroyed, as the engine's state: windows torn down at exit still animate.
    static auto* stack = new std::vector<BlockContext>;
    return *stack;
}

const BlockContext* currentContext()
{
    auto& stack = contexts();
    // A performWithoutAnimation entry on top turns animation off even inside an outer animate
    // block.
    if (stack.empty() || stack.back().disabled)
        return nullptr;
    return &stack.back();
}

// Ends block animations of `p` on the view: a new value replaces them.
void interruptBlockAnimations(View& view, AnimatableProperty p)
{
    ViewAnimations* state = view.animationState();
    if (!state)
        return;
    std::vector<std::shared_ptr<ActiveAnimation>> victims;
    // Only keyless block animations of the property end; animations added by key keep running.
    for (auto& a : state->list)
        if (a->key.empty() && a->params.property == p)
            victims.push_back(a);
    for (auto& a : victims)
        state->end(a, false);
}

std::shared_ptr<ActiveAnimation> blockAnimation(const BlockContext& ctx, AnimatableProperty p)
{
    auto a = std::make_shared<ActiveAnimation>();
    a->params.property = p;
    a->params.duration = ctx.options.duration;
    a->params.curve = ctx.options.curve;
    if (ctx.spring) {
        a->params.kind = PropertyAnimation::Kind::Spring;
        a->params.damping = ctx.spring->dampingRatio;
        a->params.initialVelocity = ctx.spring->initialVelocity;
    }
    a->startTime = animationNow() + ctx.options.delay;
    a->blocksInteraction = !ctx.options.allowUserInteraction;
    a->group = ctx.group;
    // Each captured animation adds one to the group's count, matched by memberEnded when it ends.
    ++ctx.group->remaining;
    return a;
}

void runBlock(BlockContext ctx, const std::function<void()>& changes, AnimationCompletion completion)
{
    ctx.group = std::make_shared<AnimationGroup>();
    ctx.group->completion = std::move(completion);
    // Holding one count while the block runs keeps the group from completing early.
    ctx.group->remaining = 1;
    auto group = ctx.group;
    contexts().push_back(std::move(ctx));
    if (changes)
        changes();
    contexts().pop_back();
    // Releasing the held count: a block that captured nothing posts its completion now with true.
    group->memberEnded(true);
}

} // namespace

void captureAnimatableChange(View& view, AnimatableProperty p, double presentation, double from, double to)
{
    const BlockContext* ctx = currentContext();
    // beginFromCurrentState starts from the value on screen rather than the old model value.
    double start = ctx && ctx->options.beginFromCurrentState ? presentation : from;
    // This runs even without a context, so a plain assignment ends a block animation of the same
    // property.
    interruptBlockAnimations(view, p);
    if (!ctx)
        return;
    auto a = blockAnimation(*ctx, p);
    a->from = start;
    a->to = to;
    view.ensureAnimationState().add(std::move(a));
}

void captureAnimatableColorChange(View& view, AnimatableProperty p, const Color& presentation, const Color& from, const Color& to)
{
    const BlockContext* ctx = currentContext();
    Color start = ctx && ctx->options.beginFromCurrentState ? presentation : from;
    interruptBlockAnimations(view, p);
    if (!ctx)
        return;
    auto a = blockAnimation(*ctx, p);
    a->isColor = true;
    a->fromColor = start;
    a->toColor = to;
    view.ensureAnimationState().add(std::move(a));
}

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion)
{
    AnimationOptions o;
    o.duration = duration;
    animate(o, changes, std::move(completion));
}

void animate(const AnimationOptions& options, const std::function<void()>& changes, AnimationCompletion completion)
{
    BlockContext ctx;
    ctx.options = options;
    runBlock(std::move(ctx), changes, std::move(completion));
}

void animateSpring(const AnimationOptions& options, const SpringOptions& spring, const std::function<void()>& changes,
    AnimationCompletion completion)
{
    BlockContext ctx;
    ctx.options = options;
    ctx.spring = spring;
    runBlock(std::move(ctx), changes, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& changes)
{
    BlockContext ctx;
    ctx.disabled = true;
    // The disabled entry shadows any outer block only while changes run.
    contexts().push_back(std::move(ctx));
    if (changes)
        changes();
    contexts().pop_back();
}

void transitionCrossDissolve(View& view, double duration, const std::function<void()>& changes, AnimationCompletion completion)
{
    // The snapshot is taken before the changes, so the transition can blend from the old look.
    Image before = view.snapshot(2);
    // The changes apply at once; only the snapshot fades.
    performWithoutAnimation(changes);
    ViewAnimations& state = view.ensureAnimationState();
    // A running transition ends unfinished before the new snapshot replaces it.
    state.endTransition(false);
    auto group = std::make_shared<AnimationGroup>();
    group->completion = std::move(completion);
    // The transition is the group's single member, ended by endTransition.
    group->remaining = 1;
    state.transitionSnapshot = std::move(before);
    state.transitionStart = animationNow();
    state.transitionDuration = duration;
    state.transitionGroup = group;
    ViewAnimations* target = &state;
    // The view's animation state owns the timer's target and cancels it when it goes.
    state.transitionTimer = mainLoop().postAfter(seconds(duration), [target] { target->endTransition(true); });
    AnimationEngine::shared().viewStartedAnimating(&view);
    view.setNeedsDisplay();
}

} // namespace platform::kit
