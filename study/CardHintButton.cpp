/*
 * A rounded hint button with a multiline centred title that switches between normal and highlight
 * colours. Two states feed the colours: m_highlighted, set by setHighlighted, and pressed, set by
 * touches. updateBackground picks highlight colours while either holds, and records what it shows
 * in backgroundHighlighted so that repeated calls do not animate again. A release is posted 100 ms
 * later, so a short tap still shows the press.
 */
#include "study/CardHintButton.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Touch.h"

#include <chrono>

using namespace platform::kit;

CardHintButton::CardHintButton(const Rect& frame)
    : View(frame)
    , highlightBackgroundColor(ColorScheme::mainRed())
    , normalBackgroundColor(ColorScheme::mainForeground())
    , normalTextColor(ColorScheme::textNormal())
    , highlightedTextColor(ColorScheme::mainWhite())
{
    setup();
}

void CardHintButton::setup()
{
    setCornerRadius(10);
    m_titleView = addSubview(std::make_unique<Label>());
    m_titleView->setTextAlignment(TextAlignment::Center);
    m_titleView->setFont(Fonts::mediumSmallText());
    m_titleView->setNumberOfLines(0);
    m_titleView->setTextColor(normalTextColor);
    setBackgroundColor(ColorScheme::mainForeground());
    setClipsToBounds(true);
}

void CardHintButton::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    const Size fit = m_titleView->sizeThatFits({ width, 0 });
    // The title is sized to the width and centred vertically; a taller title is cut by the
    // clipping set in setup.
    m_titleView->setFrame({ 0, bounds().height() / 2 - fit.height / 2, width, fit.height });
}

void CardHintButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateBackground(false);
}

void CardHintButton::setPressed(bool value)
{
    if (pressed == value)
        return;
    if (value) {
        pressed = true;
        updateBackground(true);
        return;
    }
    releaseLater();
}

void CardHintButton::releaseLater()
{
    // The posted task's handle is kept in m_release; the block is guarded so it does nothing once
    // the button is gone.
    m_release = platform::RunLoop::main().postAfter(std::chrono::milliseconds(100), platform::guard(weakPtr(), [this] {
        pressed = false;
        updateBackground(true);
    }));
}

void CardHintButton::updateBackground(bool quick)
{
    Color background;
    Color text;
    double duration = 0.3;
    // A press always shows highlight colours. On release, a highlighted button keeps them, so
    // nothing animates; an unhighlighted one fades back to normal in 0.3 s.
    if (pressed) {
        if (backgroundHighlighted)
            return;
        backgroundHighlighted = true;
        background = highlightBackgroundColor;
        text = highlightedTextColor;
        // Pressing animates in 0.05 s; setHighlighted passes false and takes 0.3 s.
        duration = quick ? 0.05 : 0.3;
    } else {
        if (m_highlighted == backgroundHighlighted)
            return;
        backgroundHighlighted = m_highlighted;
        if (m_highlighted) {
            background = highlightBackgroundColor;
            text = highlightedTextColor;
            duration = quick ? 0.05 : 0.3;
        } else {
            background = normalBackgroundColor;
            text = normalTextColor;
        }
    }
    AnimationOptions options;
    options.duration = duration;
    options.allowUserInteraction = true;
    animate(options, platform::guard(weakPtr(), [this, background] { setBackgroundColor(background); }));
    transitionCrossDissolve(*m_titleView, duration, platform::guard(weakPtr(), [this, text] { m_titleView->setTextColor(text); }));
}

void CardHintButton::touchesBegan(const Touch& t)
{
    View::touchesBegan(t);
    if (!pressed) {
        pressed = true;
        updateBackground(true);
    }
}

void CardHintButton::touchesEnded(const Touch& t)
{
    View::touchesEnded(t);
    if (pressed && listener) {
        // A listener that returns true leaves the button pressed; false releases it after the
        // delay.
        if (!listener())
            setPressed(false);
    }
}

void CardHintButton::touchesCancelled(const Touch& t)
{
    View::touchesCancelled(t);
    setPressed(false);
}

void CardHintButton::touchesMoved(const Touch& t)
{
    View::touchesMoved(t);
    // Dragging off a pressed button starts the delayed release.
    if (!pointInside(t.location(this)) && pressed)
        releaseLater();
}
