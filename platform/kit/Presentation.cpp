/*
 * Runs modal presentations: a PresentationController tracks one transition, queues animations and
 * completions to run alongside it (beginTransition, then runAlongside with the duration, then
 * endTransition), and sizes the presented view in the container. The page-sheet controller shows
 * the content in a rounded card over a dimming view and lets a downward pan dismiss it; the
 * popover controller places the content near a source point over a background that dismisses on
 * tap. TransitionContext carries the from and to views and frames to an animator and reports
 * completion once; the slide-up and fade animators use it.
 */
#include "platform/kit/Presentation.h"
#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

namespace platform::kit {

PresentationController::PresentationController(ViewController& presented, ViewController* presenting)
    : m_presented(presented)
    , m_presenting(presenting)
{
}

PresentationController::~PresentationController() = default;

View& PresentationController::presentedView() { return m_presented.view(); }

// Returns false outside a transition. Before runAlongside the animation is stored for it;
// afterwards it runs at once with the duration runAlongside got, or immediately when that is zero.
// Completions always wait for endTransition.
bool PresentationController::animateAlongsideTransition(std::function<void()> animation, std::function<void(bool)> completion)
{
    if (!m_transitioning)
        return false;
    if (m_started) {
        // The transition already runs: join it for what is left of it.
        if (animation) {
            if (m_duration > 0)
                animate(m_duration, animation);
            else
                animation();
        }
        m_alongside.push_back({ nullptr, std::move(completion) });
        return true;
    }
    m_alongside.push_back({ std::move(animation), std::move(completion) });
    return true;
}

// Clears blocks left from a previous transition.
void PresentationController::beginTransition()
{
    m_transitioning = true;
    m_started = false;
    m_alongside.clear();
}

// Each animation is moved out so it runs only once; a zero duration applies its changes without
// animating.
void PresentationController::runAlongside(double duration)
{
    m_started = true;
    m_duration = duration;
    for (auto& a : m_alongside) {
        if (!a.animation)
            continue;
        auto fn = std::move(a.animation);
        if (duration > 0)
            animate(duration, fn);
        else
            fn();
    }
}

// A transition that ended without runAlongside still applies the stored animations, immediately.
// The blocks are moved out before the completions run, so a completion that begins a new
// transition or adds blocks does not disturb this loop.
void PresentationController::endTransition(bool completed)
{
    if (!m_started)
        runAlongside(0);
    m_transitioning = false;
    auto blocks = std::move(m_alongside);
    m_alongside.clear();
    for (auto& a : blocks)
        if (a.completion)
            a.completion(completed);
}

Rect PresentationController::frameOfPresentedViewInContainerView() const
{
    // The base fills the container; without one the frame is an empty rect.
    return m_container ? m_container->bounds() : Rect {};
}

void PresentationController::containerViewWillLayoutSubviews()
{
    // Only re-applies the frame while the presented view is in a view hierarchy.
    if (m_container && presentedView().superview())
        presentedView().setFrame(frameOfPresentedViewInContainerView());
}

// Page sheet ---------------------------------------------------------------------------------------------------------

PageSheetPresentationController::PageSheetPresentationController(ViewController& presented, ViewController* presenting)
    : PresentationController(presented, presenting)
{
}

PageSheetPresentationController::~PageSheetPresentationController() = default;

// The card once it exists, otherwise the view controller's own view.
View& PageSheetPresentationController::presentedView() { return m_card ? *m_card : presentedViewController().view(); }

Rect PageSheetPresentationController::frameOfPresentedViewInContainerView() const
{
    View* c = containerView();
    if (!c)
        return {};
    Rect b = c->bounds();
    Window* w = c->window();
    // Example: a phone with a 44-point top inset gives top 54 and a frame of {0, 54, width, height
    // - 54}; without a window top is 30.
    double top = (w ? w->windowSafeAreaInsets().top : 20) + 10;
    if (w && w->profile().idiom == DeviceIdiom::Pad) {
        // On a tablet the sheet is at most 540×620, also kept 2·top short of the container height,
        // and centred.
        Size s { std::min(540.0, b.width()), std::min(620.0, b.height() - 2 * top) };
        return Rect::centeredAt(b.center(), s);
    }
    return { 0, top, b.width(), b.height() - top };
}

// Expects a container. The dimming view goes in first so the card lies above it; it starts
// transparent and fades in over 0.35 s. The controller's view is taken into the card and resizes
// with it.
void PageSheetPresentationController::presentationTransitionWillBegin()
{
    View* c = containerView();
    auto dim = std::make_unique<View>(c->bounds());
    dim->setBackgroundColor(Color::black().withAlpha(0.4));
    dim->setAlpha(0);
    dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_dim = c->addSubview(std::move(dim));
    auto card = std::make_unique<View>();
    card->setCornerRadius(10);
    // On a phone the sheet runs off the bottom edge; on a tablet it floats in the middle, rounded all round.
    Window* w = c->window();
    card->setMaskedCorners(w && w->profile().idiom == DeviceIdiom::Pad ? AllCorners : TopLeft | TopRight);
    card->setClipsToBounds(true);
    card->setFrame(frameOfPresentedViewInContainerView());
    m_card = c->addSubview(std::move(card));
    View* content = m_card->addSubview(presentedViewController().takeView());
    content->setFrame(m_card->bounds());
    content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    View* dimView = m_dim;
    animate(0.35, [dimView] { dimView->setAlpha(1); });
}

void PageSheetPresentationController::presentationTransitionDidEnd(bool completed)
{
    // The pan is added only once a presentation has completed with a card.
    if (!completed || !m_card)
        return;
    // The card and its recogniser belong to the container, which this controller outlives.
    auto pan = std::make_unique<PanGestureRecognizer>([this](GestureRecognizer&) { handlePan(); });
    // Runs alongside the content's scrolling: the sheet follows the finger only while the list
    // under it rests at its top.
    View* card = m_card;
    // Only scroll views inside the card may track together with the pan.
    pan->shouldRecognizeSimultaneously = [card](GestureRecognizer&, GestureRecognizer& other) {
        return dynamic_cast<ScrollView*>(other.view()) && other.view()->isDescendantOf(card);
    };
    m_pan = m_card->addGesture(std::move(pan));
}

void PageSheetPresentationController::dismissalTransitionWillBegin()
{
    // Disabling the pan keeps a drag from fighting the dismissal, while the dim fades out over 0.3
    // s.
    if (m_pan)
        m_pan->setEnabled(false);
    View* dimView = m_dim;
    if (dimView)
        animate(0.3, [dimView] { dimView->setAlpha(0); });
}

void PageSheetPresentationController::handlePan()
{
    ViewController& vc = presentedViewController();
    double h = m_card->bounds().height();
    double ty = m_pan->translation(nullptr).y;
    switch (m_pan->state()) {
    case GestureState::Began:
        m_scroll = nullptr;
        // Finds the innermost enabled scroll view under the touch, walking up to the card. The
        // sheet follows the finger when there is none or it rests at its top, with half a point of
        // slack.
        for (View* v = m_card->hitTest(m_pan->location(m_card)); v && v != m_card; v = v->superview())
            if (auto* sv = dynamic_cast<ScrollView*>(v); sv && sv->isScrollEnabled()) {
                m_scroll = sv;
                break;
            }
        m_followsFinger = !m_scroll || m_scroll->contentOffset().y <= m_scroll->minimumContentOffset().y + 0.5;
        break;
    case GestureState::Changed: {
        if (m_scroll) {
            bool atTop = m_scroll->contentOffset().y <= m_scroll->minimumContentOffset().y + 0.5;
            // While the list is scrolled away from its top, the translation keeps being reset so
            // the list alone moves; once it reaches the top during a downward drag, the sheet
            // takes over with the translation starting from zero.
            if (!m_followsFinger) {
                if (!atTop || ty <= 0) {
                    m_pan->setTranslation({});
                    return;
                }
                m_followsFinger = true;
                m_pan->setTranslation({});
                ty = 0;
            }
            // While the sheet follows downward, the list is held at its top.
            if (ty > 0)
                m_scroll->setContentOffset(m_scroll->minimumContentOffset());
        }
        // Held back by a rubber band when the sheet may not go, or when pulled upwards.
        bool mayGo = !vc.isModalInPresentation;
        // Upward drags move by the square root of the distance, so -16 shows -4; downward 100
        // shows 100, or 20 when the sheet is modal.
        double shown = ty < 0 ? -std::sqrt(-ty) : (mayGo ? ty : ty * 0.2);
        m_card->setTransform(Transform::translation(0, shown));
        if (m_dim)
            m_dim->setAlpha(1 - std::clamp(shown / h, 0.0, 1.0));
        break;
    }
    case GestureState::Ended: {
        if (!m_followsFinger)
            return;
        double vy = m_pan->velocity(nullptr).y;
        // Dismissal is wanted past 30% of the card height (180 on a 600-point card) or on a fast
        // downward fling; the modal flag and the delegate may refuse it.
        bool wants = ty > h * 0.3 || (vy > 800 && ty > 0);
        bool allowed = !vc.isModalInPresentation && (!vc.presentationDelegate || vc.presentationDelegate->presentationControllerShouldDismiss(vc));
        // The delegate hears of a refused attempt only when the user wanted to dismiss.
        if (wants && !allowed && vc.presentationDelegate)
            vc.presentationDelegate->presentationControllerDidAttemptToDismiss(vc);
        if (wants && allowed) {
            // Fold the drag into the frame so the dismissal slides on from where the finger left it.
            Rect f = m_card->frame();
            m_card->setTransform(Transform::identity());
            m_card->setFrame(f);
            vc.dismissByUser();
            return;
        }
        // An Ended drag that does not dismiss springs back like a cancelled one.
        [[fallthrough]];
    }
    case GestureState::Cancelled:
    case GestureState::Failed: {
        View* card = m_card;
        View* dimView = m_dim;
        // Springs the card back to rest and the dim back to full.
        animateSpring({ 0.4 }, { 0.8, 0 }, [card, dimView] {
            card->setTransform(Transform::identity());
            if (dimView)
                dimView->setAlpha(1);
        });
        break;
    }
    default:
        break;
    }
}

// Popover -----------------------------------------------------------------------------------------------------------------

Rect PopoverPresentationController::frameOfPresentedViewInContainerView() const
{
    View* c = containerView();
    if (!c)
        return {};
    Rect b = c->bounds();
    ViewController& vc = presentedViewController();
    // The preferred size is limited to the container less 20 in width and 40 in height, then
    // centred at the source point or the container's centre. Example: 300×200 at x 20 in a
    // 400-wide container gives an origin x of -130, clamped to 10.
    Size s { std::min(vc.preferredContentSize.width, b.width() - 20), std::min(vc.preferredContentSize.height, b.height() - 40) };
    Point at = vc.popoverSourcePoint ? *vc.popoverSourcePoint : b.center();
    Rect r = Rect::centeredAt(at, s);
    r.origin.x = std::clamp(r.x(), 10.0, b.width() - s.width - 10);
    r.origin.y = std::clamp(r.y(), 20.0, b.height() - s.height - 20);
    return r;
}

namespace {
// Dismisses the popover when the learner taps beside it.
class OutsideTapView final : public View {
public:
    // Covers the container beneath the popover content; a tap that ends on it dismisses unless the
    // delegate refuses.
    explicit OutsideTapView(const Rect& r, ViewController& vc) : View(r), m_vc(vc) { }
    const char* className() const override { return "PopoverBackground"; }
    void touchesEnded(const Touch&) override
    {
        auto* d = m_vc.presentationDelegate;
        if (d && !d->presentationControllerShouldDismiss(m_vc))
            return;
        m_vc.dismissByUser();
    }

private:
    ViewController& m_vc;
};
} // namespace

// The background goes in first so taps beside the content reach it; the content gets rounded
// corners and a soft shadow.
void PopoverPresentationController::presentationTransitionWillBegin()
{
    View* c = containerView();
    auto bg = std::make_unique<OutsideTapView>(c->bounds(), presentedViewController());
    bg->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    c->addSubview(std::move(bg));
    View* content = c->addSubview(presentedViewController().takeView());
    content->setCornerRadius(13);
    content->setClipsToBounds(true);
    Shadow s;
    s.opacity = 0.2;
    s.radius = 20;
    s.offset = { 0, 4 };
    content->setShadow(s);
}

// Transition context --------------------------------------------------------------------------------------------------------

TransitionContext::TransitionContext(View& container, ViewController& from, ViewController& to, bool animated, std::function<void(bool)> onComplete)
    : m_container(container)
    , m_from(from)
    , m_to(to)
    , m_animated(animated)
    , m_onComplete(std::move(onComplete))
{
}

View* TransitionContext::view(Key k) const { return k == Key::From ? fromView : toView; }

// Gives an empty rect for any other view controller or when that side has no view.
Rect TransitionContext::initialFrame(ViewController& vc) const
{
    if (&vc == &m_from && fromView)
        return fromInitial;
    if (&vc == &m_to && toView)
        return toInitial;
    return {};
}

Rect TransitionContext::finalFrame(ViewController& vc) const
{
    if (&vc == &m_from && fromView)
        return fromFinal;
    if (&vc == &m_to && toView)
        return toFinal;
    return {};
}

// The first call records the outcome and runs the completion once, moved out so a re-entrant call
// cannot run it twice. A later call, after completeEarly, releases the owner it kept; the local
// may destroy this context on return, so nothing touches members after it.
void TransitionContext::completeTransition(bool didComplete)
{
    if (m_completed) {
        // The animator ends after an early completion: what kept this context goes (maybe with it).
        auto owner = std::move(m_keepAlive);
        return;
    }
    m_completed = true;
    m_cancelled = !didComplete;
    auto fn = std::move(m_onComplete);
    if (fn)
        fn(didComplete);
}

// Keeps `owner` alive until the animator's own completeTransition call arrives.
void TransitionContext::completeEarly(std::shared_ptr<void> owner)
{
    if (m_completed)
        return;
    m_keepAlive = std::move(owner);
    completeTransition(true);
}

// Built-in animators ---------------------------------------------------------------------------------------------------------

namespace {

class SlideUpAnimator final : public AnimatedTransitioning {
public:
    SlideUpAnimator(bool presenting, double duration) : m_presenting(presenting), m_duration(duration) { }
    double transitionDuration(const TransitionContext*) const override { return m_duration; }
    void animateTransition(TransitionContext& ctx) override
    {
        // Presenting slides the to-view, dismissing the from-view, from its initial to its final
        // frame with ease-out; without that view the transition completes at once.
        View* v = m_presenting ? ctx.toView : ctx.fromView;
        Rect from = m_presenting ? ctx.toInitial : ctx.fromInitial;
        Rect to = m_presenting ? ctx.toFinal : ctx.fromFinal;
        if (!v) {
            ctx.completeTransition(true);
            return;
        }
        v->setFrame(from);
        TransitionContext* c = &ctx;
        AnimationOptions o;
        o.duration = m_duration;
        o.curve = AnimationCurve::EaseOut;
        // Completion reports success whether or not the animation finished.
        animate(o, [v, to] { v->setFrame(to); }, [c](bool) { c->completeTransition(true); });
    }

private:
    bool m_presenting;
    double m_duration;
};

class FadeAnimator final : public AnimatedTransitioning {
public:
    FadeAnimator(bool presenting, double duration) : m_presenting(presenting), m_duration(duration) { }
    double transitionDuration(const TransitionContext*) const override { return m_duration; }
    void animateTransition(TransitionContext& ctx) override
    {
        View* v = m_presenting ? ctx.toView : ctx.fromView;
        if (!v) {
            ctx.completeTransition(true);
            return;
        }
        // Presenting places the view at its final frame and fades it in from 0; dismissing fades
        // it out without moving it.
        if (m_presenting)
            v->setFrame(ctx.toFinal);
        v->setAlpha(m_presenting ? 0 : 1);
        TransitionContext* c = &ctx;
        bool in = m_presenting;
        animate(m_duration, [v, in] { v->setAlpha(in ? 1 : 0); }, [c](bool) { c->completeTransition(true); });
    }

private:
    bool m_presenting;
    double m_duration;
};

} // namespace

std::unique_ptr<AnimatedTransitioning> makeSlideUpAnimator(bool presenting, double duration)
{
    return std::make_unique<SlideUpAnimator>(presenting, duration);
}

std::unique_ptr<AnimatedTransitioning> makeFadeAnimator(bool presenting, double duration)
{
    return std::make_unique<FadeAnimator>(presenting, duration);
}

} // namespace platform::kit
