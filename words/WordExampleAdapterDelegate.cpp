/*
 * Shows and edits one usage example of a word: `bindItem` copies the item's id, texts and
 * placeholders and the delegate's listener into a reused cell. The cell's two text views report
 * each edit, each focus and each tap on the delete button to that listener, tagged with the id of
 * the item last bound. `layoutSubviews` stacks text, divider and translation to the left of a
 * vertically centred delete button, and `sizeThatFits` returns the matching height with an 88 pt
 * floor. The button's reading point puts it after the translation in keyboard order.
 */
#include "words/WordExampleAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ReadingOrderPoint.h"
#include "platform/kit/TextView.h"

#include <algorithm>

using namespace platform::kit;

namespace {
constexpr double kMargin = 12;
// The delete button is square and flush with the right edge; the text columns lose this much
// width.
constexpr double kButtonSide = 44;

// Both empty fields show their placeholder in the light text colour and the medium font.
AttributedText placeholderText(const std::string& text)
{
    TextAttributes attributes;
    attributes.color = ColorScheme::textLight();
    attributes.font = Fonts::mediumText();
    return AttributedText(text, attributes);
}

// The "−" beside an example's two fields: Tab reaches it after both, so the translation is typed
// right after the example's text.
class DeleteExampleButton final : public Button, public ReadingOrderPoint {
public:
    // Keyboard order reads the button from this point, which `layoutSubviews` sets at the
    // translation's bottom.
    Point readingPoint() const override { return below; }
    // Under the translation, in the button's coordinates.
    Point below;
};
} // namespace

WordExampleAdapterDelegate::Item::Item(std::string id, std::string text, std::string translation)
    : ListItem(std::move(id))
    , text(std::move(text))
    , translation(std::move(translation))
    , placeholder(localized("edit_word_example_placeholder"))
    , translationPlaceholder(localized("edit_word_example_translation_placeholder"))
{
}

bool WordExampleAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // The placeholders count as content, so items with equal texts but different placeholders
    // compare unequal.
    return o && o->id == id && o->text == text && o->translation == translation && o->placeholder == placeholder
        && o->translationPlaceholder == translationPlaceholder;
}

void WordExampleAdapterDelegate::bindItem(WordExampleAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.id = item.id;
    // A rebind that carries the text already shown leaves the view untouched.
    if (cell.exampleTextView->text() != item.text)
        cell.exampleTextView->setText(item.text);
    if (cell.exampleTranslationView->text() != item.translation)
        cell.exampleTranslationView->setText(item.translation);
    // The listener may be null; every callback in the cell checks it first.
    cell.listener = listener;
    cell.exampleTextView->setAttributedPlaceholder(placeholderText(item.placeholder));
    cell.exampleTranslationView->setAttributedPlaceholder(placeholderText(item.translationPlaceholder));
    cell.setNeedsLayout();
}

WordExampleAdapterDelegateCell::WordExampleAdapterDelegateCell()
{
    // No selection highlight: a tap goes to the text views.
    selectionStyle = CellSelectionStyle::None;
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    auto makeTextView = [this](const char* accessibilityId) {
        auto view = std::make_unique<TextView>();
        view->growsWithText = true;
        view->setTextColor(ColorScheme::textNormal());
        view->setFont(Fonts::mediumText());
        view->setBackgroundColor(ColorScheme::clear());
        view->setAccessibilityIdentifier(accessibilityId);
        // The cell owns its text views, so their callbacks may hold the cell.
        view->onEditingChanged = [this](TextInput&) { textChanged(); };
        // Focus is reported to the listener, and editing is always allowed.
        view->shouldBeginEditing = [this](TextInput&) {
            if (listener)
                listener->onExampleFocused(id);
            return true;
        };
        // A text view that grows or shrinks changes the frames below it, so the cell lays out
        // again.
        view->onHeightChange = [this](TextView&) { setNeedsLayout(); };
        return contentView().addSubview(std::move(view));
    };
    exampleTextView = makeTextView("example_text");
    exampleTranslationView = makeTextView("example_translation");
    divider = contentView().addSubview(std::make_unique<View>());
    divider->setBackgroundColor(ColorScheme::divider());
    // Created as `DeleteExampleButton` so `layoutSubviews` can cast it back and set its reading
    // point.
    deleteButton = contentView().addSubview(std::make_unique<DeleteExampleButton>());
    deleteButton->setImage(Image::named("ic_minus_rounded", 24));
    deleteButton->setTintColor(ColorScheme::mainAccent());
    deleteButton->setAccessibilityIdentifier("example_delete");
    deleteButton->onTap([this] { deleteButtonClicked(); });
}

void WordExampleAdapterDelegateCell::textChanged()
{
    // Both texts are sent on every edit of either field, so the listener always gets the whole
    // example.
    if (listener)
        listener->onExampleChanged(id, exampleTextView->text(), exampleTranslationView->text());
}

void WordExampleAdapterDelegateCell::deleteButtonClicked()
{
    if (listener)
        listener->onExampleDeleted(id);
}

void WordExampleAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // E.g. a 320 pt content width leaves 320 - 12 - 44 = 264 pt for the text views.
    const double width = std::max(1.0, b.width() - kMargin - kButtonSide);
    const double top = exampleTextView->sizeThatFits({ width, 0 }).height;
    const double bottom = exampleTranslationView->sizeThatFits({ width, 0 }).height;
    // The text sits 4 pt from the top; the divider 4 pt under it and the translation 8 pt under
    // it, e.g. text 30 pt high puts the divider at 38 and the translation at 42.
    exampleTextView->setFrame({ kMargin, 4, width, top });
    divider->setFrame({ kMargin, 4 + top + 4, width, dividerHeight });
    exampleTranslationView->setFrame({ kMargin, 4 + top + 8, width, bottom });
    deleteButton->setFrame({ b.width() - kButtonSide, b.midY() - kButtonSide / 2, kButtonSide, kButtonSide });
    // E.g. translation ending at 72 in an 88 pt cell with the button top at 22 gives a reading
    // point of (0, 50).
    static_cast<DeleteExampleButton*>(deleteButton)->below = { 0, exampleTranslationView->frame().maxY() - deleteButton->frame().minY() };
}

Size WordExampleAdapterDelegateCell::sizeThatFits(Size size) const
{
    const double width = std::max(1.0, size.width - kMargin - kButtonSide);
    const double top = exampleTextView->sizeThatFits({ width, 0 }).height;
    const double bottom = exampleTranslationView->sizeThatFits({ width, 0 }).height;
    // Layout uses top + bottom + 12, so 4 pt are left under the translation.
    return { size.width, std::max(88.0, top + bottom + 16) };
}
