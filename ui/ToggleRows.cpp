/*
 * Builds two on/off list rows: one with a title, a switch and an optional help button, and one
 * with a title and a check box that is tapped through a separate transparent area. Each delegate's
 * bindItem copies the item into a shared pointer and gives the cell closures that pass the user's
 * action, together with that copy, to the delegate's listener. The check-box cell reports the
 * opposite of its shown state rather than changing it, so its box only moves when a new item is
 * bound. Each cell's sizeThatFits repeats the margins its layoutSubviews uses, so a measured
 * height fits the title width the cell will lay out.
 */
#include "ui/ToggleRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Button.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "platform/kit/Switch.h"

#include <algorithm>

using namespace platform::kit;

// Switch row --------------------------------------------------------------------------------------------

SwitchAdapterDelegateCell::SwitchAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setNumberOfLines(0);
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    switchView = contentView().addSubview(std::make_unique<Switch>());
    switchView->onTintColor = ColorScheme::mainAccent();
    // The cell owns its controls, so their handlers may hold the cell.
    switchView->addHandler(ControlEvent::ValueChanged, [this](Control&) { switchValueChanged(); });
    infoButton = contentView().addSubview(std::make_unique<Button>());
    infoButton->setImage(Image::named("ic_help", 22));
    infoButton->setTintColor(ColorScheme::textLight());
    infoButton->onTap([this] { infoButtonClicked(); });
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
}

void SwitchAdapterDelegateCell::switchValueChanged()
{
    // The listener is copied before the call so that a listener which rebinds this cell, replacing
    // onToggleListener, does not destroy the closure while it is still running.
    if (onToggleListener) {
        auto call = onToggleListener;
        call(switchView->isOn());
    }
}

void SwitchAdapterDelegateCell::infoButtonClicked()
{
    // The copy keeps the closure alive if calling it rebinds the cell and replaces
    // onInfoClickListener.
    if (onInfoClickListener) {
        auto call = onInfoClickListener;
        call();
    }
}

void SwitchAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // The switch is placed 16 pt from the right edge and centred vertically. With a 375 pt wide
    // content view and a 51 pt switch, switchX = 308, the help button spans 268–304, and a title
    // margin of 50 leaves the title 308 − 50 − 16 = 242 pt.
    Size sw = switchView->sizeThatFits({});
    double switchX = b.width() - 16 - sw.width;
    switchView->setFrame({ switchX, b.midY() - sw.height / 2, sw.width, sw.height });
    infoButton->setFrame({ switchX - 40, b.midY() - 18, 36, 36 });
    // Clamped at zero so a very narrow cell gives the label an empty frame rather than a negative
    // width.
    double width = std::max(0.0, switchX - titleMarginRight - 16);
    titleLabel->setFrame({ 16, 0, width, b.height() });
}

Size SwitchAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Assumes a 51 pt switch, matching the layout above, and needs a row at least 52 pt tall, with
    // 12 pt of padding above and below a wrapped title. The width is kept at least 1 so the label
    // is never measured at zero or a negative width.
    double width = std::max(1.0, size.width - 16 - 51 - 16 - titleMarginRight);
    return { size.width, std::max(52.0, titleLabel->sizeThatFits({ width, 0 }).height + 24) };
}

SwitchAdapterDelegate::Item::Item(std::string id, std::string title, bool selected, std::optional<std::string> accessibilityIdentifier,
    bool hasInfoButton, bool hasBottomDivider, std::any payload)
    : ListItem(std::move(id))
    , title(std::move(title))
    , selected(selected)
    , accessibilityIdentifier(std::move(accessibilityIdentifier))
    , hasInfoButton(hasInfoButton)
    , hasBottomDivider(hasBottomDivider)
    , payload(std::move(payload))
{
}

bool SwitchAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // payload and hasBottomDivider are left out of the comparison, so changing only those does not
    // count as a content change.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && selected == o->selected && hasInfoButton == o->hasInfoButton
        && accessibilityIdentifier == o->accessibilityIdentifier;
}

void SwitchAdapterDelegate::bindItem(SwitchAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    // The title margin is 50 with a help button (its 36 pt plus spacing) and 10 without. It
    // depends on the item, so it is set on every bind.
    cell.hasDividers = true;
    cell.infoButton->setHidden(!item.hasInfoButton);
    cell.titleMarginRight = item.hasInfoButton ? 50 : 10;
    cell.titleLabel->setText(item.title);
    // The switch animates only when an existing row is updated, so a freshly shown cell appears
    // already in place.
    cell.switchView->setOn(item.selected, { .animated = isUpdate });
    cell.setAccessibilityIdentifier(item.accessibilityIdentifier.value_or(""));
    // The closures hold their own copy of the item, so they report the item as it was bound even
    // after the list's data changes.
    auto bound = std::make_shared<const Item>(item);
    cell.onToggleListener = platform::guard(*this, [this, bound](bool isOn) {
        if (listener)
            listener->onSwitchToggled(*bound, isOn);
    });
    cell.onInfoClickListener = platform::guard(*this, [this, bound] {
        if (listener)
            listener->onInfoButtonClicked(*bound);
    });
    // Only dialog mode recolours the cell; otherwise the colours set in the constructor stay.
    if (dialogMode) {
        cell.setBackgroundColor(dialogForegroundColor());
        cell.selectedBackgroundColor = dialogPressedColor();
    }
    // A relayout is needed because the help button's visibility and the title margin can change
    // between binds.
    cell.setNeedsLayout();
}

// Checkbox row ------------------------------------------------------------------------------------------

CheckBoxAdapterDelegateCell::CheckBoxAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setNumberOfLines(0);
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    // The box itself takes no touches: a tap on its area asks the owner, who binds the new state.
    checkBox = contentView().addSubview(std::make_unique<CheckBox>());
    // Disabling touches on the box sends every tap through the clickable area's recogniser.
    checkBox->setUserInteractionEnabled(false);
    checkBox->setTintColor(ColorScheme::mainAccent());
    checkBox->setState(CheckState::Off, false);
    checkBoxClickableArea = contentView().addSubview(std::make_unique<View>());
    // The cell owns the area and its recogniser, so the action may hold the cell.
    checkBoxClickableArea->addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer& g) {
        // Acting only on the Ended state makes one tap produce a single report rather than one per
        // recogniser state change.
        if (g.state() == GestureState::Ended)
            checkBoxClicked();
    }));
}

void CheckBoxAdapterDelegateCell::checkBoxClicked()
{
    if (!onToggleListener)
        return;
    auto call = onToggleListener;
    // Reports the wished state: true when the box shows Off, false for any other state. The box
    // itself keeps its state until a bind sets it.
    call(checkBox->state() == CheckState::Off);
}

void CheckBoxAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    constexpr double box = 24;
    // The 24 pt box sits 16 pt from the right edge. The tap area starts 12 pt to its left and is
    // 52 pt wide, so it reaches the right edge and spans the full height. The title gets width −
    // 84.
    checkBox->setFrame({ b.width() - 16 - box, b.midY() - box / 2, box, box });
    checkBoxClickableArea->setFrame({ b.width() - 16 - box - 12, 0, box + 28, b.height() });
    titleLabel->setFrame({ 16, 0, std::max(0.0, b.width() - 16 - box - 28 - 16), b.height() });
}

Size CheckBoxAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Subtracts the same 84 pt (16 + 24 + 28 + 16) that layoutSubviews takes from the title, so
    // the measured height matches the laid-out label.
    double width = std::max(1.0, size.width - 16 - 24 - 28 - 16);
    return { size.width, std::max(52.0, titleLabel->sizeThatFits({ width, 0 }).height + 24) };
}

CheckBoxAdapterDelegate::Item::Item(std::string id, std::string title, bool checked, std::any payload)
    : ListItem(std::move(id))
    , title(std::move(title))
    , checked(checked)
    , payload(std::move(payload))
{
}

bool CheckBoxAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // payload is not compared, so an item differing only in payload counts as unchanged.
    return o && id == o->id && title == o->title && checked == o->checked;
}

void CheckBoxAdapterDelegate::bindItem(CheckBoxAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    cell.titleLabel->setText(item.title);
    // Animates only for an update of a row already on screen.
    cell.checkBox->setState(item.checked ? CheckState::On : CheckState::Off, isUpdate);
    // The closure keeps its own copy, so the listener receives the item this cell was bound with.
    auto bound = std::make_shared<const Item>(item);
    cell.onToggleListener = platform::guard(*this, [this, bound](bool checked) {
        if (listener)
            listener->onCheckBoxChanged(*bound, checked);
    });
    cell.setNeedsLayout();
}
