/*
 * Binds word rows to reused cells and sizes them: `bindItem` copies an item's optional caption,
 * attributed word and translation into the cell's three labels and sets the caption's top padding,
 * then asks for layout. `layoutSubviews` places the labels in one vertical stack, and
 * `sizeThatFits` adds up the same heights plus a bottom margin, so the row height matches the
 * frames. Content comparison covers every field except the payload.
 */
#include "words/WordAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {
// Inset on both sides, so labels get the content width minus 32, floored at 1.
constexpr double kMarginH = 16;
// Used in place of the caption when there is none, and below the translation.
constexpr double kMarginV = 10;
constexpr double kLineGap = 2;
} // namespace

WordAdapterDelegate::Item::Item(std::string id, std::optional<std::string> title, AttributedText word, std::string translation,
    std::any payload)
    : ListItem(std::move(id))
    , title(std::move(title))
    , word(std::move(word))
    , translation(std::move(translation))
    , payload(std::move(payload))
{
}

bool WordAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // A null result means `other` is not this item class, so the comparison is false.
    auto* o = sameItemClass<Item>(other);
    return o && o->id == id && o->word == word && o->translation == translation && o->title == title;
}

void WordAdapterDelegate::bindItem(WordAdapterDelegateCell& cell, const Item& item, bool)
{
    if (item.title) {
        cell.titleLabel->setText(*item.title);
        cell.titleLabel->setHidden(false);
        cell.titleLabelTopPadding = kTitleTopPadding;
    } else {
        // The text is cleared so a reused cell keeps no old caption; layout and sizing look only
        // at `isHidden`.
        cell.titleLabel->setText({});
        cell.titleLabel->setHidden(true);
        cell.titleLabelTopPadding = 0;
    }
    cell.wordLabel->setAttributedText(item.word);
    cell.translationLabel->setText(item.translation);
    // Label heights change with the new texts, so the frames must be computed again.
    cell.setNeedsLayout();
}

WordAdapterDelegateCell::WordAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    auto makeLabel = [this](Font font, Color color, const char* accessibilityId) {
        auto label = std::make_unique<Label>();
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        label->setAccessibilityIdentifier(accessibilityId);
        return contentView().addSubview(std::move(label));
    };
    titleLabel = makeLabel(Fonts::mediumSmallText(), ColorScheme::textLight(), "word_row_title");
    wordLabel = makeLabel(Fonts::heavyText(), ColorScheme::textNormal(), "word_row_word");
    translationLabel = makeLabel(Fonts::mediumText(), ColorScheme::textNormal(), "word_row_translation");
}

void WordAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    // E.g. a 300 pt content width gives labels 268 pt; a width under 32 still gives 1.
    const double width = std::max(1.0, contentView().bounds().width() - 2 * kMarginH);
    double y = titleLabelTopPadding;
    if (!titleLabel->isHidden()) {
        const double h = titleLabel->sizeThatFits({ width, 0 }).height;
        titleLabel->setFrame({ kMarginH, y, width, h });
        y += h + kLineGap;
    } else {
        y += kMarginV;
    }
    const double wordHeight = wordLabel->sizeThatFits({ width, 0 }).height;
    wordLabel->setFrame({ kMarginH, y, width, wordHeight });
    y += wordHeight + kLineGap;
    // No gap follows the translation frame; the bottom margin exists only in `sizeThatFits`'s
    // height.
    translationLabel->setFrame({ kMarginH, y, width, translationLabel->sizeThatFits({ width, 0 }).height });
}

Size WordAdapterDelegateCell::sizeThatFits(Size size) const
{
    const double width = std::max(1.0, size.width - 2 * kMarginH);
    double height = titleLabelTopPadding;
    // E.g. no caption, word 20 pt, translation 18 pt: 0 + 10 + 22 + 28 = 60.
    height += titleLabel->isHidden() ? kMarginV : titleLabel->sizeThatFits({ width, 0 }).height + kLineGap;
    height += wordLabel->sizeThatFits({ width, 0 }).height + kLineGap;
    height += translationLabel->sizeThatFits({ width, 0 }).height + kMarginV;
    // Rows never get shorter than 44 pt.
    return { size.width, std::max(44.0, height) };
}
