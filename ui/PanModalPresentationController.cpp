/*
 * Presents a view controller as a bottom sheet. The delegate hands out the presentation controller
 * and the slide animator. When presentation begins, the controller puts a dimmed background into
 * the container and moves the presented view into a card, adding a drag indicator and a pan
 * gesture. Cached short-form, long-form and top-limit positions drive every card move. A drag
 * moves the card and changes the dim as it goes, and on release the card springs to a form or
 * dismisses. Shared list scrolling decides whether the sheet or its scroll view takes the finger.
 */
#include "ui/PanModalPresentationController.h"

#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Path.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/ViewController.h"
#include "platform/services/DeviceFlags.h"
#include "ui/SheetGeometry.h"

#include <cmath>

using namespace platform::kit;

// DimmedView -------------------------------------------------------------------------------------------

DimmedView::DimmedView(const Color& dimColor)
{
    // The view starts fully transparent; only setDimState raises its alpha, so it stays invisible
    // until a dim state is set.
    setAlpha(0);
    setBackgroundColor(dimColor);
    setAccessibilityIdentifier("sheet.dim");
    // The recogniser belongs to this view, so it may call back into it.
    tapGesture = addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) {
        // A tap before anyone sets didTap is ignored.
        if (didTap)
            didTap(*tapGesture);
    }));
}

void DimmedView::setDimState(DimState state)
{
    m_dimState = state;
    switch (state.kind) {
    case Kind::max: setAlpha(1); break;
    case Kind::off: setAlpha(0); break;
    // Percent is clamped into the unit range, so 1.4 gives alpha 1 and -0.2 gives 0.
    case Kind::percent: setAlpha(std::clamp(state.percent, 0.0, 1.0)); break;
    }
}

// Spring -----------------------------------------------------------------------------------------------

void sheetSpringAnimation(PanModalPresentable* presentable, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    AnimationOptions options;
    SpringOptions spring;
    // With a presentable, the spring may start from an in-flight position and lets touches
    // through, so a drag can grab a card that is still moving.
    if (presentable) {
        options.duration = presentable->animationDuration();
        options.allowUserInteraction = true;
        options.beginFromCurrentState = true;
        spring.dampingRatio = presentable->springDampingRatio();
    } else {
        // Without a presentable, a half-second spring with damping 1 settles without overshoot.
        options.duration = 0.5;
        spring.dampingRatio = 1;
    }
    animateSpring(options, spring, changes, std::move(completion));
}

// Controller -------------------------------------------------------------------------------------------

PanModalPresentationController::PanModalPresentationController(ViewController& presented, ViewController* presenting)
    : PresentationController(presented, presenting)
{
}

PanModalPresentationController::~PanModalPresentationController() = default;

PanModalPresentable* PanModalPresentationController::presentable() const
{
    return dynamic_cast<PanModalPresentable*>(&presentedViewController());
}

DimmedView& PanModalPresentationController::backgroundView()
{
    // Created on first use and held in m_ownedBackground until presentationTransitionWillBegin
    // moves it into the container view; m_background keeps pointing at it after that move.
    if (!m_background) {
        auto* p = presentable();
        // With no presentable, the background falls back to black at 70% alpha.
        m_ownedBackground = std::make_unique<DimmedView>(p ? p->panModalBackgroundColor() : Color::black().withAlpha(0.7));
        m_background = m_ownedBackground.get();
        m_background->didTap = platform::guard(*this, [this](TapGestureRecognizer&) {
            // A tap on the dim closes the sheet only when the presentable allows it; with no
            // presentable it does nothing.
            if (auto* p = presentable(); p && p->dismissibleByTap())
                dismissPresented();
        });
    }
    return *m_background;
}

PanContainerView& PanModalPresentationController::panContainerView()
{
    if (!m_container) {
        // Like the background, the card stays owned here until presentationTransitionWillBegin
        // moves it into the container view.
        m_ownedContainer = std::make_unique<PanContainerView>();
        m_container = m_ownedContainer.get();
        if (View* c = containerView())
            m_container->setFrame(c->bounds());
        m_container->setAccessibilityIdentifier("sheet.card");
    }
    return *m_container;
}

View& PanModalPresentationController::dragIndicatorView()
{
    if (!m_dragIndicator) {
        auto indicator = std::make_unique<View>();
        if (auto* p = presentable())
            indicator->setBackgroundColor(p->dragIndicatorColor());
        indicator->setCornerRadius(2.5);
        // The indicator lives inside the card, so creating it also creates the card. It sits at a
        // negative y, above the card, which is why the card must not clip when it shows one.
        m_dragIndicator = panContainerView().addSubview(std::move(indicator));
    }
    return *m_dragIndicator;
}

PanGestureRecognizer& PanModalPresentationController::panGestureRecognizer()
{
    if (!m_pan) {
        auto pan = std::make_unique<PanGestureRecognizer>();
        pan->setAction(platform::guard(*this, [this](GestureRecognizer& g) {
            didPanOnPresentedView(static_cast<PanGestureRecognizer&>(g));
        }));
        // The sheet's list scrolls alongside the drag; yieldsToScrollView decides who moves.
        pan->shouldRecognizeSimultaneously = platform::guard(*this, [this](GestureRecognizer&, GestureRecognizer& other) {
            auto* p = presentable();
            View* scroll = p ? p->sheetScrollView() : nullptr;
            // Simultaneous recognition is allowed only with the presentable's own scroll view;
            // every other gesture competes normally.
            return other.view() == scroll;
        });
        // The recogniser goes on the container view when one exists, so a drag anywhere in it
        // moves the card; otherwise it goes on the card.
        View* host = containerView() ? containerView() : &panContainerView();
        m_pan = host->addGesture(std::move(pan));
    }
    return *m_pan;
}

View& PanModalPresentationController::presentedView()
{
    return m_container ? *m_container : presentedViewController().view();
}

Rect PanModalPresentationController::frameOfPresentedViewInContainerView() const
{
    View* c = containerView();
    if (!c)
        return {};
    Rect b = c->bounds();
    // Before the card exists, the presented frame starts at the short-form position.
    return { 0, m_container ? m_container->frame().y() : shortFormYPosition, b.width(), b.height() };
}

double PanModalPresentationController::topLimitY() const
{
    // When anchored to the long form, the card can never rise above it; otherwise it can rise to
    // the presentable's top spacing, or 0.
    if (anchorModalToLongForm)
        return longFormYPosition;
    auto* p = presentable();
    return p ? p->topSpacing() : 0;
}

bool PanModalPresentationController::isSheetAnchored() const
{
    if (isPresentedViewAnimating || !extendsPanScrolling)
        return false;
    // Rounding absorbs fractional frames: a card at 99.6 with a limit of 100 counts as anchored. A
    // card that is still animating never counts.
    return std::round(cardTop()) <= std::round(topLimitY());
}

double PanModalPresentationController::cardTop() const
{
    return m_container ? m_container->frame().y() : 0;
}

void PanModalPresentationController::configureViewLayout()
{
    auto* p = presentable();
    if (!p)
        return;
    // Caches the presentable's positions and flags. moveSheet, snap, adjustPresentedViewFrame and
    // the pan handling read these fields rather than asking again.
    shortFormYPosition = p->computedShortFormYPosition();
    longFormYPosition = p->computedLongFormYPosition();
    anchorModalToLongForm = p->anchorModalToLongForm();
    extendsPanScrolling = p->extendsPanScrolling();
    if (View* c = containerView())
        c->setUserInteractionEnabled(p->sheetInteractionEnabled());
}

void PanModalPresentationController::adjustPresentedViewFrame()
{
    View* c = containerView();
    if (!c || !m_container)
        return;
    Rect old = m_container->frame();
    Size size = c->bounds().size;
    double top = old.y();
    // A card resting at a snap position keeps its y. Any other y keeps its distance from the
    // bottom: with old y 300, old height 800 and new height 600, the top becomes 100, raised to
    // topLimitY if lower.
    if (top != shortFormYPosition && top != longFormYPosition)
        top = std::max(old.y() - old.height() + size.height, topLimitY());
    m_container->setFrame({ 0, top, size.width, size.height });
    // The content is shorter than the card by topLimitY, so at the top limit its bottom meets the
    // container's bottom.
    presentedViewController().view().setFrame({ 0, 0, size.width, size.height - topLimitY() });
    if (m_dragIndicator)
        m_dragIndicator->setFrame({ (size.width - kDragIndicatorWidth) / 2, -kDragIndicatorGap - kDragIndicatorHeight,
            kDragIndicatorWidth, kDragIndicatorHeight });
}

void PanModalPresentationController::configureScrollViewInsets()
{
    auto* p = presentable();
    ScrollView* scroll = p ? p->sheetScrollView() : nullptr;
    // Insets are left alone while the user is touching the list or dragging it without
    // deceleration.
    if (!scroll || scroll->isTracking() || (scroll->isDragging() && !scroll->isDecelerating()))
        return;
    scroll->showsVerticalScrollIndicator = false;
    scroll->scrollIndicatorInsets = p->sheetScrollIndicatorInsets();
    scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
}

void PanModalPresentationController::applyTopCornerMask()
{
    auto* p = presentable();
    if (!m_container)
        return;
    // Rounded top corners clip the content; a drag indicator floats above the card, so a card
    // that shows one rounds its own background only and leaves the indicator unclipped.
    m_container->setCornerRadius(p ? p->cornerRadius() : 0);
    m_container->setMaskedCorners(TopLeft | TopRight);
    // Runs after presentationTransitionWillBegin turned clipping off. It turns clipping back on
    // only for a card without a drag indicator, or for any card when there is no presentable.
    m_container->setClipsToBounds(!(p && p->showDragIndicator()));
}

void PanModalPresentationController::setNeedsLayoutUpdate()
{
    // Order matters: positions are cached first, so the frame pass and insets use fresh values.
    configureViewLayout();
    adjustPresentedViewFrame();
    configureScrollViewInsets();
}

void PanModalPresentationController::transition(PresentationState state)
{
    auto* p = presentable();
    // The presentable may veto the move; when it does, nothing is announced or moved.
    if (!p || !p->canTransition(state))
        return;
    p->sheetWillTransition(state);
    snap(state == PresentationState::shortForm ? shortFormYPosition : longFormYPosition);
}

void PanModalPresentationController::snap(double y)
{
    sheetSpringAnimation(
        presentable(),
        platform::guard(*this, [this, y] {
            moveSheet(y);
            // The flag is set inside the animation block, so it is true from the start of the
            // spring. The completion clears it only when the spring finished; an interrupted
            // spring leaves it set until a later spring finishes.
            isPresentedViewAnimating = true;
        }),
        platform::guard(*this, [this](bool finished) {
            isPresentedViewAnimating = !finished;
        }));
}

void PanModalPresentationController::moveSheet(double y)
{
    if (!m_container)
        return;
    Rect f = m_container->frame();
    // The card is clamped at topLimitY, so a drag or snap never lifts it above that limit.
    double top = std::max(y, topLimitY());
    m_container->setFrame({ f.x(), top, f.width(), f.height() });
    // At or above the short form, the dim is full. Below it, SheetGeometry::dimAlpha derives a
    // fraction from the card top, the short-form position and the card height.
    if (top <= shortFormYPosition)
        backgroundView().setDimState({ DimmedView::Kind::max, 1 });
    else
        backgroundView().setDimState({ DimmedView::Kind::percent, SheetGeometry::dimAlpha(top, shortFormYPosition, f.height()) });
}

void PanModalPresentationController::presentationTransitionWillBegin()
{
    View* c = containerView();
    if (!c)
        return;
    DimmedView& dim = backgroundView();
    dim.setFrame(c->bounds());
    dim.setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The background is added before the card, so it lies beneath the card in the container.
    c->addSubview(std::move(m_ownedBackground));
    if (auto* p = presentable()) {
        PanContainerView& card = panContainerView();
        card.setFrame(c->bounds());
        card.setClipsToBounds(false);
        // The presented controller's view is taken into the card, so presentedView from here on
        // returns the card.
        View* content = card.addSubview(presentedViewController().takeView());
        content->setFrame({ 0, 0, c->bounds().width(), c->bounds().height() });
        c->addSubview(std::move(m_ownedContainer));
        panGestureRecognizer();
        if (p->showDragIndicator())
            dragIndicatorView();
        // The layout update runs after the indicator exists, so adjustPresentedViewFrame positions
        // it.
        setNeedsLayoutUpdate();
        if (p->roundsTopCorners())
            applyTopCornerMask();
        Color background = presentedViewController().view().backgroundColor();
        // A clear content background falls back to the scroll view's colour, so the card is not
        // see-through behind the list.
        if (background.isClear())
            if (ScrollView* scroll = p->sheetScrollView())
                background = scroll->backgroundColor();
        card.setBackgroundColor(background);
    }
    configureScrollViewInsets();
    animate(0.3, platform::guard(*this, [this] {
        // The dim fades to full over 0.3 s alongside the slide-in animator.
        backgroundView().setDimState({ DimmedView::Kind::max, 1 });
    }));
}

void PanModalPresentationController::presentationTransitionDidEnd(bool completed)
{
    // A cancelled presentation takes the background out of the container and forgets it, so a
    // later backgroundView call builds a new one.
    if (!completed && m_background) {
        m_background->removeFromSuperview();
        m_background = nullptr;
    }
}

void PanModalPresentationController::dismissalTransitionWillBegin()
{
    if (auto* p = presentable())
        p->sheetWillDismiss();
    // The indicator and the dim fade over 0.3 s while the animator slides the card down.
    animate(0.3, platform::guard(*this, [this] {
        if (m_dragIndicator)
            m_dragIndicator->setAlpha(0);
        backgroundView().setDimState({ DimmedView::Kind::off, 0 });
    }));
}

void PanModalPresentationController::dismissalTransitionDidEnd(bool completed)
{
    // The presentable hears of the dismissal only when it actually completed.
    if (completed)
        if (auto* p = presentable())
            p->sheetDidDismiss();
}

void PanModalPresentationController::containerViewWillLayoutSubviews()
{
    PresentationController::containerViewWillLayoutSubviews();
    // Each container layout pass refreshes the cached positions from the presentable.
    configureViewLayout();
}

void PanModalPresentationController::viewWillTransitionToSize(Size)
{
    adjustPresentedViewFrame();
    if (auto* p = presentable(); p && p->roundsTopCorners())
        applyTopCornerMask();
}

bool PanModalPresentationController::dismissByEscape()
{
    auto* p = presentable();
    // Returns false when the sheet may not be closed this way, so the escape is left unhandled.
    if (!p || !p->dismissibleByTap())
        return false;
    dismissPresented();
    return true;
}

void PanModalPresentationController::dismissPresented()
{
    presentedViewController().dismiss(true);
}

void PanModalPresentationController::didPanOnPresentedView(PanGestureRecognizer& pan)
{
    auto* p = presentable();
    View* c = containerView();
    // Without a presentable, every pan state is accepted except Began and Cancelled.
    bool accepts = p ? p->shouldHandlePan(pan) : (pan.state() != GestureState::Began && pan.state() != GestureState::Cancelled);
    accepts = accepts && !yieldsToScrollView(pan);
    if (!accepts || !c || !m_container) {
        // A refused pan's translation is zeroed, so the movement does not pile up and jump the
        // card when a later update is accepted.
        pan.setTranslation({ 0, 0 }, m_container);
        return;
    }
    switch (pan.state()) {
    case GestureState::Began:
    case GestureState::Changed:
        followPan(pan);
        // Reaching the top limit with extended pan scrolling announces the long form to the
        // presentable without snapping.
        if (cardTop() == topLimitY() && extendsPanScrolling && p)
            p->sheetWillTransition(PresentationState::longForm);
        return;
    default:
        break;
    }
    // Every state other than Began and Changed is treated as a release: the velocity, card top,
    // both forms and the container height pick the target.
    double v = pan.velocity(m_container).y;
    using SheetGeometry::Release;
    Release target = SheetGeometry::releaseTarget(v, cardTop(), shortFormYPosition, longFormYPosition, c->bounds().height(),
        p ? p->dismissibleByDrag() : true);
    switch (target) {
    case Release::longForm: transition(PresentationState::longForm); break;
    case Release::shortForm: transition(PresentationState::shortForm); break;
    case Release::dismiss: dismissPresented(); break;
    }
}

bool PanModalPresentationController::yieldsToScrollView(PanGestureRecognizer& pan)
{
    auto* p = presentable();
    // A presentable that claims the pan at its start keeps it; the scroll view's recognisers are
    // toggled off and on.
    if (pan.state() == GestureState::Began && p && p->prioritizesPan(pan)) {
        if (ScrollView* scroll = p->sheetScrollView()) {
            // Cancels the list's own scroll.
            for (const auto& g : scroll->gestureRecognizers()) {
                g->setEnabled(false);
                g->setEnabled(true);
            }
        }
        return false;
    }
    ScrollView* scroll = p ? p->sheetScrollView() : nullptr;
    // The list keeps the finger only when the sheet is anchored at its top limit and the list is
    // scrolled down past its top.
    if (!isSheetAnchored() || !scroll || scroll->contentOffset().y <= 0)
        return false;
    Point at = pan.location(m_container);
    Rect frame = scroll->convertTo(scroll->bounds(), m_container);
    // The list also keeps the finger while the touch is inside it, or while it is tracking or
    // being dragged without deceleration.
    return frame.contains(at) || (scroll->isDragging() && !scroll->isDecelerating()) || scroll->isTracking();
}

void PanModalPresentationController::followPan(PanGestureRecognizer& pan)
{
    if (auto* p = presentable())
        p->willHandlePan(pan);
    // Translation is zeroed after each move, so dy is the change since the last callback. With the
    // card at 80, the long form at 100 and dy 20, the move is 10, and moveSheet then clamps to
    // topLimitY.
    double dy = pan.translation(m_container).y;
    if (cardTop() < longFormYPosition)
        dy /= 2; // the sheet resists being pulled above its long form
    moveSheet(cardTop() + dy);
    pan.setTranslation({ 0, 0 }, m_container);
}

// Delegate and animator ------------------------------------------------------------------------------------

PanModalPresentationDelegate& PanModalPresentationDelegate::shared()
{
    // Created once on first use and never destroyed, so every sheet shares one delegate.
    static PanModalPresentationDelegate* delegate = new PanModalPresentationDelegate;
    return *delegate;
}

std::unique_ptr<PresentationController> PanModalPresentationDelegate::presentationController(ViewController& presented, ViewController* presenting)
{
    return std::make_unique<PanModalPresentationController>(presented, presenting);
}

std::unique_ptr<AnimatedTransitioning> PanModalPresentationDelegate::animationControllerForPresented(ViewController&, ViewController&)
{
    return std::make_unique<PanModalPresentationAnimator>(PanModalPresentationAnimator::TransitionStyle::presentation);
}

std::unique_ptr<AnimatedTransitioning> PanModalPresentationDelegate::animationControllerForDismissed(ViewController&)
{
    return std::make_unique<PanModalPresentationAnimator>(PanModalPresentationAnimator::TransitionStyle::dismissal);
}

double PanModalPresentationAnimator::transitionDuration(const TransitionContext* context) const
{
    if (!context)
        return 0.5;
    // The sheet is the destination controller when presenting and the source controller when
    // dismissing.
    auto key = transitionStyle == TransitionStyle::presentation ? TransitionContext::Key::To : TransitionContext::Key::From;
    auto* p = dynamic_cast<PanModalPresentable*>(&context->viewController(key));
    return p ? p->animationDuration() : 0.5;
}

void PanModalPresentationAnimator::animateTransition(TransitionContext& context)
{
    View& container = context.containerView();
    bool presenting = transitionStyle == TransitionStyle::presentation;
    ViewController& moving = context.viewController(presenting ? TransitionContext::Key::To : TransitionContext::Key::From);
    auto* p = dynamic_cast<PanModalPresentable*>(&moving);
    View* view = presenting ? context.toView : context.fromView;
    if (!view) {
        // With no view to move, the transition completes at once.
        context.completeTransition(true);
        return;
    }
    double height = container.bounds().height();
    if (presenting) {
        double target = p ? p->computedShortFormYPosition() : 0;
        Rect f = context.finalFrame(moving);
        // An empty final frame falls back to the whole container.
        if (f.size.isEmpty())
            f = container.bounds();
        // The sheet starts just below the container's bottom edge and springs up to the short-form
        // position, or to 0 with no presentable.
        view->setFrame({ f.x(), height, f.width(), f.height() });
        if (p && p->hapticFeedbackEnabled())
            platform::deviceFlags().selectionChanged();
        sheetSpringAnimation(p, [view, target] {
            Rect r = view->frame();
            view->setFrame({ r.x(), target, r.width(), r.height() });
        }, [&context](bool) {
            // The presenting controller keeps the context until it completes, so it is here now.
            // A snap that takes over the card (new rows, the keyboard) interrupts this spring; the
            // sheet is presented all the same.
            context.completeTransition(true);
        });
        return;
    }
    // Dismissal springs the sheet down to the container's height, just off its bottom edge.
    sheetSpringAnimation(p, [view, height] {
        Rect r = view->frame();
        view->setFrame({ r.x(), height, r.width(), r.height() });
    }, [&context](bool) { context.completeTransition(true); }); // the context lives until it completes
}
