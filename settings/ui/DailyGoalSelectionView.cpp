/*
 * Shows the daily-goal choices in a non-scrolling five-column collection view and keeps track of
 * the choice. setValue builds the ten items and picks one. layoutSubviews sizes the cells from the
 * available width and tells the superview when the grid's size changes. bindCell renders each cell
 * and attaches its tap. Taps go through onGoalSelected and typed text through
 * onCustomValueChanged, and both report the resulting goal to the listener.
 */
#include "settings/ui/DailyGoalSelectionView.h"

#include "core/ColorScheme.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <cmath>

using namespace platform::kit;

DailyGoalSelectionView::DailyGoalSelectionView() { setup(); }

// Cancelling the pending focus keeps it from reaching a field that goes away with this view.
DailyGoalSelectionView::~DailyGoalSelectionView() { m_focusTask.cancel(); }

void DailyGoalSelectionView::setup()
{
    FlowLayout layout;
    layout.scrollDirection = ScrollDirection::Vertical;
    layout.sectionInset = {};
    m_collectionView = addSubview(std::make_unique<CollectionView>(layout));
    m_collectionView->setBackgroundColor(ColorScheme::clear());
    m_collectionView->setScrollEnabled(false);
    m_collectionView->registerCell(DailyGoalValueCell::kReuseIdentifier, [] { return std::make_unique<DailyGoalValueCell>(); });
    m_collectionView->setDataSource(this);
}

void DailyGoalSelectionView::setValue(std::optional<int64_t> goal)
{
    // Items compare by value and by hasInput, so the custom cell with no number and the "∞" cell
    // stay apart. Goal 15 chooses index 3, goal 12 chooses the custom cell at index 8 showing 12,
    // and no goal chooses index 9.
    const bool preset = goal && std::find(std::begin(kPresets), std::end(kPresets), *goal) != std::end(kPresets);
    m_values.clear();
    for (int64_t p : kPresets)
        m_values.push_back({ p, false });
    const Item custom { goal && !preset ? goal : std::nullopt, true };
    m_values.push_back(custom);
    m_values.push_back({ std::nullopt, false });

    // No goal chooses the "∞" cell, the one whose tap reports no goal; the custom cell stays closed.
    Item chosen = !goal ? m_values.back() : preset ? Item { goal, false } : custom;
    auto it = std::find(m_values.begin(), m_values.end(), chosen);
    m_selectedValue = chosen;
    m_selectedIndex = it == m_values.end() ? std::nullopt : std::optional<int>(int(it - m_values.begin()));
    m_currentCustomValue = custom.value;
    m_collectionView->reloadData();
}

DailyGoalSelectionView::Metrics DailyGoalSelectionView::metricsFor(double width, double spacing)
{
    Metrics m;
    m.spacing = spacing;
    // Five cells and four gaps come to one point less than width: width 343 and spacing 16 give
    // cells of 55.6, height 127.2 and width 342.
    m.itemSize = (width - 1 - 4 * spacing) / 5;
    m.height = 2 * m.itemSize + spacing;
    m.width = 5 * m.itemSize + 4 * spacing;
    return m;
}

double DailyGoalSelectionView::screenWidth() const
{
    // The view that holds the grid stands for the screen: on a full-width row they are the same,
    // and inside a card the gaps then match the card's own margins.
    if (const View* parent = superview(); parent && parent->bounds().width() > 0)
        return parent->bounds().width();
    if (const Window* w = Window::keyWindow())
        return w->bounds().width();
    return bounds().width();
}

Size DailyGoalSelectionView::sizeThatFits(Size size) const
{
    // Plain grids use a fixed 16-point gap; the others use half the room left beside the grid, so
    // a 343-point grid in a 375-point holder gets 16.
    const double spacing = style == Style::Plain ? 16 : std::max(0.0, (screenWidth() - size.width) / 2);
    const Metrics m = metricsFor(size.width, spacing);
    return { size.width, m.height };
}

void DailyGoalSelectionView::layoutSubviews()
{
    const Rect b = bounds();
    m_collectionView->setFrame({ 0, 0, b.width(), b.height() });
    m_spacing = style == Style::Plain ? 16 : std::max(0.0, (screenWidth() - b.width()) / 2);
    const Metrics m = metricsFor(b.width(), m_spacing);
    m_itemSize = m.itemSize;
    FlowLayout layout = m_collectionView->layout();
    layout.itemSize = { m_itemSize, m_itemSize };
    layout.minimumInteritemSpacing = m_spacing;
    layout.minimumLineSpacing = m_spacing;
    m_collectionView->setLayout(layout);
    if (m.height != m_calculatedHeight || m.width != m_calculatedWidth) {
        m_calculatedHeight = m.height;
        m_calculatedWidth = m.width;
        // The hosting row reads the new size on its next pass.
        if (View* parent = superview())
            parent->setNeedsLayout();
    }
}

int DailyGoalSelectionView::numberOfItems(CollectionView&, int) { return int(m_values.size()); }

CollectionViewCell& DailyGoalSelectionView::cellForItem(CollectionView& collection, IndexPath path)
{
    auto& cell = static_cast<DailyGoalValueCell&>(collection.dequeueReusableCell(DailyGoalValueCell::kReuseIdentifier, path));
    bindCell(cell, path.row);
    return cell;
}

void DailyGoalSelectionView::bindCell(DailyGoalValueCell& cell, int i)
{
    cell.style = style == Style::Plain ? DailyGoalValueCell::Style::Outlined
        : style == Style::InsetGrouped ? DailyGoalValueCell::Style::Plain
                                       : DailyGoalValueCell::Style::PlainDialog;
    const Item& item = m_values[size_t(i)];
    // Choice is matched by item, not by index, so a cell bound at any position shows as selected
    // exactly when it holds the chosen item.
    const bool selected = m_selectedValue && *m_selectedValue == item;
    if (!item.hasInput) {
        // A reused cell that was the custom cell stops reporting typed text, and its field gives
        // up the keyboard before it is hidden.
        cell.listener = nullptr;
        cell.label->setText(item.value ? std::to_string(*item.value) : "∞");
        cell.label->setHidden(false);
        if (!cell.textField->isHidden())
            cell.textField->resignFirstResponder();
        cell.textField->setHidden(true);
        cell.icon->setHidden(true);
    } else {
        cell.listener = this;
        cell.textField->setText(m_currentCustomValue ? std::to_string(*m_currentCustomValue) : "");
        const bool wasHidden = cell.textField->isHidden();
        cell.textField->setHidden(!selected);
        cell.label->setHidden(true);
        cell.icon->setHidden(selected);
        // Only the step from hidden to shown schedules focus, after kFocusDelay seconds, and it
        // cancels any earlier request. A rebind of an already open field leaves the focus as it
        // is.
        if (selected && wasHidden) {
            m_focusTask.cancel();
            TextField* field = cell.textField;
            // Cancelled when the grid goes; the field lives as long as the grid's collection view.
            m_focusTask = platform::RunLoop::main().postAfter(platform::seconds(kFocusDelay), [field] { field->becomeFirstResponder(); });
        } else if (!selected && !wasHidden) {
            cell.textField->resignFirstResponder();
        }
    }
    cell.setCellSelected(selected);
    cell.contentView().setTag(i);
    // The tap is added once per cell and reads the tag when it fires, so a cell reused at another
    // position reports its new index.
    if (cell.contentView().gestureRecognizers().empty()) {
        // The grid owns the collection view and so the cell and its recogniser.
        cell.contentView().addGestureRecognizer(
            std::make_unique<TapGestureRecognizer>([this](GestureRecognizer& g) { onGoalSelected(g.view()->tag()); }));
    }
}

std::optional<int64_t> DailyGoalSelectionView::reportedGoal() const
{
    if (!m_selectedValue)
        return std::nullopt;
    // The custom cell reports its typed number, or none when the field is empty or not a goal; the
    // other cells report their value, or none for "∞".
    return m_selectedValue->hasInput ? m_currentCustomValue : m_selectedValue->value;
}

void DailyGoalSelectionView::onGoalSelected(int index)
{
    // Out-of-range indexes and a tap on the current choice change nothing and report nothing.
    if (index < 0 || size_t(index) >= m_values.size() || m_selectedIndex == index)
        return;
    m_selectedValue = m_values[size_t(index)];
    m_selectedIndex = index;
    // Rebinding every cell where it stands reaches the new and the old choice alike. A reload
    // would hand the cells out again in another order, and the keyboard focus, which stays with
    // its cell, would then sit on another goal.
    for (int i = 0; i < int(m_values.size()); ++i)
        if (auto* cell = dynamic_cast<DailyGoalValueCell*>(m_collectionView->cellForItem({ 0, i })))
            bindCell(*cell, i);
    if (listener)
        listener->onGoalValueSelected(reportedGoal());
}

void DailyGoalSelectionView::onCustomValueChanged(std::optional<int64_t> value)
{
    // The cell calls this only while it is selected, so the typed number is the goal reported.
    m_currentCustomValue = value;
    if (listener)
        listener->onGoalValueSelected(reportedGoal());
}
