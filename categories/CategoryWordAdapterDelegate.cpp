/*
 * Builds and lays out the row cell for one word, and fills it from a
 * CategoryWordAdapterDelegate::Item. The constructor creates every subview once. bindItem sets
 * their text and colours and installs the speech handler. layoutSubviews and sizeThatFits use the
 * same margin, button and padding constants, so the measured height matches the laid-out stack of
 * status line, word and translation. A tap on the speech button goes through onTtsClickedListener
 * to the delegate's listener, which receives the item the cell last showed.
 */
#include "categories/CategoryWordAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "persistence/Word.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>
#include <memory>

using namespace platform::kit;

namespace {
constexpr double kMargin = 16;
constexpr double kStatusSize = 8;
constexpr double kButtonSize = 40;
constexpr double kPadding = 10;
}

CategoryWordAdapterDelegateCell::CategoryWordAdapterDelegateCell()
    : CustomizedTableViewCell("CategoryWordAdapterDelegate")
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    statusIcon = contentView().addSubview(std::make_unique<View>());
    statusIcon->setCornerRadius(2);
    statusLabel = contentView().addSubview(std::make_unique<Label>());
    statusLabel->setFont(Fonts::mediumSmallText());
    statusLabel->setTextColor(ColorScheme::textLight());
    wordLabel = contentView().addSubview(std::make_unique<Label>());
    wordLabel->setFont(Fonts::heavyText());
    wordLabel->setTextColor(ColorScheme::textNormal());
    wordLabel->setNumberOfLines(1);
    translationLabel = contentView().addSubview(std::make_unique<Label>());
    translationLabel->setFont(Fonts::mediumText());
    translationLabel->setTextColor(ColorScheme::textNormal());
    translationLabel->setNumberOfLines(1);
    ttsButton = contentView().addSubview(std::make_unique<Button>());
    ttsButton->setImage(Image::named("ic_tts", 24));
    ttsButton->setTintColor(ColorScheme::mainAccent());
    ttsButton->setAccessibilityIdentifier("tts_button");
    // The cell owns the button and its handler, so `this` outlives every call.
    ttsButton->onTap([this] {
        // The handler stays empty until bindItem first runs, so a tap on a cell that was never
        // bound does nothing.
        if (onTtsClickedListener)
            onTtsClickedListener();
    });
    checkIcon = contentView().addSubview(std::make_unique<ImageView>());
    checkIcon->setImage(Image::named("ic_check", 24));
    checkIcon->setTintColor(ColorScheme::mainAccent());
    checkIcon->setContentMode(ContentMode::Center);
    checkIcon->setHidden(true);
}

void CategoryWordAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // right is the x of the speech button, one margin plus its 40-point width in from the right
    // edge; for a 375-wide content view, 375 - 16 - 40 = 319.
    const double right = b.width() - kMargin - kButtonSize;
    ttsButton->setFrame({ right, (b.height() - kButtonSize) / 2, kButtonSize, kButtonSize });
    // The check mark takes the button's exact frame, so the two swap in place when selection
    // changes.
    checkIcon->setFrame(ttsButton->frame());
    // Text stops 8 points before the button: 319 - 16 - 8 = 295 in the example, clamped at zero
    // for very narrow cells.
    const double width = std::max(0.0, right - kMargin - 8);
    const double statusHeight = statusLabel->sizeThatFits({ width, 0 }).height;
    // The 8-point status dot is centred vertically on the status label's line height.
    statusIcon->setFrame({ kMargin, kPadding + (statusHeight - kStatusSize) / 2, kStatusSize, kStatusSize });
    // The status text starts after the dot plus a 6-point gap, and its width shrinks by the same
    // 14 points.
    statusLabel->setFrame({ kMargin + kStatusSize + 6, kPadding, std::max(0.0, width - kStatusSize - 6), statusHeight });
    const double wordHeight = wordLabel->sizeThatFits({ width, 0 }).height;
    // The word and translation stack below the status line with 2-point gaps, under the top
    // padding.
    wordLabel->setFrame({ kMargin, kPadding + statusHeight + 2, width, wordHeight });
    const double translationHeight = translationLabel->sizeThatFits({ width, 0 }).height;
    translationLabel->setFrame({ kMargin, kPadding + statusHeight + 2 + wordHeight + 2, width, translationHeight });
}

Size CategoryWordAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Same text width as layoutSubviews: for 375, 375 - 32 - 40 - 8 = 295, which equals right -
    // kMargin - 8 there.
    const double width = std::max(0.0, size.width - 2 * kMargin - kButtonSize - 8);
    const double height = statusLabel->sizeThatFits({ width, 0 }).height + wordLabel->sizeThatFits({ width, 0 }).height
        + translationLabel->sizeThatFits({ width, 0 }).height + 4 + 2 * kPadding;
    // Never shorter than the button plus top and bottom padding, 40 + 20 = 60 points, so the
    // button always fits.
    return { size.width, std::max(height, kButtonSize + 2 * kPadding) };
}

void CategoryWordAdapterDelegateCell::flashBackground()
{
    // Captures the colour at the start, so the row returns to whatever it had rather than a fixed
    // colour.
    const Color original = backgroundColor();
    // The return animation is the completion of the first one, wrapped by platform::guard with the
    // cell; the bool the completion gets is ignored.
    auto guard = platform::guard(*this, [this, original](bool) { animate(0.3, [this, original] { setBackgroundColor(original); }); });
    animate(0.3, [this] { setBackgroundColor(ColorScheme::mainForegroundPressed()); }, guard);
}

CategoryWordAdapterDelegate::Item::Item(std::string id, Fields fields)
    : ListItem(std::move(id))
    , statusColor(fields.statusColor)
    , statusText(std::move(fields.statusText))
    , word(std::move(fields.word))
    , translation(std::move(fields.translation))
    , isSelected(fields.isSelected)
    , payload(std::move(fields.payload))
{
}

const Word* CategoryWordAdapterDelegate::Item::wordPayload() const
{
    // The shared-pointer form is tried first, then a Word held by value; any other payload gives
    // null.
    if (const auto* shared = std::any_cast<std::shared_ptr<const Word>>(&payload))
        return shared->get();
    return std::any_cast<Word>(&payload);
}

bool CategoryWordAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = dynamic_cast<const Item*>(&other);
    // The payload is left out, so items differing only in the Word behind them count as unchanged
    // content.
    return o && id == o->id && statusColor == o->statusColor && statusText == o->statusText && word == o->word
        && translation == o->translation && isSelected == o->isSelected;
}

void CategoryWordAdapterDelegate::bindItem(CategoryWordAdapterDelegateCell& cell, const Item& item, bool /*isUpdate*/)
{
    cell.statusIcon->setBackgroundColor(item.statusColor);
    cell.statusLabel->setText(item.statusText);
    cell.wordLabel->setText(item.word);
    cell.translationLabel->setText(item.translation);
    // A selected word shows only the check mark; otherwise only the speech button.
    cell.ttsButton->setHidden(item.isSelected);
    cell.checkIcon->setHidden(!item.isSelected);
    // The handler compares this id with the cell's lastBoundItem at tap time, so a reused cell
    // reports only the row it currently shows, and passes that item rather than this one.
    const std::string id = item.id;
    cell.onTtsClickedListener = platform::guard(*this, [this, id, &cell] {
        if (listener && cell.lastBoundItem && cell.lastBoundItem->id == id)
            listener->onTtsClicked(*cell.lastBoundItem);
    });
    // The texts changed, so a new layout pass re-measures the labels.
    cell.setNeedsLayout();
}
