#pragma once

#include "platform/kit/View.h"
#include "study/SwipeResultDirection.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::kit {
class PanGestureRecognizer;
}

class DraggableCardView;

// What a draggable card asks and tells its stack.
class DraggableCardDelegate {
public:
    virtual ~DraggableCardDelegate() = default;
    // The drag moved; percentage 0…100.
    virtual void cardDragged(DraggableCardView& card, SwipeResultDirection direction, double percentage) = 0;
    // The card is being swiped away (before its fly-off animation starts).
    virtual void cardSwiped(DraggableCardView& card, SwipeResultDirection direction) = 0;
    virtual bool cardShouldSwipe(DraggableCardView& card, SwipeResultDirection direction) = 0;
    // A drag ended without a swipe; the card springs back.
    virtual void cardReset(DraggableCardView& card) = 0;
    // The drag percentage (0…1) needed for a swipe.
    virtual std::optional<double> cardSwipeThresholdMargin(DraggableCardView& card) = 0;
    virtual std::vector<SwipeResultDirection> cardAllowedDirections(DraggableCardView& card) = 0;
    virtual bool cardShouldDrag(DraggableCardView& card) = 0;
    virtual DragSpeed cardDragSpeed(DraggableCardView& card) = 0;
};

// The one card of the swipe stack: wraps a content view, follows the finger with a translation,
// rotation and shrink, and at the end of a drag either flies off (then removes itself from its
// superview) or springs back. Everything it decides on comes from its delegate, the stack.
// Owned by the stack's view tree; main thread.
class DraggableCardView : public platform::kit::View {
public:
    // The swipe animations' length, shared by every card: set by the delegate's drag speed.
    static double swipeDuration();
    static void setSwipeDuration(double seconds);

    DraggableCardView();
    explicit DraggableCardView(const platform::kit::Rect& frame);
    ~DraggableCardView() override;
    const char* className() const override { return "DraggableCardView"; }

    double rotationMax = 1.0;
    double rotationAngle = 0.3141592653589793;
    double scaleMin = 0.8;

    DraggableCardDelegate* delegate() const { return m_delegate.get(); }
    // A present delegate sets the swipe duration from its drag speed.
    void setDelegate(DraggableCardDelegate* delegate, platform::WeakPtr<platform::kit::View> owner);
    void clearDelegate();

    bool dragBegin = false;
    platform::kit::View* contentView() const { return m_contentView; }
    // Takes the view in as the card's content (the previous content is removed) and fits the card
    // to it.
    void setContentView(std::unique_ptr<platform::kit::View> view);
    platform::kit::PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }
    double animationDirectionY = 1.0;
    platform::kit::Point dragDistance;
    // The drag percentage (0…1) needed for a swipe; recomputed on every frame change.
    double swipePercentageMargin = 0;

    void setCardFrame(const platform::kit::Rect& frame);
    void layoutContentView();

    // The allowed direction nearest to the drag (normalised by the untransformed size).
    std::optional<SwipeResultDirection> dragDirection() const;
    // 0…1: the drag projected on its direction, normalised by the transformed frame.
    double dragPercentage() const;
    // Where a card swiped that way ends, as a translation.
    platform::kit::Point animationPoint(SwipeResultDirection direction) const;

    // Swipes by code; nothing at all (not even the completion) while the learner holds the card.
    void swipe(SwipeResultDirection direction, std::function<void()> completion);

    // The drag steps, public for the stack's tests.
    void trackPan(platform::kit::PanGestureRecognizer& gesture);

private:
    void setupGesture();
    void updateThreshold();
    std::vector<SwipeResultDirection> allowedDirections() const;
    void completeSwipe(SwipeResultDirection direction);
    void resetPosition();
    void applyDragTransform();

    // The delegate is the stack, which holds this card in its view tree; the weak pointer keeps
    // the card from calling a stack that went first.
    struct DelegateRef {
        DraggableCardDelegate* delegate = nullptr;
        platform::WeakPtr<platform::kit::View> owner;
        DraggableCardDelegate* get() const { return owner ? delegate : nullptr; }
    } m_delegate;
    platform::kit::View* m_contentView = nullptr;
    platform::kit::PanGestureRecognizer* m_pan = nullptr;
};
