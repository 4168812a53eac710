/*
 * Builds a rounded answer row inside a table cell: a button view inset in the content view,
 * holding a centred two-line title, with press feedback driven by the cell's own touch handlers. A
 * touch that begins darkens the button and shrinks it to 0.97. Leaving the cell or a cancel
 * restores it, and an end while still pressed restores it and calls onClickListener. The pressed
 * flag links the handlers, so only a touch that stayed inside reports a click. The owner colours
 * an answer with showAnswerColor and puts the normal colours back with restoreResultColor once its
 * own animation completes.
 */
#include "study/SelectionCell.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Touch.h"

using namespace platform::kit;

SelectionCell::SelectionCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier)
{
    // The table's own selection highlight is off, because the cell draws its pressed state through
    // the button view.
    selectionStyle = CellSelectionStyle::None;
    m_buttonView = contentView().addSubview(std::make_unique<View>());
    m_titleLabel = m_buttonView->addSubview(std::make_unique<Label>());
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    setBackgroundColor(ColorScheme::clear());
    // Called from the constructor, so by the C++ rule this class's version runs here even when a
    // subclass overrides it.
    setupAppearance();
    m_buttonView->setBackgroundColor(ColorScheme::mainForegroundInner());
    m_titleLabel->setTextColor(ColorScheme::textNormal());
}

void SelectionCell::setupAppearance()
{
    // Clipping is off on the cell and its content view, so nothing the button draws outside their
    // bounds is cut.
    setClipsToBounds(false);
    contentView().setClipsToBounds(false);
    m_buttonView->setCornerRadius(12);
    m_titleLabel->setFont(Fonts::mediumText());
}

void SelectionCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The button is 8 points shorter than the content view and centred in it, leaving 4 points
    // above and below; e.g. a 60-point row gives a 52-point button from y 4 to 56. A content view
    // under 8 points tall clamps the button to zero height.
    const Rect b = contentView().bounds();
    // The transform of the press animation scales about the centre; lay out through bounds and
    // centre so a running press keeps its size.
    m_buttonView->setBounds({ 0, 0, b.width(), std::max(0.0, b.height() - 8) });
    m_buttonView->setCenter({ b.width() / 2, b.height() / 2 });
    // The title lives in the button's coordinates, so it scales with the button during a press
    // without a new layout.
    m_titleLabel->setFrame(m_buttonView->bounds().inset({ 4, 12, 4, 12 }));
}

void SelectionCell::userInterfaceStyleDidChange()
{
    // Colours are read again from ColorScheme after a style change, which also replaces a colour
    // set by showAnswerColor.
    TableViewCell::userInterfaceStyleDidChange();
    m_buttonView->setBackgroundColor(ColorScheme::mainForegroundInner());
    m_titleLabel->setTextColor(ColorScheme::textNormal());
}

void SelectionCell::showAnswerColor(const Color& color)
{
    m_buttonView->setBackgroundColor(color);
    m_titleLabel->setTextColor(ColorScheme::mainWhite());
}

void SelectionCell::restoreResultColor(bool finished, const Color& titleColor, const std::function<void()>& followUp)
{
    // Only a finished animation resets the colours; an interrupted one leaves them as they are,
    // but the follow-up still runs.
    if (finished) {
        lockBackgroundColor = false;
        // Without a normalBackgroundColor, the button falls back to the scheme's inner foreground
        // colour.
        m_buttonView->setBackgroundColor(normalBackgroundColor.value_or(ColorScheme::mainForegroundInner()));
        m_titleLabel->setTextColor(titleColor);
    }
    if (followUp)
        followUp();
}

void SelectionCell::animateButton(double duration, const Color& background, double scale)
{
    AnimationOptions options;
    options.duration = duration;
    // Touches keep reaching the cell while an animation runs, so the end of a tap can arrive
    // during the 0.05 s shrink.
    options.allowUserInteraction = true;
    animate(options, platform::guard(weakPtr(), [this, background, scale] {
        m_buttonView->setBackgroundColor(background);
        m_buttonView->setTransform(Transform::scale(scale));
    }));
}

void SelectionCell::touchesBegan(const Touch& t)
{
    TableViewCell::touchesBegan(t);
    pressed = true;
    // The press shrinks quickly in 0.05 s, while every release path restores in 0.3 s.
    animateButton(0.05, ColorScheme::mainForegroundInnerPressed(), 0.97);
}

void SelectionCell::touchesMoved(const Touch& t)
{
    TableViewCell::touchesMoved(t);
    // Moving outside the cell ends the press: pressed is cleared, so touchesEnded later reports no
    // click.
    if (!pointInside(t.location(this))) {
        pressed = false;
        animateButton(0.3, ColorScheme::mainForegroundInner(), 1.0);
    }
}

void SelectionCell::touchesEnded(const Touch& t)
{
    TableViewCell::touchesEnded(t);
    // A touch that already left the cell ends here with no click and no second restore animation.
    if (!pressed)
        return;
    pressed = false;
    animateButton(0.3, ColorScheme::mainForegroundInner(), 1.0);
    if (onClickListener)
        onClickListener();
}

void SelectionCell::touchesCancelled(const Touch& t)
{
    TableViewCell::touchesCancelled(t);
    // A cancel always restores, even when touchesMoved already did.
    pressed = false;
    animateButton(0.3, ColorScheme::mainForegroundInner(), 1.0);
}
