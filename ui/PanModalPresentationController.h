#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Presentation.h"
#include "platform/kit/View.h"
#include "ui/PanModalPresentable.h"

#include <functional>
#include <memory>

namespace platform::kit {
class PanGestureRecognizer;
class TapGestureRecognizer;
}

// The dimmed background behind a sheet. Its alpha follows dimState.
class DimmedView final : public platform::kit::View {
public:
    enum class Kind { percent, max, off };
    struct DimState {
        Kind kind = Kind::off;
        double percent = 0;
    };

    explicit DimmedView(const platform::kit::Color& dimColor);
    const char* className() const override { return "DimmedView"; }
    const DimState& dimState() const { return m_dimState; }
    void setDimState(DimState state);

    std::function<void(platform::kit::TapGestureRecognizer&)> didTap;
    platform::kit::TapGestureRecognizer* tapGesture = nullptr; // owned by this view

private:
    DimState m_dimState;
};

// The card that carries the sheet's content view.
class PanContainerView final : public platform::kit::View {
public:
    const char* className() const override { return "PanContainerView"; }
};

// The presentation of every bottom sheet: the dimmed background, the card with its rounded top
// corners and drag indicator, the drag that follows the finger and snaps to the short or long
// form or dismisses on release, and tap-to-dismiss. Owned by the presented controller for the
// presentation's lifetime. Main thread.
class PanModalPresentationController final : public platform::kit::PresentationController {
public:
    // Deferred callbacks are wrapped in guard(*this, ...): they do nothing once this has gone.
    platform::WeakPtr<PanModalPresentationController> weakPtr() { return m_weakFactory.weakPtr(); }
    PanModalPresentationController(platform::kit::ViewController& presented, platform::kit::ViewController* presenting);
    ~PanModalPresentationController() override;

    bool isPresentedViewAnimating = false;
    bool extendsPanScrolling = true;
    bool anchorModalToLongForm = true;
    double shortFormYPosition = 0;
    double longFormYPosition = 0;

    PanModalPresentable* presentable() const;
    DimmedView& backgroundView();
    PanContainerView& panContainerView();
    platform::kit::View& dragIndicatorView();
    platform::kit::PanGestureRecognizer& panGestureRecognizer();

    double topLimitY() const;
    bool isSheetAnchored() const;

    void transition(PresentationState state);
    void setNeedsLayoutUpdate();
    void snap(double y);
    void moveSheet(double y);

    platform::kit::View& presentedView() override;
    platform::kit::Rect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;
    void containerViewWillLayoutSubviews() override;
    void viewWillTransitionToSize(platform::kit::Size size) override;

    static constexpr double kDragIndicatorWidth = 36;
    static constexpr double kDragIndicatorHeight = 5;
    static constexpr double kDragIndicatorGap = 8;

private:
    void configureViewLayout();
    void adjustPresentedViewFrame();
    void configureScrollViewInsets();
    void applyTopCornerMask();
    void didPanOnPresentedView(platform::kit::PanGestureRecognizer& pan);
    void followPan(platform::kit::PanGestureRecognizer& pan);
    bool yieldsToScrollView(platform::kit::PanGestureRecognizer& pan);
    double cardTop() const;
    void dismissPresented();
    // Escape closes the sheet when a tap beside it would.
    bool dismissByEscape() override;

    std::unique_ptr<DimmedView> m_ownedBackground;
    DimmedView* m_background = nullptr;
    std::unique_ptr<PanContainerView> m_ownedContainer;
    PanContainerView* m_container = nullptr;
    platform::kit::View* m_dragIndicator = nullptr; // owned by the card
    platform::kit::PanGestureRecognizer* m_pan = nullptr; // owned by the container view
    platform::WeakPtrFactory<PanModalPresentationController> m_weakFactory { this }; // last member
};

// The one transitioning delegate of every sheet.
class PanModalPresentationDelegate final : public platform::kit::TransitioningDelegate {
public:
    static PanModalPresentationDelegate& shared();
    std::unique_ptr<platform::kit::PresentationController> presentationController(platform::kit::ViewController& presented,
        platform::kit::ViewController* presenting) override;
    std::unique_ptr<platform::kit::AnimatedTransitioning> animationControllerForPresented(platform::kit::ViewController&,
        platform::kit::ViewController&) override;
    std::unique_ptr<platform::kit::AnimatedTransitioning> animationControllerForDismissed(platform::kit::ViewController&) override;
};

// Slides a sheet in from below the screen or out of it with the sheet spring.
class PanModalPresentationAnimator final : public platform::kit::AnimatedTransitioning {
public:
    enum class TransitionStyle { presentation, dismissal };
    explicit PanModalPresentationAnimator(TransitionStyle style) : transitionStyle(style) { }
    const TransitionStyle transitionStyle;

    double transitionDuration(const platform::kit::TransitionContext* context) const override;
    void animateTransition(platform::kit::TransitionContext& context) override;
};

// Every sheet movement: a spring with the presentable's duration, damping and options.
void sheetSpringAnimation(PanModalPresentable* presentable, const std::function<void()>& changes,
    std::function<void(bool)> completion = {});
