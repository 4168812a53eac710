#pragma once

#include "platform/kit/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::kit {

class View;
class ViewController;
class PanGestureRecognizer;
class ScrollView;

// Runs one presentation or dismissal: owns the container view's contents between the presenting
// and presented controllers. The presented controller owns it. Subclasses customise the frame,
// add chrome (a dimming view) and hear the transition's phases. Main thread.
class PresentationController {
public:
    PresentationController(ViewController& presented, ViewController* presenting);
    virtual ~PresentationController();

    ViewController& presentedViewController() const { return m_presented; }
    ViewController* presentingViewController() const { return m_presenting; }
    // The full-window view the presentation happens in; null before it begins.
    View* containerView() const { return m_container; }
    // The view that moves: the presented controller's view unless a subclass wraps it.
    virtual View& presentedView();
    virtual Rect frameOfPresentedViewInContainerView() const;
    // Whether the presenter's view leaves the screen (and hears disappear / appear).
    virtual bool shouldRemovePresentersView() const { return false; }

    virtual void presentationTransitionWillBegin() { }
    virtual void presentationTransitionDidEnd(bool /*completed*/) { }
    virtual void dismissalTransitionWillBegin() { }
    virtual void dismissalTransitionDidEnd(bool /*completed*/) { }
    virtual void containerViewWillLayoutSubviews();
    virtual void containerViewDidLayoutSubviews() { }
    // Escape reached the window with this presentation on top: true when it closed (or kept) the
    // presented screen as a tap beside it would. The kit's own sheets answer in the window.
    virtual bool dismissByEscape() { return false; }
    virtual void viewWillTransitionToSize(Size) { }

    // Runs `animation` in step with the running presentation or dismissal (at once when it is
    // not animated) and `completion` when it ends. False when no transition is running.
    bool animateAlongsideTransition(std::function<void()> animation, std::function<void(bool)> completion = {});
    bool isTransitioning() const { return m_transitioning; }

    // Framework internals.
    void setContainerView(View* v) { m_container = v; }
    void beginTransition();
    // Starts the blocks gathered so far (over `duration`, or at once for 0).
    void runAlongside(double duration);
    void endTransition(bool completed);

private:
    struct Alongside {
        std::function<void()> animation;
        std::function<void(bool)> completion;
    };
    std::vector<Alongside> m_alongside;
    bool m_transitioning = false;
    bool m_started = false;
    double m_duration = 0;
    ViewController& m_presented;
    ViewController* m_presenting;
    View* m_container = nullptr;
};

// Full screen: the presenter's view goes away underneath.
class FullScreenPresentationController : public PresentationController {
public:
    using PresentationController::PresentationController;
    bool shouldRemovePresentersView() const override { return true; }
};

// A card from below the status bar with the presenter dimmed behind; the learner can drag it down
// to dismiss it (unless the controller is modal in presentation).
class PageSheetPresentationController : public PresentationController {
public:
    PageSheetPresentationController(ViewController& presented, ViewController* presenting);
    ~PageSheetPresentationController() override;
    View& presentedView() override;
    Rect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;

private:
    void handlePan();
    View* m_card = nullptr;
    View* m_dim = nullptr;
    PanGestureRecognizer* m_pan = nullptr;
    ScrollView* m_scroll = nullptr; // the content's list under the finger, if any
    bool m_followsFinger = true;
};

// A panel of the preferred size at the source point (tablets); a tap outside dismisses it.
class PopoverPresentationController : public PresentationController {
public:
    using PresentationController::PresentationController;
    Rect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
};

// What an animator needs during a transition.
class TransitionContext {
public:
    enum class Key { From, To };
    TransitionContext(View& container, ViewController& from, ViewController& to, bool animated, std::function<void(bool)> onComplete);
    View& containerView() const { return m_container; }
    ViewController& viewController(Key k) const { return k == Key::From ? m_from : m_to; }
    // The moving view of that side (the presented view); null when it stays put.
    View* view(Key k) const;
    Rect initialFrame(ViewController& vc) const;
    Rect finalFrame(ViewController& vc) const;
    bool isAnimated() const { return m_animated; }
    bool transitionWasCancelled() const { return m_cancelled; }
    // Must be called once when the animation is over.
    void completeTransition(bool didComplete);

    // Framework internals. Runs the completion now (a dismissal overtakes the transition) and keeps
    // `owner`, which owns this context, until the animator's own call, which then only lets go.
    void completeEarly(std::shared_ptr<void> owner);
    View* fromView = nullptr;
    View* toView = nullptr;
    Rect fromInitial, fromFinal, toInitial, toFinal;

private:
    View& m_container;
    ViewController& m_from;
    ViewController& m_to;
    bool m_animated;
    bool m_cancelled = false;
    bool m_completed = false;
    std::function<void(bool)> m_onComplete;
    std::shared_ptr<void> m_keepAlive;
};

// Animates a transition. The moving view is already in the container at its initial frame.
class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(const TransitionContext*) const = 0;
    virtual void animateTransition(TransitionContext& context) = 0;
    virtual void animationEnded(bool /*completed*/) { }
};

// Supplies the presentation controller and animators of a custom presentation.
class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    virtual std::unique_ptr<PresentationController> presentationController(ViewController& /*presented*/,
        ViewController* /*presenting*/) { return nullptr; }
    virtual std::unique_ptr<AnimatedTransitioning> animationControllerForPresented(ViewController&, ViewController&) { return nullptr; }
    virtual std::unique_ptr<AnimatedTransitioning> animationControllerForDismissed(ViewController&) { return nullptr; }
};

// The built-in animators.
std::unique_ptr<AnimatedTransitioning> makeSlideUpAnimator(bool presenting, double duration = 0.35);
std::unique_ptr<AnimatedTransitioning> makeFadeAnimator(bool presenting, double duration = 0.25);

} // namespace platform::kit
