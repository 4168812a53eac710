/*
 * Implements the text-only rows: each cell builds its subviews in its constructor, bindItem copies
 * an item's fields onto a reused cell and asks for a new layout, and layoutSubviews and
 * sizeThatFits work out heights from the same label measurements, so the row height the table gets
 * matches the frames the subviews receive. isContentTheSame compares the fields a row shows. The
 * HTML row filters its text through shownText so only http, https and mailto links stay live, and
 * sends both taps and the Return and Space keys to the one shared, replaceable linkOpener. The
 * dialog colour helpers choose by the key window's light or dark style at the moment they are
 * called.
 */
#include "ui/TextRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Text.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/SystemActions.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// Space above and below the text in the text, HTML and icon rows; each sizeThatFits adds it twice.
constexpr double kVerticalPadding = 8;

// The height a label needs at `width` with no height limit. The width is held to at least 1, so a
// cell not yet laid out, or margins wider than the row, never measure at zero or a negative width.
double labelHeight(const Label& label, double width)
{
    return label.sizeThatFits({ std::max(1.0, width), 0 }).height;
}

} // namespace

// True only when there is a key window and it resolves to dark; with no key window the light
// colours are used.
bool isKeyWindowDark()
{
    Window* key = Window::keyWindow();
    return key && key->effectiveUserInterfaceStyle() == UserInterfaceStyle::Dark;
}

// Read when called, so a dialog-style row takes the colour of the style in force when it is bound.
Color dialogForegroundColor()
{
    return isKeyWindowDark() ? ColorScheme::mainForeForeground() : ColorScheme::mainForeground();
}

// The pressed counterpart, chosen by the same dark-or-light test.
Color dialogPressedColor()
{
    return isKeyWindowDark() ? ColorScheme::mainForeForegroundPressed() : ColorScheme::mainForegroundPressed();
}

// Text row --------------------------------------------------------------------------------------------

TextAdapterDelegateCell::TextAdapterDelegateCell()
{
    // Text to read: a tap on it does nothing, so neither a highlight nor a keyboard stop.
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    // Zero lines lets the label wrap to as many lines as its text needs.
    textView = contentView().addSubview(std::make_unique<Label>());
    textView->setNumberOfLines(0);
    textView->setTextColor(ColorScheme::textNormal());
}

void TextAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    double width = b.width() - marginLeft - marginRight;
    // The label's width comes from the row's margins and its height is measured at that width.
    // sizeThatFits subtracts the same margins, so both agree: at 375 pt with 16/16 margins the
    // label is 343 pt wide and sits 8 pt down.
    textView->setFrame({ marginLeft, kVerticalPadding, width, labelHeight(*textView, width) });
}

Size TextAdapterDelegateCell::sizeThatFits(Size size) const
{
    // The label's height plus 8 pt above and below: two 20 pt lines give a 56 pt row.
    return { size.width, labelHeight(*textView, size.width - marginLeft - marginRight) + 2 * kVerticalPadding };
}

TextAdapterDelegate::Item::Item(std::string id, Font font, std::optional<std::string> text,
    std::optional<AttributedText> attributedText, std::optional<Color> textColor, CellBackground background,
    TextAlignment textAlignment, double marginLeft, double marginRight, bool hasBottomDivider)
    : ListItem(std::move(id))
    , text(std::move(text))
    , attributedText(std::move(attributedText))
    , textColor(textColor)
    , background(background)
    , font(std::move(font))
    , textAlignment(textAlignment)
    , marginLeft(marginLeft)
    , marginRight(marginRight)
    , hasBottomDivider(hasBottomDivider)
{
}

bool TextAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // sameItemClass yields null for an item of another class, so a row never matches an item of a
    // different type.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && text == o->text && attributedText == o->attributedText && textColor == o->textColor
        && background == o->background && font == o->font && textAlignment == o->textAlignment
        && marginLeft == o->marginLeft && marginRight == o->marginRight;
}

void TextAdapterDelegate::bindItem(TextAdapterDelegateCell& cell, const Item& item, bool)
{
    // Reset on every bind because a reused cell may have had dividers turned on elsewhere.
    cell.hasDividers = false;
    // Plain text wins when both forms are given; with neither, the label keeps what it already
    // shows.
    if (item.text)
        cell.textView->setText(*item.text);
    else if (item.attributedText)
        cell.textView->setAttributedText(*item.attributedText);
    // Without a colour the label keeps the one it already has, from the constructor or an earlier
    // binding.
    if (item.textColor)
        cell.textView->setTextColor(*item.textColor);
    // Both foreground kinds get rounded corners; clear and custom backgrounds stay square.
    switch (item.background.kind) {
    case CellBackground::Kind::Foreground:
        cell.setBackgroundColor(ColorScheme::mainForeground());
        cell.supportsRoundedCorners = true;
        break;
    case CellBackground::Kind::DialogForeground:
        cell.setBackgroundColor(dialogForegroundColor());
        cell.supportsRoundedCorners = true;
        break;
    case CellBackground::Kind::Clear:
        cell.setBackgroundColor(ColorScheme::clear());
        cell.supportsRoundedCorners = false;
        break;
    case CellBackground::Kind::Custom:
        cell.setBackgroundColor(item.background.color);
        cell.supportsRoundedCorners = false;
        break;
    }
    cell.textView->setFont(item.font);
    cell.textView->setTextAlignment(item.textAlignment);
    cell.marginLeft = item.marginLeft;
    cell.marginRight = item.marginRight;
    // Margins and font change the text's height, so the next layout pass recomputes the frame.
    cell.setNeedsLayout();
}

// Title row -------------------------------------------------------------------------------------------

TitleAdapterDelegateCell::TitleAdapterDelegateCell()
{
    supportsRoundedCorners = false;
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setNumberOfLines(0);
    titleLabel->setFont(Fonts::title());
    titleLabel->setTextColor(ColorScheme::textNormal());
}

void TitleAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    // 16 pt at each side and 12 pt on top; sizeThatFits adds 24 for the top and bottom together.
    double width = contentView().bounds().width() - 32;
    titleLabel->setFrame({ 16, 12, width, labelHeight(*titleLabel, width) });
}

Size TitleAdapterDelegateCell::sizeThatFits(Size size) const
{
    return { size.width, labelHeight(*titleLabel, size.width - 32) + 24 };
}

TitleAdapterDelegate::Item::Item(std::string id, std::string title)
    : ListItem(std::move(id))
    , title(std::move(title))
{
}

bool TitleAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title;
}

void TitleAdapterDelegate::bindItem(TitleAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    // codePointCount counts characters rather than bytes, so accented letters count once. A title
    // of 28 characters takes the bold subtitle font; one of exactly 27 keeps the title font.
    cell.titleLabel->setFont(platform::text::codePointCount(item.title) > kLongTitle ? Fonts::boldSubtitle() : Fonts::title());
    cell.setNeedsLayout();
}

// HTML text row -----------------------------------------------------------------------------------------

TextHtmlAdapterDelegateCell::TextHtmlAdapterDelegateCell()
{
    hasDividers = false;
    textView = contentView().addSubview(std::make_unique<TextView>());
    // No inset, so the text starts right at the padding and the height needs no extra terms.
    textView->textContainerInset = {};
    // Read-only, but its text can still be selected.
    textView->isEditable = false;
    textView->isSelectable = true;
    // Set once per cell: the tap handler does not depend on the bound item.
    TextHtmlAdapterDelegate::routeLinkTaps(*textView);
}

void TextHtmlAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    double width = contentView().bounds().width() - paddingLeft - paddingRight;
    // Measured at the padded width, the same way sizeThatFits measures it.
    double height = textView->sizeThatFits({ std::max(1.0, width), 0 }).height;
    textView->setFrame({ paddingLeft, kVerticalPadding, width, height });
}

bool TextHtmlAdapterDelegateCell::keyCommand(const std::string& key)
{
    // Any other key goes to the base class unchanged.
    if (key != "Return" && key != "Space")
        return CustomizedTableViewCell::keyCommand(key);
    // The links in reading order, each once, with the words that show them.
    std::vector<std::pair<std::string, std::string>> links;
    std::string lastLink;
    // Runs that are only blanks and carry no link are kept back here. If the next run continues
    // the previous run's link, they are joined into that link's words, so a link split over
    // several runs gets one name: "Terms", " ", "of use" with the same link give "Terms of use".
    std::string gap; // blanks after the last link's words, which the same link may go on after
    for (const auto& run : shownText.runs()) {
        const std::string& url = run.attributes.link;
        if (url.empty() && platform::text::trim(run.text).empty()) {
            gap += run.text;
            continue;
        }
        if (!url.empty() && url == lastLink)
            links.back().first += gap + run.text;
        else if (!url.empty() && std::none_of(links.begin(), links.end(), [&](const auto& l) { return l.second == url; }))
            links.push_back({ run.text, url });
        // A run of plain words ends the current link, so a later run with the same address is not
        // joined to it; an address already listed is never added again.
        lastLink = url;
        gap.clear();
    }
    // Text without a live link lets the key go to the base class.
    if (links.empty())
        return CustomizedTableViewCell::keyCommand(key);
    // linkOpener is read again when the link opens, so a replaced opener is used, and an empty one
    // does nothing.
    auto open = [](const std::string& url) {
        if (TextHtmlAdapterDelegate::linkOpener())
            TextHtmlAdapterDelegate::linkOpener()(url);
    };
    // One link opens at once, without a choice.
    if (links.size() == 1) {
        open(links.front().second);
        return true;
    }
    // The sheet needs the top view controller of the cell's window; a cell outside a window passes
    // the key on.
    ViewController* top = window() ? topViewController(*window()) : nullptr;
    if (!top)
        return CustomizedTableViewCell::keyCommand(key);
    // A title-less action sheet with one action per link, named by its trimmed words, and Cancel
    // last.
    auto sheet = std::make_unique<AlertController>(std::string(), std::string(), AlertControllerStyle::ActionSheet);
    for (const auto& [words, url] : links)
        sheet->addAction({ platform::text::trim(words), AlertActionStyle::Default, [open, url] { open(url); } });
    sheet->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
    top->present(std::move(sheet), true);
    return true;
}

Size TextHtmlAdapterDelegateCell::sizeThatFits(Size size) const
{
    double width = size.width - paddingLeft - paddingRight;
    // Same width and padding as layoutSubviews, plus 8 pt above and below.
    return { size.width, textView->sizeThatFits({ std::max(1.0, width), 0 }).height + 2 * kVerticalPadding };
}

TextHtmlAdapterDelegate::Item::Item(std::string id, AttributedText attrStringFromHtml, Color backgroundColor, Font font,
    bool hasPadding, std::optional<Color> textColor)
    : ListItem(std::move(id))
    , attrStringFromHtml(std::move(attrStringFromHtml))
    , hasPadding(hasPadding)
    , textColor(textColor)
    , backgroundColor(backgroundColor)
    , font(std::move(font))
{
}

bool TextHtmlAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && attrStringFromHtml == o->attrStringFromHtml && hasPadding == o->hasPadding
        && textColor == o->textColor && backgroundColor == o->backgroundColor && font == o->font;
}

AttributedText TextHtmlAdapterDelegate::attributedTextFromHtml(const std::string& html, const Font& font)
{
    // Uses the scheme's normal text colour and accent colour.
    return platform::kit::attributedTextFromHtml(html, font, ColorScheme::textNormal(), ColorScheme::mainAccent());
}

bool TextHtmlAdapterDelegate::isOpenableLink(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    // Lower-cased so "HTTPS:" and "MailTo:" pass. The cast to unsigned char keeps tolower defined
    // for bytes above 127.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // A mail address needs at least one character after the colon: "mailto:" alone is refused.
    if (scheme == "mailto")
        return colon + 1 < url.size();
    if (scheme != "http" && scheme != "https")
        return false;
    // A web address needs a host after "//".
    return url.compare(colon + 1, 2, "//") == 0 && colon + 3 < url.size();
}

std::function<void(const std::string&)>& TextHtmlAdapterDelegate::linkOpener()
{
    // A function-local static is built on first use, and the reference returned lets an assignment
    // replace it for every row.
    static std::function<void(const std::string&)> opener = [](const std::string& url) {
        platform::systemActions().openUrl(url);
    };
    return opener;
}

AttributedText TextHtmlAdapterDelegate::shownText(const AttributedText& text, const Font& font, const std::optional<Color>& textColor)
{
    AttributedText shown;
    for (const auto& run : text.runs()) {
        TextAttributes a = run.attributes;
        // A link that is not openable is cleared, so it shows and behaves as plain text.
        if (!a.link.empty() && !isOpenableLink(a.link))
            a.link.clear();
        // Live links always take the accent colour and underline, even when `textColor` is given.
        if (!a.link.empty()) {
            a.color = ColorScheme::mainAccent();
            a.underline = true;
        } else if (textColor) {
            a.color = *textColor;
        }
        // Each run's font is replaced, so the whole row uses one font.
        a.font = font;
        shown.append(run.text, a);
    }
    return shown;
}

void TextHtmlAdapterDelegate::routeLinkTaps(TextView& view)
{
    // Taps on links that are not openable are dropped without any effect.
    view.shouldInteractWithLink = [](TextView&, const std::string& url) {
        if (isOpenableLink(url) && linkOpener())
            linkOpener()(url);
        return false;
    };
}

void TextHtmlAdapterDelegate::bindItem(TextHtmlAdapterDelegateCell& cell, const Item& item, bool)
{
    // The text view gets the same background so it does not show a colour of its own over the
    // cell's.
    cell.setBackgroundColor(item.backgroundColor);
    cell.textView->setBackgroundColor(item.backgroundColor);
    // Links keep only openable addresses, whatever the screen parsed.
    AttributedText shown = shownText(item.attrStringFromHtml, item.font, item.textColor);
    // Padding is 16 pt on both sides or none at all.
    cell.paddingLeft = item.hasPadding ? 16 : 0;
    cell.paddingRight = item.hasPadding ? 16 : 0;
    cell.textView->setFont(item.font);
    if (item.textColor)
        cell.textView->setTextColor(*item.textColor);
    // The cell keeps a copy, taken before the move, so keyCommand reads the same runs the view
    // shows.
    cell.shownText = shown;
    cell.textView->setAttributedText(std::move(shown));
    cell.setNeedsLayout();
}

// Text with icon row -----------------------------------------------------------------------------------

TextWithImageTopAlignedAdapterDelegateCell::TextWithImageTopAlignedAdapterDelegateCell()
{
    hasDividers = false;
    setBackgroundColor(ColorScheme::mainForeground());
    customImageView = contentView().addSubview(std::make_unique<ImageView>());
    customImageView->setTintColor(ColorScheme::mainAccent());
    customImageView->setContentMode(ContentMode::ScaleAspectFit);
    textView = contentView().addSubview(std::make_unique<Label>());
    textView->setNumberOfLines(0);
    textView->setTextColor(ColorScheme::textNormal());
}

void TextWithImageTopAlignedAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    // 24 pt icon, then a 12 pt gap to the text and 16 pt to the right edge; sizeThatFits uses the
    // same numbers.
    constexpr double icon = 24;
    double textX = imageLeftPadding + icon + 12;
    double width = contentView().bounds().width() - textX - 16;
    double height = labelHeight(*textView, width);
    textView->setFrame({ textX, kVerticalPadding, width, height });
    // The icon's middle lines up with the middle of the first text line.
    double firstLine = textView->font().lineHeight();
    // With a 20 pt first line, the icon's top is at 8 + 10 - 12 = 6.
    customImageView->setFrame({ imageLeftPadding, kVerticalPadding + firstLine / 2 - icon / 2, icon, icon });
}

Size TextWithImageTopAlignedAdapterDelegateCell::sizeThatFits(Size size) const
{
    double width = size.width - imageLeftPadding - 24 - 12 - 16;
    // At least the icon's 24 pt, so one short line does not clip it: a 20 pt line still gives a 40
    // pt row.
    return { size.width, std::max(24.0, labelHeight(*textView, width)) + 2 * kVerticalPadding };
}

TextWithImageTopAlignedAdapterDelegate::Item::Item(std::string id, std::string text, Image image, TextStyle textStyle,
    double textAlpha, double imageLeftPadding)
    : ListItem(std::move(id))
    , text(std::move(text))
    , image(std::move(image))
    , textStyle(textStyle)
    , textAlpha(textAlpha)
    , imageLeftPadding(imageLeftPadding)
{
}

bool TextWithImageTopAlignedAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Images are compared by their impl() values, not by their pixels.
    return o && id == o->id && text == o->text && image.impl() == o->image.impl() && textStyle == o->textStyle
        && textAlpha == o->textAlpha && imageLeftPadding == o->imageLeftPadding;
}

void TextWithImageTopAlignedAdapterDelegate::bindItem(TextWithImageTopAlignedAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.textView->setText(item.text);
    cell.textView->setAlpha(item.textAlpha);
    cell.customImageView->setImage(item.image);
    cell.imageLeftPadding = item.imageLeftPadding;
    // The bold style takes the heavy text font; the regular style takes the medium font.
    cell.textView->setFont(item.textStyle == TextStyle::RegularBold ? Fonts::heavyText() : Fonts::mediumText());
    cell.setNeedsLayout();
}

// Attribution row --------------------------------------------------------------------------------------

PoweredByAdapterDelegateCell::PoweredByAdapterDelegateCell()
{
    // The attribution row can be tapped: it highlights with the pressed foreground colour.
    selectionStyle = CellSelectionStyle::Default;
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    textView = contentView().addSubview(std::make_unique<Label>());
    textView->setNumberOfLines(0);
    textView->setFont(Fonts::mediumText());
    textView->setTextColor(ColorScheme::textNormal());
}

void PoweredByAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    double width = contentView().bounds().width() - 32;
    textView->setFrame({ 16, 12, width, labelHeight(*textView, width) });
}

Size PoweredByAdapterDelegateCell::sizeThatFits(Size size) const
{
    return { size.width, labelHeight(*textView, size.width - 32) + 24 };
}

PoweredByAdapterDelegate::Item::Item(std::string id, std::string text, std::any payload)
    : ListItem(std::move(id))
    , text(std::move(text))
    , payload(std::move(payload))
{
}

bool PoweredByAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && text == o->text;
}

void PoweredByAdapterDelegate::bindItem(PoweredByAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.textView->setText(item.text);
    cell.setNeedsLayout();
}

// Title cell -------------------------------------------------------------------------------------------

TitleCell::TitleCell()
    : CustomizedTableViewCell("TitleCell")
{
    setBackgroundColor(ColorScheme::mainForeground());
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setNumberOfLines(0);
    titleView->setFont(Fonts::title());
    titleView->setTextColor(ColorScheme::textNormal());
    subtitleView = contentView().addSubview(std::make_unique<Label>());
    subtitleView->setNumberOfLines(0);
    subtitleView->setFont(Fonts::mediumSmallText());
    subtitleView->setTextColor(ColorScheme::textLight());
    // Hidden until setSubtitle gets a non-empty text.
    subtitleView->setHidden(true);
}

void TitleCell::setSubtitle(const std::optional<std::string>& text)
{
    // An empty string counts the same as no subtitle.
    bool shown = text && !text->empty();
    // Clears the previous text as well, so a reused cell shows no stale subtitle.
    subtitleView->setText(text.value_or(""));
    subtitleView->setHidden(!shown);
    titleBottomMargin = shown ? 8 : 0;
    setNeedsLayout();
}

void TitleCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    double width = contentView().bounds().width() - 32;
    double titleHeight = labelHeight(*titleView, width);
    titleView->setFrame({ 16, 12, width, titleHeight });
    // A hidden subtitle takes no height and, with a zero margin, sits at the title's bottom edge.
    double subtitleHeight = subtitleView->isHidden() ? 0 : labelHeight(*subtitleView, width);
    subtitleView->setFrame({ 16, 12 + titleHeight + titleBottomMargin, width, subtitleHeight });
}

Size TitleCell::sizeThatFits(Size size) const
{
    double width = size.width - 32;
    double subtitleHeight = subtitleView->isHidden() ? 0 : labelHeight(*subtitleView, width);
    // 12 pt above and 12 pt below: a 24 pt title with a 16 pt subtitle gives 24 + 24 + 8 + 16 = 72
    // pt.
    return { size.width, 24 + labelHeight(*titleView, width) + titleBottomMargin + subtitleHeight };
}
