/*
 * Defines four kinds of table row: plain button, secondary button, action-sheet button and title
 * with value. Each pairs a cell that lays itself out with a delegate that binds an Item to it, and
 * items compare field by field in isContentTheSame for the diffing adapter. Binding sets texts,
 * visibility, margins and padding on the cell and marks it for layout. Each cell's layoutSubviews
 * and sizeThatFits share the same width rules, so the measured height matches the frames it lays
 * out.
 */
#include "ui/ButtonRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kIconSize = 24;
constexpr double kNoteSpacing = 4;

// Hidden labels take no height, and the width floor of 1 keeps a zero or negative width out of the
// measurement.
double fitHeight(const Label& label, double width)
{
    return label.isHidden() ? 0 : label.sizeThatFits({ std::max(1.0, width), 0 }).height;
}

// Without a name the result is an empty Image, so the icon view shows nothing.
Image namedImage(const std::optional<std::string>& name)
{
    return name ? Image::named(*name, kIconSize) : Image();
}

} // namespace

bool isTabletDevice()
{
    // With no key window the device does not count as a tablet.
    Window* key = Window::keyWindow();
    return key && key->profile().idiom == DeviceIdiom::Pad;
}

// Button row -------------------------------------------------------------------------------------------

ButtonAdapterDelegateCell::ButtonAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::Default;
    // A starting padding only; bindItem sets it again from the item.
    paddingTop = paddingBottom = isTabletDevice() ? 16 : 8;
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setTintColor(ColorScheme::mainAccent());
    iconView->setContentMode(ContentMode::Center);
    iconView->setFrame({ 16, 0, kIconSize, kIconSize });
    buttonTitle = contentView().addSubview(std::make_unique<Label>());
    buttonTitle->setNumberOfLines(0);
    buttonTitle->setFont(Fonts::mediumText());
    subtitleLabel = contentView().addSubview(std::make_unique<Label>());
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setFont(Fonts::mediumSmallText());
    noteLabel = contentView().addSubview(std::make_unique<Label>());
    noteLabel->setNumberOfLines(0);
    noteLabel->setFont(Fonts::mediumSmallText());
    noteLabel->setTextColor(ColorScheme::textLight());
}

bool ButtonAdapterDelegateCell::isNoteBelow(double cellWidth) const
{
    // The note moves under the text when it plus an 8-point gap would take over 40% of the text
    // area. E.g. a 375-point cell with a 16 margin has 343 points, 40% of which is 137.2, so a
    // 150-point note (158 with the gap) goes below.
    return !noteLabel->isHidden() && noteLabel->sizeThatFits({}).width + 8 > (cellWidth - titleMarginLeft - 16) * 0.4;
}

double ButtonAdapterDelegateCell::textWidth(double cellWidth) const
{
    // A note beside the text takes its width plus 8 from the text; e.g. a 375 cell, a 16 margin
    // and an 80-point note leave 375 - 16 - 16 - 88 = 255.
    double noteWidth = noteLabel->isHidden() || isNoteBelow(cellWidth) ? 0 : noteLabel->sizeThatFits({}).width + 8;
    return cellWidth - titleMarginLeft - 16 - noteWidth;
}

void ButtonAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    double width = textWidth(b.width());
    double titleHeight = fitHeight(*buttonTitle, width);
    double subtitleHeight = fitHeight(*subtitleLabel, width);
    const bool noteBelow = isNoteBelow(b.width());
    // The note's height counts only when it sits below, with kNoteSpacing above it.
    const double noteHeight = noteBelow ? fitHeight(*noteLabel, width) + kNoteSpacing : 0;
    // The text block sits in the middle of a row taller than it (the 44-point minimum).
    const double top = std::max(paddingTop, (b.height() - titleHeight - subtitleHeight - noteHeight) / 2);
    buttonTitle->setFrame({ titleMarginLeft, top, width, titleHeight });
    subtitleLabel->setFrame({ titleMarginLeft, top + titleHeight, width, subtitleHeight });
    // The icon keeps its 16-point left edge and is centred vertically in the row.
    iconView->setFrame({ 16, b.midY() - kIconSize / 2, kIconSize, kIconSize });
    if (noteBelow) {
        noteLabel->setFrame({ titleMarginLeft, top + titleHeight + subtitleHeight + kNoteSpacing, width, noteHeight - kNoteSpacing });
    } else if (!noteLabel->isHidden()) {
        Size note = noteLabel->sizeThatFits({});
        noteLabel->setFrame({ b.width() - 16 - note.width, b.midY() - note.height / 2, note.width, note.height });
    }
}

Size ButtonAdapterDelegateCell::sizeThatFits(Size size) const
{
    double width = textWidth(size.width);
    // Uses the same widths as layoutSubviews; e.g. 8 + 20 + 0 + 8 = 36 is raised to the 44-point
    // minimum.
    double height = paddingTop + fitHeight(*buttonTitle, width) + fitHeight(*subtitleLabel, width) + paddingBottom;
    if (isNoteBelow(size.width))
        height += fitHeight(*noteLabel, width) + kNoteSpacing;
    return { size.width, std::max(height, 44.0) };
}

ButtonAdapterDelegate::Item::Item(std::string id, std::string title, ButtonRowOptions options)
    : ListItem(std::move(id))
    , title(std::move(title))
    , subtitle(std::move(options.subtitle))
    , subtitleColor(options.subtitleColor)
    , note(std::move(options.note))
    , disclosureIndicator(options.disclosureIndicator)
    , imageName(std::move(options.imageName))
    , enabled(options.enabled)
    , boldTitle(options.boldTitle)
    , destructive(options.destructive)
    , accessibilityIdentifier(std::move(options.accessibilityIdentifier))
{
}

bool ButtonAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // A different item class or any field that differs makes the rows differ.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && subtitle == o->subtitle && subtitleColor == o->subtitleColor
        && note == o->note && disclosureIndicator == o->disclosureIndicator && imageName == o->imageName
        && enabled == o->enabled && boldTitle == o->boldTitle && destructive == o->destructive
        && accessibilityIdentifier == o->accessibilityIdentifier;
}

void ButtonAdapterDelegate::bindItem(ButtonAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.buttonTitle->setText(item.title);
    if (item.imageName) {
        cell.iconView->setImage(namedImage(item.imageName));
        cell.iconView->setHidden(false);
        // The title starts after the icon's 24-point width and 16 + 8 points of margin: 48.
        cell.titleMarginLeft = cell.iconView->frame().width() + 16 + 8;
    } else {
        cell.iconView->setImage({});
        cell.iconView->setHidden(true);
        cell.titleMarginLeft = 16;
    }
    // A disabled row neither highlights nor takes touches, and its texts are dimmed to half
    // opacity.
    cell.selectionStyle = item.enabled ? CellSelectionStyle::Default : CellSelectionStyle::None;
    cell.setUserInteractionEnabled(item.enabled);
    double alpha = item.enabled ? 1.0 : 0.5;
    cell.buttonTitle->setAlpha(alpha);
    if (item.subtitle) {
        cell.subtitleLabel->setHidden(false);
        cell.subtitleLabel->setAlpha(alpha);
        cell.subtitleLabel->setText(*item.subtitle);
        cell.subtitleLabel->setTextColor(item.subtitleColor.value_or(ColorScheme::textLight()));
    } else {
        cell.subtitleLabel->setHidden(true);
    }
    if (item.note) {
        cell.noteLabel->setHidden(false);
        cell.noteLabel->setText(*item.note);
    } else {
        cell.noteLabel->setHidden(true);
    }
    bool tablet = isTabletDevice();
    // Padding grows with a subtitle: 12 on phones and 24 on tablets with one, 8 and 16 without.
    double padding = item.subtitle ? (tablet ? 24 : 12) : (tablet ? 16 : 8);
    cell.paddingTop = cell.paddingBottom = padding;
    // Outside dialogMode the constructor's colours stay.
    if (dialogMode) {
        cell.selectedBackgroundColor = dialogPressedColor();
        cell.setBackgroundColor(dialogForegroundColor());
    }
    cell.setAccessory(item.disclosureIndicator ? CellAccessory::DisclosureIndicator : CellAccessory::None);
    cell.buttonTitle->setFont(item.boldTitle ? Fonts::heavyText() : Fonts::mediumText());
    cell.buttonTitle->setTextColor(item.destructive ? ColorScheme::mainRed() : ColorScheme::textNormal());
    // Every bind sets the identifier, so a reused cell does not keep its previous row's.
    cell.setAccessibilityIdentifier(item.accessibilityIdentifier.value_or(""));
    cell.setNeedsLayout();
}

// Secondary button row ----------------------------------------------------------------------------------

SecondaryButtonAdapterDelegateCell::SecondaryButtonAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::Default;
    buttonView = contentView().addSubview(std::make_unique<Button>());
    buttonView->setTintColor(ColorScheme::mainAccent());
    buttonView->setFont(Fonts::smallBold());
    // The button shows the words; the row is what acts, so a tap beside the words, Space and Return
    // on the row's one keyboard stop all do what a tap on the words does.
    buttonView->setUserInteractionEnabled(false);
    rightLabel = contentView().addSubview(std::make_unique<Label>());
    rightLabel->setTextColor(ColorScheme::textLight());
    rightLabel->setFont(Fonts::mediumSmallText());
    rightLabel->setHidden(true);
}

void SecondaryButtonAdapterDelegateCell::onButtonClicked()
{
    if (clickCallback) {
        // The callback is copied before it runs, so it stays alive even if running it replaces the
        // cell's clickCallback.
        auto call = clickCallback;
        call();
    }
}

void SecondaryButtonAdapterDelegateCell::touchesEnded(const Touch& t)
{
    // The location is read before the touch goes to the base class; only a touch lifted inside the
    // cell's bounds counts as a click.
    const bool inside = bounds().contains(t.location(this));
    CustomizedTableViewCell::touchesEnded(t);
    if (inside)
        onButtonClicked();
}

void SecondaryButtonAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    Size button = buttonView->sizeThatFits({});
    Size right = rightLabel->sizeThatFits({});
    // The button takes the row's width but for the right label, when that shows.
    const double room = b.width() - 32 - (rightLabel->isHidden() ? 0 : right.width + 8);
    // The button gets its natural width, capped by the room and never negative: a 375 row with a
    // 60-point right label leaves 375 - 32 - 68 = 275.
    buttonView->setFrame({ 16, b.midY() - button.height / 2, std::max(0.0, std::min(button.width, room)), button.height });
    rightLabel->setFrame({ b.width() - 16 - right.width, b.midY() - right.height / 2, right.width, right.height });
}

Size SecondaryButtonAdapterDelegateCell::sizeThatFits(Size size) const
{
    // At least 44 points; otherwise the button's height plus 8 above and below.
    return { size.width, std::max(44.0, buttonView->sizeThatFits({}).height + 16) };
}

SecondaryButtonAdapterDelegate::Item::Item(std::string id, std::string title, std::optional<std::string> rightLabel, bool enabled)
    : ListItem(std::move(id))
    , title(std::move(title))
    , rightLabel(std::move(rightLabel))
    , enabled(enabled)
{
}

bool SecondaryButtonAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && rightLabel == o->rightLabel && enabled == o->enabled;
}

void SecondaryButtonAdapterDelegate::bindItem(SecondaryButtonAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.buttonView->setTitle(item.title);
    cell.buttonView->setEnabled(item.enabled);
    cell.selectionStyle = item.enabled ? CellSelectionStyle::Default : CellSelectionStyle::None;
    cell.setUserInteractionEnabled(item.enabled);
    std::string itemId = item.id;
    // The id is copied into the callback, so the item is not needed after binding; taps go to the
    // listener only when one is set.
    cell.clickCallback = platform::guard(*this, [this, itemId] {
        if (listener)
            listener->onSecondaryButtonTap(itemId);
    });
    // An empty right label counts as none and is hidden.
    if (item.rightLabel && !item.rightLabel->empty()) {
        cell.rightLabel->setText(*item.rightLabel);
        cell.rightLabel->setHidden(false);
    } else {
        cell.rightLabel->setHidden(true);
    }
    cell.setNeedsLayout();
}

// Action-sheet row ---------------------------------------------------------------------------------------

ActionSheetButtonAdapterDelegateCell::ActionSheetButtonAdapterDelegateCell()
{
    selectedBackgroundColor = ColorScheme::mainForeForegroundPressed();
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setFont(Fonts::mediumText());
}

void ActionSheetButtonAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    iconView->setFrame({ 16, b.midY() - kIconSize / 2, kIconSize, kIconSize });
    // The title starts at 56, after the icon and its margins, and its width leaves 16 points on
    // the right (56 + 16 = 72).
    titleView->setFrame({ 16 + kIconSize + 16, 0, b.width() - 72, b.height() });
}

Size ActionSheetButtonAdapterDelegateCell::sizeThatFits(Size size) const
{
    // At least 52 points; otherwise the title's height plus 12 above and below.
    return { size.width, std::max(52.0, titleView->sizeThatFits({}).height + 24) };
}

ActionSheetButtonAdapterDelegate::Item::Item(std::string id, std::string title, Color titleColor, std::string iconName,
    ContentMode iconContentMode, std::optional<Color> iconTint, std::optional<std::string> accessibilityIdentifier,
    std::any payload, bool boldTitle)
    : ListItem(std::move(id))
    , title(std::move(title))
    , titleColor(titleColor)
    , boldTitle(boldTitle)
    , iconName(std::move(iconName))
    , iconContentMode(iconContentMode)
    , iconTint(iconTint)
    , accessibilityIdentifier(std::move(accessibilityIdentifier))
    , payload(std::move(payload))
{
}

bool ActionSheetButtonAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && titleColor == o->titleColor && iconName == o->iconName
        && iconContentMode == o->iconContentMode && iconTint == o->iconTint
        && accessibilityIdentifier == o->accessibilityIdentifier;
}

void ActionSheetButtonAdapterDelegate::bindItem(ActionSheetButtonAdapterDelegateCell& cell, const Item& item, bool)
{
    Image icon = Image::named(item.iconName, kIconSize);
    // A tint applies only to an icon that loaded. It is baked in for the key window's current
    // light or dark look and drawn in its original colours, so the view's own tint does not change
    // it.
    if (item.iconTint && !icon.isNull())
        icon = icon.tinted(*item.iconTint, isKeyWindowDark() ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light)
                   .withRenderingMode(RenderingMode::Original);
    cell.iconView->setImage(icon);
    cell.iconView->setContentMode(item.iconContentMode);
    cell.titleView->setText(item.title);
    cell.titleView->setTextColor(item.titleColor);
    cell.titleView->setFont(Fonts::mediumText());
    cell.setAccessibilityIdentifier(item.accessibilityIdentifier.value_or(""));
}

// Title-and-value row -------------------------------------------------------------------------------------

SelectAdapterDelegateCell::SelectAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setTintColor(ColorScheme::mainAccent());
    iconView->setContentMode(ContentMode::Center);
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setTextColor(ColorScheme::textNormal());
    titleLabel->setFont(Fonts::mediumText());
    valueLabel = contentView().addSubview(std::make_unique<Label>());
    valueLabel->setTextColor(ColorScheme::mainAccent());
    valueLabel->setFont(Fonts::mediumText());
    valueLabel->setTextAlignment(TextAlignment::Right);
}

namespace {

// Whether the title and the value of a select row need two lines at this width.
bool stacksValue(const Label& title, const Label& value, double width, double titleMarginLeft)
{
    // E.g. with a 54 margin in a 375 row, 375 - 16 - 54 = 305 points are available, so a 200-point
    // title and 110-point value (318 with the gap) stack.
    const double available = width - 16 - titleMarginLeft;
    return title.sizeThatFits({}).width + 8 + value.sizeThatFits({}).width > available;
}

} // namespace

void SelectAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    iconView->setFrame({ 16, b.midY() - kIconSize / 2, kIconSize, kIconSize });
    if (stacksValue(*titleLabel, *valueLabel, b.width(), titleMarginLeft)) {
        // Too long for one line: the value goes under the title, so neither is cut.
        const double width = std::max(0.0, b.width() - 16 - titleMarginLeft);
        const double titleHeight = titleLabel->sizeThatFits({}).height;
        const double valueHeight = valueLabel->sizeThatFits({}).height;
        const double top = std::max(0.0, (b.height() - titleHeight - 2 - valueHeight) / 2);
        titleLabel->setFrame({ titleMarginLeft, top, width, titleHeight });
        valueLabel->setTextAlignment(TextAlignment::Left);
        valueLabel->setFrame({ titleMarginLeft, top + titleHeight + 2, width, valueHeight });
        return;
    }
    // The alignment is reset on every pass, since the stacked case switches it to left.
    valueLabel->setTextAlignment(TextAlignment::Right);
    // Side by side both fit: the value takes what the title leaves, however much of the row that is.
    Size value = valueLabel->sizeThatFits({});
    const double titleWidth = titleLabel->sizeThatFits({}).width;
    // The value is capped by what the title leaves: 375 - 16 - 16 - 120 - 8 = 215 with a 120-point
    // title. A 90-point value keeps 90, and the title gets 375 - 16 - 90 - 8 - 16 = 245.
    double valueWidth = std::min(value.width, std::max(0.0, b.width() - 16 - titleMarginLeft - titleWidth - 8));
    valueLabel->setFrame({ b.width() - 16 - valueWidth, 0, valueWidth, b.height() });
    titleLabel->setFrame({ titleMarginLeft, 0, std::max(0.0, b.width() - 16 - valueWidth - 8 - titleMarginLeft), b.height() });
}

Size SelectAdapterDelegateCell::sizeThatFits(Size size) const
{
    const double titleHeight = titleLabel->sizeThatFits({}).height;
    // Stacked rows grow to both labels plus the 2-point gap and 12 points above and below;
    // single-line rows are at least 48.
    if (stacksValue(*titleLabel, *valueLabel, size.width, titleMarginLeft))
        return { size.width, titleHeight + 2 + valueLabel->sizeThatFits({}).height + 24 };
    return { size.width, std::max(48.0, titleHeight + 24) };
}

SelectAdapterDelegate::Item::Item(std::string id, std::string title, std::string subtitle, std::optional<std::string> iconName,
    bool enabled, std::optional<std::string> accessibilityIdentifier)
    : ListItem(std::move(id))
    , title(std::move(title))
    , subtitle(std::move(subtitle))
    , iconName(std::move(iconName))
    , enabled(enabled)
    , accessibilityIdentifier(std::move(accessibilityIdentifier))
{
}

bool SelectAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && subtitle == o->subtitle && iconName == o->iconName
        && enabled == o->enabled && accessibilityIdentifier == o->accessibilityIdentifier;
}

void SelectAdapterDelegate::bindItem(SelectAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    cell.valueLabel->setText(item.subtitle);
    if (item.iconName) {
        cell.iconView->setImage(namedImage(item.iconName));
        cell.iconView->setHidden(false);
        // 54 puts the title to the right of the icon, whose frame ends at 16 + 24 = 40.
        cell.titleMarginLeft = 54;
    } else {
        cell.iconView->setHidden(true);
        cell.titleMarginLeft = 16;
    }
    // Disabled items show disabled labels and take no touches.
    cell.titleLabel->setEnabled(item.enabled);
    cell.valueLabel->setEnabled(item.enabled);
    if (dialogMode) {
        cell.selectedBackgroundColor = dialogPressedColor();
        cell.setBackgroundColor(dialogForegroundColor());
    }
    cell.setUserInteractionEnabled(item.enabled);
    cell.setAccessibilityIdentifier(item.accessibilityIdentifier.value_or(""));
    cell.setNeedsLayout();
}
