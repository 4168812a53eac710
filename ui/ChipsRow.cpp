/*
 * Binds an Item's shared chip list into a ChipsAdapterCell and sends chip taps to the delegate's
 * listener. The cell rebuilds its chip views only when sameChips reports a different list, and
 * flow places them in wrapping lines both for layout and for measuring. The chips vector of views
 * and the items vector of Chip pointers are kept index-aligned, so a tapped view's index in one
 * picks its Chip in the other. A chip marked removeOnClick is dropped from both vectors, faded
 * out, then detached while the remaining chips reflow and the enclosing table remeasures its rows.
 */
#include "ui/ChipsRow.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TableView.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// Padding inside a chip around its content: 4 at the top and bottom, 10 at the sides.
constexpr double kChipPaddingV = 4;
constexpr double kChipPaddingH = 10;

} // namespace

// Icons compare by the identity of their impl(), element by element; two icons that differ only in
// object identity therefore make chips unequal, while payload is never compared.
bool ChipsAdapterDelegate::Chip::operator==(const Chip& other) const
{
    if (title != other.title || removeOnClick != other.removeOnClick || rightIcons.size() != other.rightIcons.size())
        return false;
    for (size_t i = 0; i < rightIcons.size(); ++i) {
        if (rightIcons[i].impl() != other.rightIcons[i].impl())
            return false;
    }
    return true;
}

bool ChipsAdapterDelegate::sameChips(const std::vector<ChipPtr>& a, const std::vector<ChipPtr>& b)
{
    // The four-iterator std::equal returns false on different lengths; equal pointers, including
    // two nulls, match at once, and one null against a non-null never matches.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ChipPtr& x, const ChipPtr& y) {
        return x == y || (x && y && *x == *y);
    });
}

bool ChipsAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Requires the same item class and the same id before comparing the chip lists.
    return o && id == o->id && sameChips(chips, o->chips);
}

void ChipsAdapterDelegate::bindItem(ChipsAdapterCell& cell, const Item& item, bool)
{
    cell.setChips(item.chips);
    // The callback captures its own copy of the item, so it reports the item as it was when bound,
    // even if the list's items change later.
    auto bound = std::make_shared<const Item>(item);
    cell.onItemClickListener = platform::guard(*this, [this, bound](const Chip& chip) {
        if (listener)
            listener->onChipClicked(*bound, chip);
    });
}

// Chip view ----------------------------------------------------------------------------------------------

ChipsAdapterCell::HighlightLabel::HighlightLabel()
{
    setUp();
}

void ChipsAdapterCell::HighlightLabel::setUp()
{
    setContentInsets(EdgeInsets::all(defaultInset));
    dimsWhenHighlighted = false;
    setCornerRadius(8);
    setBorderWidth(2);
    setUserInteractionEnabled(true);
    applyColors();
}

void ChipsAdapterCell::HighlightLabel::applyColors()
{
    setTintColor(ColorScheme::textNormal());
    setTitleColor(ColorScheme::textNormal());
    setBorderColor(ColorScheme::mainAccent());
    setBackgroundColor(ColorScheme::mainForeground());
}

void ChipsAdapterCell::HighlightLabel::setIcons(const std::vector<Image>& images)
{
    // Icons are laid side by side from x = 2, each 24 wide at y = 5; with two icons x ends at 50,
    // and that end becomes the second content inset so the title starts after the icons.
    double x = defaultInset;
    for (const Image& image : images) {
        auto view = std::make_unique<ImageView>(image);
        view->setFrame({ x, 5, iconSize, iconSize });
        addSubview(std::move(view));
        x += iconSize;
    }
    setContentInsets({ defaultInset, x, defaultInset, defaultInset });
}

// The chip only shows the touch: taps reach the cell through its recogniser.
void ChipsAdapterCell::HighlightLabel::touchesBegan(const Touch&)
{
    setBackgroundColor(ColorScheme::mainAccentSelection());
}

void ChipsAdapterCell::HighlightLabel::touchesEnded(const Touch&)
{
    setBackgroundColor(ColorScheme::mainForeground());
}

void ChipsAdapterCell::HighlightLabel::touchesCancelled(const Touch&)
{
    setBackgroundColor(ColorScheme::mainForeground());
}

// Cell -----------------------------------------------------------------------------------------------------

ChipsAdapterCell::ChipsAdapterCell()
{
    // No cell selection highlight; each chip shows its own touch instead.
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
}

void ChipsAdapterCell::setChips(const std::vector<ChipsAdapterDelegate::ChipPtr>& newChips)
{
    // An equal list keeps the existing views, so a rebind with the same chips does not rebuild
    // them.
    if (ChipsAdapterDelegate::sameChips(newChips, items))
        return;
    items = newChips;
    contentView().removeAllSubviews();
    // chips holds raw pointers into the views just removed, so it must be cleared right after.
    chips.clear();
    m_container = contentView().addSubview(std::make_unique<View>());
    for (size_t n = 0; n < items.size(); ++n)
        m_container->addSubview(makeChipView(*items[n], "autocomplete_item_" + std::to_string(n)));
    setNeedsLayout();
}

std::unique_ptr<View> ChipsAdapterCell::makeChipView(const ChipsAdapterDelegate::Chip& chip, const std::string& accessibilityId)
{
    auto view = std::make_unique<HighlightLabel>();
    view->setTitle(chip.title);
    view->setAccessibilityIdentifier(accessibilityId);
    if (!chip.rightIcons.empty())
        view->setIcons(chip.rightIcons);
    // The raw pointer stays valid after the unique_ptr moves, since the view object itself does
    // not move.
    chips.push_back(view.get());
    // The cell owns the chip and its recogniser, so the action may hold the cell.
    view->addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended)
            handleTap(g);
    }));
    return view;
}

void ChipsAdapterCell::handleTap(GestureRecognizer& recognizer)
{
    View* view = recognizer.view();
    auto it = std::find(chips.begin(), chips.end(), view);
    if (it == chips.end())
        diffAdapterProgrammingError("ChipsAdapterCell: a tapped chip is not among the shown chips");
    size_t index = size_t(it - chips.begin());
    // This shared pointer keeps the Chip alive after it is erased from items, so the listener call
    // at the end still has it.
    ChipsAdapterDelegate::ChipPtr chip = items[index];
    if (chip->removeOnClick) {
        // Both vectors lose the same index, keeping them aligned; flow stops placing the view
        // while it is still fading.
        chips.erase(it);
        items.erase(items.begin() + long(index));
        animate(0.3, [view] { view->setAlpha(0); }, platform::guard(*this, [this, view](bool) {
            if (!m_container)
                return;
            // A rebind in between may have replaced the chip views.
            const auto& shown = m_container->subviews();
            if (std::none_of(shown.begin(), shown.end(), [view](const auto& v) { return v.get() == view; }))
                return;
            animate(0.3, [this, view] {
                // Destroyed on the next turn: it may still be the view of the recogniser that tapped.
                auto holder = std::make_shared<std::unique_ptr<View>>(view->removeFromSuperview());
                // Ownership moves into a shared holder whose reset is posted to the main run loop.
                platform::RunLoop::main().post([holder] { holder->reset(); });
                // Reflowing inside the animation block lets the remaining chips move to their new
                // frames.
                flow(contentView().bounds().width(), true);
                // Walks up to the nearest TableView so it remeasures its visible rows and this row
                // can shrink.
                for (View* v = superview(); v; v = v->superview()) {
                    if (auto* table = dynamic_cast<TableView*>(v)) {
                        table->remeasureVisibleRows(true);
                        break;
                    }
                }
            });
        }));
    }
    if (onItemClickListener) {
        // The listener may rebind the cell and replace onItemClickListener; calling a copy keeps
        // the running function alive.
        auto call = onItemClickListener;
        call(*chip);
    }
}

// Example at width 200: right is 188; a chip with content 60 by 16 takes 80 by 24. The first sits
// at 16, x becomes 100; the second fits exactly, since 100 + 8 + 80 is 188, not more. A third
// wraps to y 44, so the height is 44 + 32 + 12 = 88.
double ChipsAdapterCell::flow(double width, bool place) const
{
    if (chips.empty())
        return 0;
    double x = kPadding, y = kPadding, lineHeight = 0;
    double right = width - kPadding;
    for (View* v : chips) {
        // Only views still inside the container take space.
        if (v->superview() != m_container)
            continue;
        Size content = v->sizeThatFits({});
        double natural = content.width + 2 * kChipPaddingH;
        double h = content.height + 2 * kChipPaddingV;
        // A chip that does not fit starts a new line; one wider than a whole line is cut to it.
        if (x + 2 * kMargin + natural > right && x > kPadding) {
            x = kPadding;
            y += lineHeight;
            lineHeight = 0;
        }
        // Width is cut to what is left on the line and never drops below zero.
        double w = std::min(natural, std::max(0.0, right - x - 2 * kMargin));
        if (place)
            v->setFrame({ x + kMargin, y + kMargin, w, h });
        x += w + 2 * kMargin;
        lineHeight = std::max(lineHeight, h + 2 * kMargin);
    }
    return y + lineHeight + kPadding;
}

void ChipsAdapterCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // The container fills the content view, so chip frames are in content coordinates.
    if (m_container)
        m_container->setFrame(b);
    flow(b.width(), true);
}

Size ChipsAdapterCell::sizeThatFits(Size size) const
{
    if (chips.empty())
        return { 0, 0 };
    // Measures with place set to false, so no frame changes while sizing.
    return { size.width, flow(size.width, false) };
}
