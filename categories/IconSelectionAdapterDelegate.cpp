/*
 * Shows a categories-list row as a non-scrolling grid of square icon cells and passes the tapped
 * icon to a listener. IconGridMetrics turns a width and an icon count into columns, rows, grid
 * height and item side. The row cell uses those metrics for its item sizes, its grid frame and the
 * height it reports to the table. The adapter delegate binds an Item onto the cell by copying the
 * names, the choice and the listener. The cell never changes its own choice: a tap only calls the
 * listener, and the owner binds a new Item.
 */
#include "categories/IconSelectionAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TableView.h"

#include <cmath>

using namespace platform::kit;

std::optional<IconGridMetrics> IconGridMetrics::forWidth(double width, size_t iconCount)
{
    // floor keeps only whole 50-point columns, so 320 points gives floor(6.4) = 6. A width under
    // 50 gives 0 columns and no metrics, and callers then keep the height they had.
    const int columns = int(std::floor(width / IconSelectionAdapterDelegate::kColumnWidth));
    if (columns <= 0)
        return std::nullopt;
    IconGridMetrics m;
    m.columns = columns;
    // Ceiling division: 20 icons in 6 columns gives (20 + 5) / 6 = 4 rows. No icons gives 0 rows
    // and a height of 0.
    m.rows = int((iconCount + size_t(columns) - 1) / size_t(columns));
    // Each row takes one column pitch of height: 320 / 6 ≈ 53.33 per row, times 4 rows ≈ 213.33.
    m.height = width / columns * m.rows;
    // One point less than the pitch pairs with the 1-point line spacing set in the row cell's
    // layout, so an item plus its gap fills exactly width / columns. For 320 points the side is ≈
    // 52.33.
    m.itemSide = width / columns - 1;
    return m;
}

// ---- IconSelectionCollectionCell ----------------------------------------------------------------

IconSelectionCollectionCell::IconSelectionCollectionCell()
{
    // The content view keeps the image view, and iconView is only a pointer to it.
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::Center);
    setBackgroundColor(ColorScheme::mainForeground());
}

void IconSelectionCollectionCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    iconView->setFrame(contentView().bounds());
}

void IconSelectionCollectionCell::touchesBegan(const Touch& t)
{
    // Dims the cell while it is pressed. Both touchesEnded and touchesCancelled restore full
    // alpha; without either one, a touch ending that way would leave the cell dimmed.
    setAlpha(0.8);
    CollectionViewCell::touchesBegan(t);
}

void IconSelectionCollectionCell::touchesEnded(const Touch& t)
{
    setAlpha(1);
    CollectionViewCell::touchesEnded(t);
}

void IconSelectionCollectionCell::touchesCancelled(const Touch& t)
{
    setAlpha(1);
    CollectionViewCell::touchesCancelled(t);
}

// ---- IconSelectionAdapterDelegateCell --------------------------------------------------------------

IconSelectionAdapterDelegateCell::IconSelectionAdapterDelegateCell()
    : CustomizedTableViewCell("IconSelectionAdapterDelegate")
{
    selectionStyle = CellSelectionStyle::None;
    // Zero insets, zero spacing between items and 1-point line spacing are what IconGridMetrics
    // assumes when it computes item side and grid height.
    FlowLayout layout;
    layout.sectionInset = {};
    layout.minimumInteritemSpacing = 0;
    layout.minimumLineSpacing = 1;
    collectionView = contentView().addSubview(std::make_unique<CollectionView>(layout));
    // Scrolling is off because the whole grid is shown at the height the row reports to the table.
    collectionView->setScrollEnabled(false);
    collectionView->setBackgroundColor(ColorScheme::mainForeground());
    collectionView->registerCell(IconSelectionCollectionCell::kReuseIdentifier, [] { return std::make_unique<IconSelectionCollectionCell>(); });
    // The row cell is the grid's data source and delegate and reads the current icons vector on
    // every query.
    collectionView->setDataSource(this);
    collectionView->setCollectionDelegate(this);
    setBackgroundColor(ColorScheme::mainForeground());
}

void IconSelectionAdapterDelegateCell::updateHeight()
{
    // Uses the grid's current width, so it only gives a useful result once the grid has been laid
    // out.
    const auto metrics = IconGridMetrics::forWidth(collectionView->bounds().width(), icons.size());
    if (!metrics)
        return;
    // An unchanged height returns early, so the table is not asked to measure again for nothing.
    if (metrics->height == collectionViewHeight)
        return;
    collectionViewHeight = metrics->height;
    setNeedsLayout();
    // tableView() can be null when the cell is not in a table, and then only the cell's own layout
    // is marked.
    if (TableView* table = tableView())
        table->remeasureVisibleRows(false);
}

double IconSelectionAdapterDelegateCell::opacity(const std::string& name) const
{
    // An unset or empty choice shows every icon at full opacity. With the choice "a", icon "a"
    // gets 1 and icon "b" gets 0.3.
    const bool noChoice = !selectedIcon || selectedIcon->empty();
    return noChoice || *selectedIcon == name ? 1 : 0.3;
}

void IconSelectionAdapterDelegateCell::updateOpacities()
{
    // Only visible cells are touched; other cells get their opacity when cellForItem fills them.
    // The row check skips a cell whose row is past the current icons.
    for (const IndexPath& path : collectionView->indexPathsForVisibleItems())
        if (auto* cell = dynamic_cast<IconSelectionCollectionCell*>(collectionView->cellForItem(path)))
            if (path.row < int(icons.size()))
                cell->iconView->setAlpha(opacity(icons[size_t(path.row)]));
}

int IconSelectionAdapterDelegateCell::numberOfItems(CollectionView&, int) { return int(icons.size()); }

CollectionViewCell& IconSelectionAdapterDelegateCell::cellForItem(CollectionView& collection, IndexPath path)
{
    // The static_cast relies on the factory registered under this identifier in the constructor.
    // icons.at throws if the row is out of range.
    auto& cell = static_cast<IconSelectionCollectionCell&>(collection.dequeueReusableCell(IconSelectionCollectionCell::kReuseIdentifier, path));
    const std::string& name = icons.at(size_t(path.row));
    cell.iconView->setImage(Image::named(name, IconSelectionAdapterDelegate::kIconPointSize));
    cell.iconView->setAlpha(opacity(name));
    return cell;
}

std::optional<Size> IconSelectionAdapterDelegateCell::sizeForItem(CollectionView& collection, IndexPath)
{
    // A grid narrower than one column gets 0×0 items.
    const auto metrics = IconGridMetrics::forWidth(collection.bounds().width(), icons.size());
    if (!metrics)
        return Size { 0, 0 };
    return Size { metrics->itemSide, metrics->itemSide };
}

void IconSelectionAdapterDelegateCell::didSelectItem(CollectionView& collection, IndexPath path)
{
    // Clears the grid's own selection at once, because the choice is shown by opacity and not by
    // selection.
    collection.selectItem(std::nullopt);
    if (path.row < 0 || path.row >= int(icons.size()) || !listener)
        return;
    const std::string& name = icons[size_t(path.row)];
    // Tapping the icon that is already chosen sends the empty text, which clears the choice.
    // selectedIcon itself stays unchanged until the owner binds again.
    listener->onIconSelected(selectedIcon == name ? std::string() : name);
}

void IconSelectionAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // Read before setFrame changes it, so a width change can be detected.
    const double oldWidth = collectionView->bounds().width();
    const auto metrics = IconGridMetrics::forWidth(b.width(), icons.size());
    // When no column fits, the last known height is kept.
    const double height = metrics ? metrics->height : collectionViewHeight;
    collectionView->setFrame({ 0, 0, b.width(), height });
    // Item sizes depend on the width, so a new width reloads the grid to ask sizeForItem again.
    if (oldWidth != b.width())
        collectionView->reloadData();
    if (height != collectionViewHeight) {
        // The height is stored before posting, so the next layout pass with the same height posts
        // nothing.
        collectionViewHeight = height;
        // The table measures its rows again on a later turn, outside this layout pass.
        platform::RunLoop::main().post(platform::guard(*this, [this] {
            if (TableView* table = tableView())
                table->remeasureVisibleRows(false);
        }));
    }
}

Size IconSelectionAdapterDelegateCell::sizeThatFits(Size size) const
{
    const auto metrics = IconGridMetrics::forWidth(size.width, icons.size());
    // Measures from the offered width and not the current frame, so the table can size the row
    // before it is laid out.
    return { size.width, metrics ? metrics->height : collectionViewHeight };
}

// ---- IconSelectionAdapterDelegate ----------------------------------------------------------------------

IconSelectionAdapterDelegate::Item::Item(std::string id, std::vector<std::string> iconNames, std::optional<std::string> selectedIcon)
    : ListItem(std::move(id))
    , iconNames(std::move(iconNames))
    , selectedIcon(std::move(selectedIcon))
{
}

bool IconSelectionAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = dynamic_cast<const Item*>(&other);
    // Any other ListItem type never counts as the same content.
    return o && id == o->id && iconNames == o->iconNames && selectedIcon == o->selectedIcon;
}

void IconSelectionAdapterDelegate::bindItem(IconSelectionAdapterDelegateCell& cell, const Item& item, bool)
{
    // The listener is copied on every bind, so a reused cell reports to this delegate's listener.
    cell.listener = listener;
    cell.selectedIcon = item.selectedIcon;
    if (cell.icons == item.iconNames) {
        // Only the choice changed: the icons on screen take their new opacity in place.
        cell.updateOpacities();
        return;
    }
    // New icons reload the grid and mark the row for layout, and layoutSubviews then works out the
    // new height.
    cell.icons = item.iconNames;
    cell.collectionView->reloadData();
    cell.setNeedsLayout();
}

bool IconSelectionAdapterDelegate::needsRelayout(const ListItem& old, const ListItem& now) const
{
    auto* before = dynamic_cast<const Item*>(&old);
    auto* after = dynamic_cast<const Item*>(&now);
    // A change only in selectedIcon returns false, because the height depends only on the names.
    return !before || !after || before->iconNames != after->iconNames;
}
