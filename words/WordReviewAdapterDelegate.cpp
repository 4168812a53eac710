/*
 * Binds the word-list rows and lays them out. bindItem copies an Item's word and translation into
 * both the visible labels and their invisible twins, sets the alpha of the eye button and the
 * translation label, colours the status strip and hands the cell the delegate's listener. The cell
 * builds its subviews once, in its constructor. Taps on the eye or the speech button look up the
 * cell's last bound item and pass it to that listener. layoutSubviews and sizeThatFits take the
 * same deductions from the width and read heights from the hidden twins, so the measured height
 * matches the frames that are laid out.
 */
#include "words/WordReviewAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "words/ShowTranslationButton.h"

#include <algorithm>

using namespace platform::kit;

namespace {
constexpr double kMargin = 16;
constexpr double kStripWidth = 4;
constexpr double kStripGap = 12;
constexpr double kButtonSize = 40;
constexpr double kPadding = 10;
constexpr double kLineGap = 2;
} // namespace

WordReviewAdapterDelegate::Item::Item(std::string id, AttributedText word, std::string translation, bool translationHidden, Color statusColor,
    std::any payload)
    : ListItem(std::move(id))
    , word(std::move(word))
    , translation(std::move(translation))
    , translationHidden(translationHidden)
    , statusColor(statusColor)
    , payload(std::move(payload))
{
}

bool WordReviewAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // An item of another class gives null here and counts as changed; payload is left out, so a
    // change to the payload alone does not rebind the row.
    auto* o = sameItemClass<Item>(other);
    return o && o->id == id && o->word == word && o->translation == translation && o->translationHidden == translationHidden
        && o->statusColor == statusColor;
}

void WordReviewAdapterDelegate::bindItem(WordReviewAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    cell.wordLabel->setAttributedText(item.word);
    cell.hiddenWordLabelForLayout->setAttributedText(item.word);
    // While hidden, both translation labels get an empty string, so the translation line takes the
    // one-line floor from the layout instead of the real text's height.
    const std::string shown = item.translationHidden ? std::string() : item.translation;
    cell.translationLabel->setText(shown);
    cell.hiddenTranslationLabelForLayout->setText(shown);

    ShowTranslationButton* button = cell.showTranslationButton;
    // The fade runs only for a row already on screen (isUpdate) whose eye is still showing, that
    // is, a hidden-to-shown change; input is switched off first so a tap during the fade cannot
    // reach the listener again.
    if (!item.translationHidden && button->alpha() > 0 && isUpdate) {
        button->setUserInteractionEnabled(false);
        Label* translation = cell.translationLabel;
        AnimationOptions options;
        options.duration = kRevealDuration;
        // The cell owns both views and outlives the animation it runs on them.
        animate(options, [button, translation] {
            button->setAlpha(0);
            translation->setAlpha(1);
        });
    } else {
        // Every other case is set at once: the eye is visible and tappable exactly while the
        // translation is hidden, and the translation label shows only when it is not.
        button->setUserInteractionEnabled(item.translationHidden);
        button->setAlpha(item.translationHidden ? 1 : 0);
        cell.translationLabel->setAlpha(item.translationHidden ? 0 : 1);
    }
    cell.dividerView->setBackgroundColor(item.statusColor);
    // Cells are reused, so the listener is assigned again on every bind.
    cell.listener = listener;
    // The new text changes the heights measured from the twins, so the frames are computed again.
    cell.setNeedsLayout();
}

WordReviewAdapterDelegateCell::WordReviewAdapterDelegateCell()
    : CustomizedTableViewCell("WordReviewAdapterDelegate")
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();

    auto makeLabel = [this](const char* accessibilityId) {
        auto label = std::make_unique<Label>();
        label->setFont(Fonts::mediumText());
        label->setTextColor(ColorScheme::textNormal());
        label->setNumberOfLines(0);
        label->setAccessibilityIdentifier(accessibilityId);
        return contentView().addSubview(std::move(label));
    };
    hiddenWordLabelForLayout = makeLabel("word_list_hidden_word");
    hiddenTranslationLabelForLayout = makeLabel("word_list_hidden_translation");
    // At alpha 0 the twins stay out of sight but still get frames and can be measured.
    hiddenWordLabelForLayout->setAlpha(0);
    hiddenTranslationLabelForLayout->setAlpha(0);
    wordLabel = makeLabel("word_list_word");
    translationLabel = makeLabel("word_list_translation");

    dividerView = contentView().addSubview(std::make_unique<View>());
    dividerView->setCornerRadius(2);

    showTranslationButton = contentView().addSubview(std::make_unique<ShowTranslationButton>());
    showTranslationButton->setCornerRadius(8);
    showTranslationButton->imageView().setImage(Image::named("ic_eye_filled", ShowTranslationButton::kIconSize));
    // The cell owns the button, so its callbacks may hold the cell. While the eye is pressed the row
    // neither highlights nor takes the tap.
    showTranslationButton->onPressChanged = [this](bool pressed) {
        selectionStyle = pressed ? CellSelectionStyle::None : CellSelectionStyle::Default;
    };
    showTranslationButton->listener = [this] { onShowTranslationClick(); };

    ttsButton = contentView().addSubview(std::make_unique<Button>());
    ttsButton->setImage(Image::named("ic_tts", 24));
    ttsButton->setTintColor(ColorScheme::mainAccent());
    ttsButton->setAccessibilityIdentifier("tts_button");
    ttsButton->onTap([this] { onTtsButtonClick(); });
}

void WordReviewAdapterDelegateCell::onShowTranslationClick()
{
    // With no bound item of this class, or no listener, the tap is ignored.
    auto* item = dynamic_cast<const WordReviewAdapterDelegate::Item*>(lastBoundItem.get());
    if (item && listener)
        listener->onShowTranslationClick(*item);
}

void WordReviewAdapterDelegateCell::onTtsButtonClick()
{
    auto* item = dynamic_cast<const WordReviewAdapterDelegate::Item*>(lastBoundItem.get());
    if (item && listener)
        listener->onSpeakClick(*item);
}

void WordReviewAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // Worked example: textLeft = 16 + 4 + 12 = 32; with a content width of 375, right = 375 - 16 -
    // 40 = 319 and width = 319 - 32 - 8 = 279.
    const double textLeft = kMargin + kStripWidth + kStripGap;
    const double right = b.width() - kMargin - kButtonSize;
    // The floor of 1 keeps the label width positive on very narrow bounds.
    const double width = std::max(1.0, right - textLeft - 8);
    // The strip covers the height minus the top and bottom padding, clamped at 0 for short rows.
    dividerView->setFrame({ kMargin, kPadding, kStripWidth, std::max(0.0, b.height() - 2 * kPadding) });
    ttsButton->setFrame({ right, (b.height() - kButtonSize) / 2, kButtonSize, kButtonSize });

    const double wordHeight = hiddenWordLabelForLayout->sizeThatFits({ width, 0 }).height;
    // An empty translation still keeps one line for the eye button.
    const double translationHeight = std::max(hiddenTranslationLabelForLayout->sizeThatFits({ width, 0 }).height, Fonts::mediumText().lineHeight());
    const Rect wordFrame { textLeft, kPadding, width, wordHeight };
    const Rect translationFrame { textLeft, kPadding + wordHeight + kLineGap, width, translationHeight };
    wordLabel->setFrame(wordFrame);
    hiddenWordLabelForLayout->setFrame(wordFrame);
    translationLabel->setFrame(translationFrame);
    hiddenTranslationLabelForLayout->setFrame(translationFrame);
    // The eye button is at least 28 tall and centred on the translation line; for a 20-point line,
    // its top is at (20 - 28) / 2 = -4, so it extends 4 points above and 4 below.
    const double buttonHeight = std::max(translationHeight, 28.0);
    showTranslationButton->setFrame({ textLeft, translationFrame.minY() + (translationHeight - buttonHeight) / 2, 56, buttonHeight });
}

Size WordReviewAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Same deductions as layoutSubviews: width - 2·16 - 4 - 12 - 40 - 8 = width - 96, the same as
    // right - textLeft - 8 there.
    const double width = std::max(1.0, size.width - 2 * kMargin - kStripWidth - kStripGap - kButtonSize - 8);
    const double translationHeight = std::max(hiddenTranslationLabelForLayout->sizeThatFits({ width, 0 }).height, Fonts::mediumText().lineHeight());
    const double height = hiddenWordLabelForLayout->sizeThatFits({ width, 0 }).height + kLineGap + std::max(translationHeight, 28.0) + 2 * kPadding;
    // Example: word 20 + gap 2 + button 28 + padding 20 = 70; the floor of 40 + 20 = 60 keeps the
    // speech button inside the padding.
    return { size.width, std::max(height, kButtonSize + 2 * kPadding) };
}
