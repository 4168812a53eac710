/*
 * Implements SelectableButton, an outlined view with a centred multi-line title that handles its
 * own touches, and the big-button list row. setUp gives both constructors the same colours,
 * rounded outline and title, and layout and sizing inset the title by textPadding on each side. A
 * touch scales the view down to 0.97 when it begins and back to 1 on release; the listener fires
 * only when a touch ends while the button is still pressed and enabled.
 * BigButtonAdapterDelegateCell lays out a 40 pt icon, a wrapping title and a read-only text view,
 * and BigButtonAdapterDelegate::bindItem fills them from an Item.
 */
#include "ui/SelectableButtons.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Touch.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <functional>

using namespace platform::kit;

// Selectable button ---------------------------------------------------------------------------------------

SelectableButton::SelectableButton()
{
    setUp();
}

SelectableButton::SelectableButton(const Rect& frame)
    : View(frame)
{
    setUp();
}

void SelectableButton::setUp()
{
    // Both backgrounds start out equal, so by default only the title colour and the outline mark a
    // selection.
    selectedBackgroundColor = ColorScheme::mainForeground();
    normalBackgroundColor = ColorScheme::mainForeground();
    normalTextColor = ColorScheme::textNormal();
    selectedTextColor = ColorScheme::mainAccent();
    setCornerRadius(10);
    setClipsToBounds(true);
    m_titleView = addSubview(std::make_unique<Label>());
    m_titleView->setTextAlignment(TextAlignment::Center);
    m_titleView->setFont(Fonts::mediumText());
    m_titleView->setNumberOfLines(0);
    m_titleView->setTextColor(normalTextColor);
    setBackgroundColor(ColorScheme::mainForeground());
    setBorderWidth(1);
    // setUp runs from the constructors while selected is still false, so this sets the divider
    // colour; later changes come through updateColors.
    setBorderColor(selected ? ColorScheme::mainAccent() : ColorScheme::divider());
}

void SelectableButton::layoutSubviews()
{
    Rect b = bounds();
    // Title width is the bounds minus textPadding on each side, floored at 0; a 100 pt wide button
    // with padding 8 gives 84.
    double width = std::max(0.0, b.width() - 2 * textPadding);
    // The title is measured at a width of at least 1 so a zero-width button still asks for a real
    // height, and it is then centred vertically.
    double height = m_titleView->sizeThatFits({ std::max(1.0, width), 0 }).height;
    m_titleView->setFrame({ textPadding, (b.height() - height) / 2, width, height });
}

Size SelectableButton::intrinsicContentSize() const
{
    // Unlike sizeThatFits, this width and height leave out the padding.
    double width = std::max(1.0, bounds().width() - 2 * textPadding);
    return { width, m_titleView->sizeThatFits({ width, 0 }).height };
}

Size SelectableButton::sizeThatFits(Size size) const
{
    // A non-positive proposed width falls back to the current bounds; with width 0, bounds 120 and
    // padding 8, the title is measured at 104 and the result is 120 wide and the title's height
    // plus 16 tall.
    double width = std::max(1.0, (size.width > 0 ? size.width : bounds().width()) - 2 * textPadding);
    return { size.width > 0 ? size.width : bounds().width(), m_titleView->sizeThatFits({ width, 0 }).height + 2 * textPadding };
}

void SelectableButton::updateColors()
{
    AnimationOptions options;
    options.duration = 0.3;
    options.allowUserInteraction = true;
    animate(options, [this] { setBackgroundColor(selected ? selectedBackgroundColor : normalBackgroundColor); });
    // The colour is picked now and captured by value, so the transition applies the look chosen at
    // this call.
    Color text = selected ? selectedTextColor : normalTextColor;
    transitionCrossDissolve(*m_titleView, 0.3, [this, text] { m_titleView->setTextColor(text); });
    setBorderColor(selected ? ColorScheme::mainAccent() : ColorScheme::divider());
}

// Disabled buttons ignore the press, which leaves m_pressed false, so the matching touchesEnded
// fires nothing.
void SelectableButton::touchesBegan(const Touch&)
{
    if (!enabled)
        return;
    m_pressed = true;
    AnimationOptions options;
    options.duration = 0.05;
    options.allowUserInteraction = true;
    animate(options, [this] { applyUniformScale(std::bind_front(&View::setTransform, this), 0.97); });
}

void SelectableButton::release()
{
    // Cleared first so a later touchesEnded or touchesMoved for the same touch finds nothing
    // pressed.
    m_pressed = false;
    AnimationOptions options;
    options.duration = 0.3;
    options.allowUserInteraction = true;
    animate(options, [this] { applyUniformScale(std::bind_front(&View::setTransform, this), 1); });
}

void SelectableButton::touchesMoved(const Touch& t)
{
    // Dragging outside releases the button for good: moving back in does not press it again, and
    // lifting the finger then fires nothing.
    if (m_pressed && !bounds().contains(t.location(this)))
        release();
}

void SelectableButton::touchesEnded(const Touch&)
{
    if (!enabled || !m_pressed)
        return;
    release();
    if (listener) {
        // The listener is copied before the call so it keeps running even if the call reassigns or
        // clears `listener`.
        auto call = listener;
        call();
    }
}

void SelectableButton::touchesCancelled(const Touch&)
{
    if (!enabled)
        return;
    release();
}

std::string SelectableButton::accessibilityText() const
{
    return m_titleView->text();
}

// Big button row ------------------------------------------------------------------------------------------

BigButtonAdapterDelegateCell::BigButtonAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    iconView->setTintColor(ColorScheme::mainAccent());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setFont(Fonts::title());
    titleLabel->setTextColor(ColorScheme::textNormal());
    titleLabel->setNumberOfLines(0); // a long title wraps rather than losing its end
    textView = contentView().addSubview(std::make_unique<TextView>());
    textView->setFont(Fonts::mediumText());
    textView->setBackgroundColor(ColorScheme::clear());
    // Read-only and without inset, so the description starts flush with the title's left edge
    // while links still respond to taps.
    textView->isEditable = false;
    textView->textContainerInset = {};
    TextHtmlAdapterDelegate::routeLinkTaps(*textView);
}

void BigButtonAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    constexpr double icon = 40;
    iconView->setFrame({ 16, 16, icon, icon });
    // The text column starts after the icon and its margins: 16 + 40 + 16 = 72; in a 375 pt
    // content view it is 375 - 72 - 16 = 287 wide.
    double x = 16 + icon + 16;
    double width = std::max(1.0, b.width() - x - 16);
    double titleHeight = titleLabel->sizeThatFits({ width, 0 }).height;
    titleLabel->setFrame({ x, 16, width, titleHeight });
    double textHeight = textView->sizeThatFits({ width, 0 }).height;
    textView->setFrame({ x, 16 + titleHeight + 4, width, textHeight });
}

Size BigButtonAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Mirrors layoutSubviews: 88 pt of margins and icon come off the width, and the height is kept
    // at least 72 (16 + 40 + 16) so the icon always fits.
    double width = std::max(1.0, size.width - 16 - 40 - 16 - 16);
    double height = 16 + titleLabel->sizeThatFits({ width, 0 }).height + 4 + textView->sizeThatFits({ width, 0 }).height + 16;
    return { size.width, std::max(height, 72.0) };
}

BigButtonAdapterDelegate::Item::Item(std::string id, std::string title, Image icon, AttributedText text)
    : ListItem(std::move(id))
    , title(std::move(title))
    , icon(std::move(icon))
    , text(std::move(text))
{
}

bool BigButtonAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Icons are compared by underlying image object, so equal-looking images from different
    // objects count as changed content.
    return o && id == o->id && title == o->title && icon.impl() == o->icon.impl() && text == o->text;
}

void BigButtonAdapterDelegate::bindItem(BigButtonAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    // The description in one font and colour whatever it carried; links in the accent colour,
    // underlined, and only openable addresses keep their link.
    cell.textView->setAttributedText(TextHtmlAdapterDelegate::shownText(item.text, Fonts::mediumSmallText(), ColorScheme::textNormal()));
    cell.iconView->setImage(item.icon);
    // A new title or description can change both text heights, so the cell lays out again.
    cell.setNeedsLayout();
}
