/*
 * Draws a rounded button with a centred icon and runs its press feedback. A touch that starts
 * while enabled darkens and shrinks the button, and lifting it on the button springs it back and
 * calls listener. touchListener hears the start and end of each press, so an enclosing view can
 * pause its own touch handling.
 */
#include "study/CardBigButton.h"

#include "core/ColorScheme.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Touch.h"

using namespace platform::kit;

CardBigButton::CardBigButton(const Rect& frame)
    : View(frame)
{
    setCornerRadius(12);
    m_imageView = addSubview(std::make_unique<ImageView>());
    m_imageView->setContentMode(ContentMode::Center);
    applyColors();
}

void CardBigButton::applyColors()
{
    // Theme colours resolve against the window's style when drawn.
    setBackgroundColor(pressed ? ColorScheme::mainForegroundInnerPressed() : ColorScheme::mainForegroundInner());
    m_imageView->setTintColor(ColorScheme::textLight());
}

void CardBigButton::layoutSubviews()
{
    View::layoutSubviews();
    m_imageView->setFrame({ bounds().width() / 2 - iconSize / 2, bounds().height() / 2 - iconSize / 2, iconSize, iconSize });
    // During a press animation the colours are left alone, so a layout pass does not snap the
    // animated colour.
    if (!isAnimating())
        applyColors();
}

void CardBigButton::animatePress(double duration, bool down)
{
    AnimationOptions options;
    options.duration = duration;
    options.allowUserInteraction = true;
    // The block is guarded by the view's weak pointer, so it does nothing once the button is gone.
    animate(options, platform::guard(weakPtr(), [this, down] {
        setBackgroundColor(down ? ColorScheme::mainForegroundInnerPressed() : ColorScheme::mainForegroundInner());
        setTransform(Transform::scale(down ? 0.97 : 1.0));
    }));
}

void CardBigButton::touchesBegan(const Touch& t)
{
    if (enabled) {
        if (touchListener)
            touchListener->cardButtonTouchStarted();
        pressed = true;
        animatePress(0.05, true);
    }
    View::touchesBegan(t);
}

void CardBigButton::touchesEnded(const Touch& t)
{
    bool released = false;
    if (enabled && pressed) {
        if (touchListener)
            touchListener->cardButtonTouchFinished();
        pressed = false;
        animatePress(0.3, false);
        released = true;
    }
    View::touchesEnded(t);
    // listener runs after the base handling and only when the press was still on, so dragging off
    // and lifting never fires it.
    if (released && listener)
        listener();
}

void CardBigButton::touchesCancelled(const Touch& t)
{
    if (enabled && pressed && touchListener)
        touchListener->cardButtonTouchFinished();
    View::touchesCancelled(t);
    if (enabled) {
        pressed = false;
        animatePress(0.3, false);
    }
}

void CardBigButton::touchesMoved(const Touch& t)
{
    View::touchesMoved(t);
    // Leaving the bounds ends the press without firing listener; moving back in does not restart
    // it.
    if (!pointInside(t.location(this))) {
        pressed = false;
        animatePress(0.3, false);
        if (touchListener)
            touchListener->cardButtonTouchFinished();
    }
}
