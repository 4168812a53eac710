/*
 * Makes a view into a card the user drags with a pan gesture. While it is dragged, the card
 * follows the finger, tilts and shrinks, and reports its nearest allowed direction and a
 * percentage to its delegate. On release, the card flies off and removes itself if the drag
 * reaches `swipePercentageMargin`, the direction is allowed and the delegate agrees; otherwise it
 * springs back. `swipe` runs the same fly-off without a drag, and it is ignored from the start of
 * a drag until the spring-back finishes. All cards share one swipe duration, which each delegate
 * assignment overwrites.
 */
#include "study/DraggableCardView.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Window.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace platform::kit;

namespace {

// Process-wide, not per card: setting a delegate on any card changes the fly-off speed of every
// card.
double g_swipeDuration = 0.8;

// The main screen's size, read once on first use.
Size screenSize()
{
    // Computed on the first call only; if no key window exists then, the default profile's size is
    // kept for the rest of the process.
    static const Size size = [] {
        if (auto* window = UiUtils::keyWindow())
            return window->profile().screenSize;
        return DeviceProfile::defaultProfile().screenSize;
    }();
    return size;
}

double length(Point p) { return std::hypot(p.x, p.y); }

// Takes the view out of the tree and destroys it on the next run-loop turn, so that an animation
// completion running inside it finishes first.
void removeDeferred(View& view)
{
    // The removed view is kept alive only by the posted task's capture, so it is destroyed when
    // the task goes away after the current turn rather than inside the caller.
    auto removed = std::shared_ptr<View>(view.removeFromSuperview().release());
    platform::RunLoop::main().post([removed] { });
}

} // namespace

double DraggableCardView::swipeDuration() { return g_swipeDuration; }
void DraggableCardView::setSwipeDuration(double seconds) { g_swipeDuration = seconds; }

DraggableCardView::DraggableCardView()
    : DraggableCardView(Rect {})
{
}

DraggableCardView::DraggableCardView(const Rect& frame)
    : View(frame)
{
    setupGesture();
}

DraggableCardView::~DraggableCardView()
{
    // `m_pan` does not own the recogniser; the view that `addGestureRecognizer` gave it to does.
    if (m_pan)
        removeGestureRecognizer(m_pan);
}

void DraggableCardView::setupGesture()
{
    // The recogniser belongs to this card, so its callbacks may use `this`.
    auto pan = std::make_unique<PanGestureRecognizer>([this](GestureRecognizer& g) { trackPan(static_cast<PanGestureRecognizer&>(g)); });
    // Without a delegate, every drag may start.
    pan->shouldBegin = [this](GestureRecognizer&) {
        auto* d = delegate();
        return d ? d->cardShouldDrag(*this) : true;
    };
    m_pan = static_cast<PanGestureRecognizer*>(addGestureRecognizer(std::move(pan)));
    if (auto* d = delegate())
        setSwipeDuration(rawValue(d->cardDragSpeed(*this)));
}

void DraggableCardView::setDelegate(DraggableCardDelegate* delegate, platform::WeakPtr<View> owner)
{
    // Passing no delegate behaves exactly like `clearDelegate`.
    if (!delegate) {
        clearDelegate();
        return;
    }
    m_delegate = { delegate, std::move(owner) };
    // The duration and the threshold are both read again from the new delegate, so they always
    // match the latest one.
    setSwipeDuration(rawValue(delegate->cardDragSpeed(*this)));
    updateThreshold();
}

void DraggableCardView::clearDelegate() { m_delegate = {}; }

void DraggableCardView::setCardFrame(const Rect& frame)
{
    setFrame(frame);
    updateThreshold();
}

void DraggableCardView::updateThreshold()
{
    std::optional<double> margin;
    if (auto* d = delegate())
        margin = d->cardSwipeThresholdMargin(*this);
    // An absent or zero margin becomes 1.0, so the drag must reach the full percentage; for
    // example, a margin of 0.4 lets a drag of 40% swipe.
    swipePercentageMargin = (margin && *margin != 0) ? *margin : 1.0;
}

void DraggableCardView::setContentView(std::unique_ptr<View> view)
{
    // Detaching the old content discards the pointer the superview returned, so the old content is
    // destroyed here.
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = view ? addSubview(std::move(view)) : nullptr;
    layoutContentView();
}

void DraggableCardView::layoutContentView()
{
    if (!m_contentView)
        return;
    // The card first takes the content's frame; only afterwards is the content moved to the card's
    // origin, since swapping the two would size the card to the reset frame.
    setCardFrame(m_contentView->frame());
    // The content fills the card: same size, at its top-left corner.
    m_contentView->setFrame({ 0, 0, bounds().width(), bounds().height() });
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

std::vector<SwipeResultDirection> DraggableCardView::allowedDirections() const
{
    auto* d = delegate();
    auto* self = const_cast<DraggableCardView*>(this);
    // With no delegate, only left and right are allowed.
    return d ? d->cardAllowedDirections(*self) : std::vector { SwipeResultDirection::left, SwipeResultDirection::right };
}

std::optional<SwipeResultDirection> DraggableCardView::dragDirection() const
{
    const Size size = bounds().size;
    // A card without area has no direction rather than a division by zero.
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    // Scales the drag so that half the card is 1. For example, on a 300 by 400 card, a drag of
    // (150, 100) gives (1, 0.5). The nearest allowed direction vector wins; on a tie, the earlier
    // one in the list is kept, and an empty list gives no direction.
    const Point n { 2 * dragDistance.x / size.width, 2 * dragDistance.y / size.height };
    std::optional<SwipeResultDirection> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (auto direction : allowedDirections()) {
        const Point v = vector(direction);
        const double distance = length({ v.x - n.x, v.y - n.y });
        if (distance < bestDistance) {
            bestDistance = distance;
            best = direction;
        }
    }
    return best;
}

double DraggableCardView::dragPercentage() const
{
    const auto direction = dragDirection();
    if (!direction)
        return 0;
    const Rect f = frame();
    // Measured against the frame, unlike `dragDirection`, which uses the bounds.
    if (f.width() <= 0 || f.height() <= 0)
        return 0;
    const Point n { 2 * dragDistance.x / f.width(), 2 * dragDistance.y / f.height() };
    const Point d = vector(*direction);
    // Projects the scaled drag onto the direction: with d = (1, 0) and n = (0.5, 0.2), k = 0.5.
    // The absolute value is capped at 1.
    const double k = (d.x * n.x + d.y * n.y) / (d.x * d.x + d.y * d.y);
    return std::min(std::abs(k), 1.0);
}

Point DraggableCardView::animationPoint(SwipeResultDirection direction) const
{
    const View* container = superview();
    if (!container)
        return {};
    const Size s = container->bounds().size;
    const Size screen = screenSize();
    // The longer screen side is added so the card leaves the container whatever the orientation.
    // For example, with a 375 by 667 container and an 812-long screen, x = 1187 · v.x. Sideways
    // swipes keep y at the container's mid-height.
    const double m = std::max(screen.width, screen.height);
    const Point v = vector(direction);
    const double x = (s.width + m) * v.x;
    const bool sideways = direction == SwipeResultDirection::left || direction == SwipeResultDirection::right;
    const double y = sideways ? s.height * 0.5 : (s.height + m) * v.y;
    return { x, y };
}

void DraggableCardView::applyDragTransform()
{
    const double width = frame().width();
    // The horizontal drag is a fraction of the width, capped at `rotationMax`. The scale falls
    // linearly with it: with scaleMin 0.8 and strength 0.5, the scale is 0.9, and it never goes
    // below scaleMin.
    double strength = width > 0 ? std::min(dragDistance.x / width, rotationMax) : 0;
    const double angle = strength * animationDirectionY * rotationAngle;
    const double scale = std::max(1 - std::abs(strength) * (1 - scaleMin), scaleMin);
    setTransform(Transform::translation(dragDistance.x, dragDistance.y).then(Transform::rotation(angle)).then(Transform::scale(scale)));
}

void DraggableCardView::trackPan(PanGestureRecognizer& gesture)
{
    // The stack is never transformed while a drag may start, so its points are the card's.
    dragDistance = gesture.translation(superview());
    const Point touch = gesture.location(this);
    switch (gesture.state()) {
    case GestureState::Began: {
        const Size size = bounds().size;
        if (size.width > 0 && size.height > 0) {
            // Moves the anchor under the finger so the card pivots there, and shifts the position
            // by the change in anchor offset so it does not jump. For example, on a 300 by 400
            // card, a touch at (60, 100) gives anchor (0.2, 0.25) and a shift of (-90, -100).
            const Point oldAnchor = anchorPoint();
            const Point newAnchor { touch.x / size.width, touch.y / size.height };
            const Point oldOffset { size.width * oldAnchor.x, size.height * oldAnchor.y };
            const Point newOffset { size.width * newAnchor.x, size.height * newAnchor.y };
            setAnchorPoint(newAnchor);
            const Point p = position();
            setPosition({ p.x - oldOffset.x + newOffset.x, p.y - oldOffset.y + newOffset.y });
        }
        // Stops a running spring-back or fly-off, so the drag starts from where the card is.
        removeAllAnimations();
        dragBegin = true;
        // Grabbing the lower half gives -1, which turns the tilt the other way.
        animationDirectionY = touch.y >= frame().height() / 2 ? -1.0 : 1.0;
        // Rasterizes at the window's scale, or at 2 when the card has no window.
        const double scale = window() ? window()->profile().scale : 2;
        setShouldRasterize(true, scale);
        break;
    }
    case GestureState::Changed: {
        applyDragTransform();
        if (auto direction = dragDirection())
            if (auto* d = delegate())
                d->cardDragged(*this, *direction, std::min(std::abs(dragPercentage() * 100), 100.0));
        break;
    }
    case GestureState::Ended: {
        const auto direction = dragDirection();
        bool swipes = false;
        if (direction) {
            auto* d = delegate();
            const bool should = d ? d->cardShouldSwipe(*this, *direction) : true;
            const auto allowed = allowedDirections();
            // `allowedDirections` is read again here, so a delegate that changed its list during
            // the drag is respected.
            swipes = should && dragPercentage() >= swipePercentageMargin
                && std::find(allowed.begin(), allowed.end(), *direction) != allowed.end();
        }
        // Rasterization ends before either animation starts.
        setShouldRasterize(false);
        if (swipes)
            completeSwipe(*direction);
        else
            resetPosition();
        break;
    }
    case GestureState::Cancelled:
    case GestureState::Failed:
        setShouldRasterize(false);
        resetPosition();
        break;
    case GestureState::Possible:
        break;
    }
}

namespace {

// Animates the transform's translation to `to`, keeping its rotation and scale; the model takes
// the end value at once.
void animateTranslation(View& view, Point to, double duration, const char* key, AnimationCompletion completion)
{
    // The animation starts from the on-screen transform, even in mid-animation. The model
    // transform takes the end value at once so the view stays there afterwards, and only the y
    // animation carries the completion, so it runs once.
    const Transform::Parts from = view.presentationTransform().decompose();
    Transform::Parts end = view.transform().decompose();
    end.translateX = to.x;
    end.translateY = to.y;
    view.setTransform(Transform::compose(end));
    auto x = PropertyAnimation::basic(AnimatableProperty::TranslationX, from.translateX, to.x, duration);
    auto y = PropertyAnimation::basic(AnimatableProperty::TranslationY, from.translateY, to.y, duration);
    y.completion = std::move(completion);
    view.addAnimation(std::string(key) + ".x", std::move(x));
    view.addAnimation(std::string(key) + ".y", std::move(y));
}

} // namespace

void DraggableCardView::completeSwipe(SwipeResultDirection direction)
{
    // The delegate hears of the swipe before the fly-off begins.
    if (auto* d = delegate())
        d->cardSwiped(*this, direction);
    // The fly-off removes the card from the tree, which destroys it; nothing touches it afterwards.
    auto self = platform::WeakPtr<View>(weakPtr());
    animateTranslation(*this, animationPoint(direction), swipeDuration(), "swipeTranslationAnimation", [self](bool) {
        if (auto* card = self.get())
            removeDeferred(*card);
    });
}

void DraggableCardView::resetPosition()
{
    if (auto* d = delegate())
        d->cardReset(*this);
    // Springs the translation back from what is on screen, and returns rotation and scale to rest
    // over 0.2 s. The model becomes identity immediately.
    removeAllAnimations();
    const Transform::Parts from = presentationTransform().decompose();
    setTransform(Transform::identity());
    auto self = weakPtr();
    auto springX = PropertyAnimation::spring(AnimatableProperty::TranslationX, from.translateX, 0, 10, 20);
    auto springY = PropertyAnimation::spring(AnimatableProperty::TranslationY, from.translateY, 0, 10, 20);
    // Only this completion clears `dragBegin`, which is what lets `swipe` work again.
    springY.completion = [self](bool) {
        if (auto* view = self.get()) {
            auto* card = static_cast<DraggableCardView*>(view);
            card->setTransform(Transform::identity());
            card->dragBegin = false;
        }
    };
    addAnimation("resetPositionAnimation.x", std::move(springX));
    addAnimation("resetPositionAnimation.y", std::move(springY));
    addAnimation("resetRotationAnimation", PropertyAnimation::basic(AnimatableProperty::Rotation, from.rotation, 0, 0.2));
    auto scaleX = PropertyAnimation::basic(AnimatableProperty::ScaleX, from.scaleX, 1, 0.2);
    auto scaleY = PropertyAnimation::basic(AnimatableProperty::ScaleY, from.scaleY, 1, 0.2);
    addAnimation("resetScaleAnimation.x", std::move(scaleX));
    addAnimation("resetScaleAnimation.y", std::move(scaleY));
}

void DraggableCardView::swipe(SwipeResultDirection direction, std::function<void()> completion)
{
    // Ignored from the start of a drag until its spring-back completes.
    if (dragBegin)
        return;
    if (auto* d = delegate())
        d->cardSwiped(*this, direction);
    const double duration = swipeDuration();
    // Half the direction's swipe angle, less π/4: an angle of π gives π/4.
    const double targetRotation = swipeAngle(direction) * 0.5 - std::numbers::pi / 4;
    const double fromRotation = presentationTransform().decompose().rotation;
    auto self = weakPtr();
    // The caller's completion runs even when the card is already gone.
    animateTranslation(*this, animationPoint(direction), duration, "swipePositionAnimation", [self, completion = std::move(completion)](bool) {
        if (auto* card = self.get())
            removeDeferred(*card);
        if (completion)
            completion();
    });
    // `animateTranslation` has already written the end translation into the model, so decomposing
    // now keeps that translation and replaces only the rotation.
    Transform::Parts end = transform().decompose();
    end.rotation = targetRotation;
    setTransform(Transform::compose(end));
    addAnimation("swipeRotationAnimation", PropertyAnimation::basic(AnimatableProperty::Rotation, fromRotation, targetRotation, duration));
}
