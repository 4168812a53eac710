/*
 * A pressable square with a centred icon. Each touch callback goes through setPressed, which
 * animates the background and scale and reports to onPressChanged. On release, the listener runs
 * only if the press was still on and the touch ended inside the button.
 */
#include "words/ShowTranslationButton.h"

#include "core/ColorScheme.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Touch.h"

using namespace platform::kit;

ShowTranslationButton::ShowTranslationButton()
{
    m_imageView = addSubview(std::make_unique<ImageView>());
    m_imageView->setContentMode(ContentMode::Center);
    m_imageView->setUserInteractionEnabled(false);
    setAccessibilityIdentifier("show_translation_button");
    applyColors();
}

void ShowTranslationButton::applyColors()
{
    // The background depends on the press state and is set again when the interface style changes.
    setBackgroundColor(m_pressed ? ColorScheme::mainForegroundInnerPressed() : ColorScheme::mainForegroundInner());
    m_imageView->setTintColor(ColorScheme::textLight());
}

void ShowTranslationButton::layoutSubviews()
{
    View::layoutSubviews();
    // The 24-point icon is centred; in a 44 by 44 button it sits at 10, 10.
    m_imageView->setFrame({ bounds().width() / 2 - kIconSize / 2, bounds().height() / 2 - kIconSize / 2, kIconSize, kIconSize });
}

void ShowTranslationButton::setPressed(bool pressed)
{
    // A repeated state sends no second notification and starts no animation.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    if (onPressChanged)
        onPressChanged(pressed);
    AnimationOptions options;
    // The press shows in 0.05 s and releases over 0.3 s.
    options.duration = pressed ? 0.05 : 0.3;
    options.allowUserInteraction = true;
    animate(options, platform::guard(weakPtr(), [this, pressed] {
        setBackgroundColor(pressed ? ColorScheme::mainForegroundInnerPressed() : ColorScheme::mainForegroundInner());
        setTransform(Transform::scale(pressed ? 0.97 : 1.0));
    }));
}

void ShowTranslationButton::touchesBegan(const Touch& t)
{
    // The press stays with the button: the row under it must not take the tap as its own.
    (void)t;
    setPressed(true);
}

void ShowTranslationButton::touchesMoved(const Touch& t)
{
    // Dragging out ends the press; dragging back in does not start it again.
    if (!pointInside(t.location(this)))
        setPressed(false);
}

void ShowTranslationButton::touchesEnded(const Touch& t)
{
    // Read before setPressed(false) clears it.
    const bool released = m_pressed;
    setPressed(false);
    if (released && pointInside(t.location(this)) && listener)
        listener();
}

void ShowTranslationButton::touchesCancelled(const Touch&) { setPressed(false); }
