/*
 * Implements a scrolling flow-layout grid. computeLayout asks the data source for counts and the
 * delegate for sizes, and stores a frame for every item and header, section by section.
 * layoutVisible keeps cells only for frames that meet the bounds: it returns the others to the
 * reuse pools and asks the data source for new ones, which come through dequeueReusableCell.
 * Deletes and inserts collect in m_batch while a batch is open. When the outermost batch ends,
 * they are checked against the data source's new counts, and then the visible cells and the
 * selection are renumbered before a full relayout.
 */
#include "platform/kit/CollectionView.h"
#include "platform/kit/BatchIndex_p.h"
#include "platform/kit/Touch.h"

#include <cmath>

namespace platform::kit {

// The content view is created with the cell; the cell's layoutSubviews keeps it filling the
// bounds.
CollectionViewCell::CollectionViewCell() { m_content = addSubview(std::make_unique<View>()); }

void CollectionViewCell::touchesEnded(const Touch& t)
{
    // A tap is reported only when the touch ends inside the bounds and the cell belongs to a
    // collection.
    if (m_collection && bounds().contains(t.location(this)))
        m_collection->cellTapped(*this);
}

CollectionView::CollectionView(FlowLayout layout)
    : m_layout(layout)
{
    setBackgroundColor(Color::background());
    // Bounce is enabled only along the scrolling axis.
    if (layout.scrollDirection == ScrollDirection::Vertical)
        alwaysBounceVertical = true;
    else
        alwaysBounceHorizontal = true;
}

CollectionView::~CollectionView() = default;

void CollectionView::setLayout(FlowLayout layout)
{
    m_layout = layout;
    // Clearing m_loaded makes the next layoutVisible recompute every frame.
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(CollectionViewDataSource* ds)
{
    m_dataSource = ds;
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setCollectionDelegate(CollectionViewDelegate* d)
{
    m_delegate = d;
    // The delegate is also installed as the scroll delegate, since CollectionViewDelegate derives
    // from ScrollViewDelegate.
    setDelegate(d);
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& reuseId, std::function<std::unique_ptr<CollectionViewCell>()> factory)
{
    m_pool.registerFactory(reuseId, std::move(factory));
}

void CollectionView::registerHeader(const std::string& reuseId, std::function<std::unique_ptr<CollectionReusableView>()> factory)
{
    m_headerPool.registerFactory(reuseId, std::move(factory));
}

CollectionViewCell& CollectionView::dequeueReusableCell(const std::string& reuseId, IndexPath)
{
    // A pooled cell is reset to unselected and given prepareForReuse. A new cell comes from the
    // registered factory, gets its reuse id and owner, and is counted in m_liveCells, so that
    // count grows only on creation.
    std::unique_ptr<CollectionViewCell> cell = m_pool.takePooled(reuseId);
    if (cell) {
        cell->m_selected = false;
        cell->prepareForReuse();
    } else {
        cell = m_pool.make(reuseId, "CollectionView: no cell");
        cell->m_reuseId = reuseId;
        cell->m_collection = this;
        ++m_liveCells;
    }
    // Inserting at index 0 keeps cells below the headers, which are added on top with addSubview.
    return *static_cast<CollectionViewCell*>(insertSubview(std::move(cell), 0));
}

CollectionReusableView& CollectionView::dequeueReusableHeader(const std::string& reuseId, int)
{
    std::unique_ptr<CollectionReusableView> v = m_headerPool.takePooled(reuseId);
    if (v) {
        v->prepareForReuse();
    } else {
        v = m_headerPool.make(reuseId, "CollectionView: no header");
        v->m_reuseId = reuseId;
    }
    return *addSubview(std::move(v));
}

void CollectionView::enqueue(CollectionViewCell* cell)
{
    m_pool.recycle(cell);
}

int CollectionView::numberOfItems(int section) const
{
    // Sections out of range report zero items.
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[size_t(section)].items.size()) : 0;
}

void CollectionView::computeLayout()
{
    m_loaded = true;
    m_layoutSize = bounds().size;
    std::vector<int> counts;
    if (m_dataSource) {
        // Negative item counts are clamped to zero, and a missing data source yields no sections.
        int n = m_dataSource->numberOfSections(*this);
        for (int s = 0; s < n; ++s)
            counts.push_back(std::max(0, m_dataSource->numberOfItems(*this, s)));
    }
    bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    const EdgeInsets& in = m_layout.sectionInset;
    // `along` runs in the scrolling direction, `across` along a line.
    double along = 0;
    // lineLength is the room along a line after the side insets: the width when scrolling
    // vertically, the height otherwise.
    double lineLength = vertical ? bounds().width() - in.left - in.right : bounds().height() - in.top - in.bottom;
    m_sections.assign(counts.size(), {});
    for (size_t s = 0; s < counts.size(); ++s) {
        Section& sec = m_sections[s];
        Size hs = m_layout.headerReferenceSize;
        if (m_delegate)
            if (auto custom = m_delegate->sizeForHeader(*this, int(s)))
                hs = *custom;
        double headerDepth = vertical ? hs.height : hs.width;
        // The header spans the full cross extent and ignores the section insets.
        if (headerDepth > 0)
            sec.header = vertical ? Rect { 0, along, bounds().width(), headerDepth } : Rect { along, 0, headerDepth, bounds().height() };
        // along moves past the header and the leading inset before the first line starts.
        along += headerDepth + (vertical ? in.top : in.left);
        double across = 0, lineDepth = 0;
        sec.items.resize(size_t(counts[s]));
        for (int i = 0; i < counts[s]; ++i) {
            Size size = m_layout.itemSize;
            if (m_delegate)
                if (auto custom = m_delegate->sizeForItem(*this, { int(s), i }))
                    size = *custom;
            double w = vertical ? size.width : size.height;  // extent along the line
            double d = vertical ? size.height : size.width;  // depth of the line
            // A line wraps only when it already holds an item, so an item wider than the line
            // still takes a line alone. The 0.01 allows for rounding. Example: lineLength 320 with
            // 100-wide items and spacing 10 puts the third item at 220, and 220 + 100 still fits;
            // the fourth, at 330, wraps.
            if (across > 0 && across + w > lineLength + 0.01) {
                along += lineDepth + m_layout.minimumLineSpacing;
                across = 0;
                lineDepth = 0;
            }
            sec.items[size_t(i)] = vertical ? Rect { in.left + across, along, size.width, size.height }
                                            : Rect { along, in.top + across, size.width, size.height };
            // Spacing is added after every item, so the wrap test also counts the gap after the
            // last item placed.
            across += w + m_layout.minimumInteritemSpacing;
            lineDepth = std::max(lineDepth, d);
        }
        // Only the deepest item in the last line, plus the trailing inset, ends the section.
        along += lineDepth + (vertical ? in.bottom : in.right);
    }
    setContentSize(vertical ? Size { bounds().width(), along } : Size { along, bounds().height() });
}

void CollectionView::reloadData()
{
    // Every visible cell goes back to the pool and the selection is cleared before all frames are
    // rebuilt.
    for (auto& [p, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    m_selected.reset();
    computeLayout();
    layoutVisible();
}

void CollectionView::layoutVisible()
{
    // This guard stops a nested layoutVisible, arriving through layoutSubviews or an offset
    // change, while a pass is running.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Frames are rebuilt only on first load or after a change of bounds size. A pure scroll moves
    // only the bounds origin and reuses the stored frames.
    if (!m_loaded || !(m_layoutSize == bounds().size))
        computeLayout();
    Rect area = bounds();
    std::set<IndexPath> wanted;
    // The visible area is found by a linear scan over every stored item frame.
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t i = 0; i < m_sections[s].items.size(); ++i)
            if (m_sections[s].items[i].intersects(area))
                wanted.insert({ int(s), int(i) });
    // Cells whose paths fall outside the area go back to the pool before any new cells are
    // requested.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (IndexPath p : wanted) {
        auto it = m_visible.find(p);
        // Cells still on screen are kept; missing ones come from the data source. wanted can be
        // non-empty only when computeLayout had a data source.
        CollectionViewCell* cell = it != m_visible.end() ? it->second : &m_dataSource->cellForItem(*this, p);
        cell->m_collection = this;
        m_visible[p] = cell;
        cell->setFrame(m_sections[size_t(p.section)].items[size_t(p.row)]);
        // Selection is reapplied on every pass, so reused cells show m_selected.
        cell->setSelected(m_selected == p);
    }
    // Headers.
    std::map<int, CollectionReusableView*> next;
    // Existing headers are moved out of m_headers as they are reused. Whatever is left after the
    // loop is off screen and goes back to the header pool.
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Rect& h = m_sections[s].header;
        if (h.isEmpty() || !h.intersects(area) || !m_dataSource)
            continue;
        auto it = m_headers.find(int(s));
        CollectionReusableView* v = nullptr;
        if (it != m_headers.end()) {
            v = it->second;
            m_headers.erase(it);
        } else {
            v = m_dataSource->viewForHeader(*this, int(s));
        }
        if (!v)
            continue;
        v->setFrame(h);
        next[int(s)] = v;
    }
    for (auto& [s, v] : m_headers)
        m_headerPool.recycle(v);
    m_headers = std::move(next);
    m_inLayout = false;
}

void CollectionView::layoutSubviews()
{
    layoutVisible();
    ScrollView::layoutSubviews();
}

void CollectionView::contentOffsetDidChange(Point)
{
    // Scrolling refreshes the visible cells once the first layout has been computed.
    if (!m_inLayout && m_loaded)
        layoutVisible();
}

CollectionViewCell* CollectionView::cellForItem(IndexPath p) const
{
    auto it = m_visible.find(p);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point p) const
{
    // This linear scan returns the first item frame that contains the point.
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t i = 0; i < m_sections[s].items.size(); ++i)
            if (m_sections[s].items[i].contains(p))
                return IndexPath { int(s), int(i) };
    return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> out;
    for (auto& [p, c] : m_visible)
        out.push_back(p);
    return out;
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const
{
    std::vector<CollectionViewCell*> out;
    for (auto& [p, c] : m_visible)
        out.push_back(c);
    return out;
}

CollectionReusableView* CollectionView::headerView(int section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

Rect CollectionView::frameForItem(IndexPath p) const
{
    // An invalid path gives an empty rect, which scrollToItem treats as nothing to scroll to.
    if (p.section < 0 || p.section >= int(m_sections.size()) || p.row < 0 || p.row >= numberOfItems(p.section))
        return {};
    return m_sections[size_t(p.section)].items[size_t(p.row)];
}

void CollectionView::scrollToItem(IndexPath p, ScrollPosition position, bool animated)
{
    // Frames are computed on demand so that scrolling works before the first layout pass.
    if (!m_loaded)
        computeLayout();
    Rect r = frameForItem(p);
    if (r.isEmpty())
        return;
    bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    Point offset = contentOffset();
    double start = vertical ? r.minY() : r.minX();
    double mid = vertical ? r.midY() : r.midX();
    double end = vertical ? r.maxY() : r.maxX();
    double view = vertical ? bounds().height() : bounds().width();
    // Middle centres the item and Bottom aligns its end; otherwise its start is aligned. Example:
    // an item at y 500 with height 50 in a 400-high view gives a Middle target of 525 - 200 = 325.
    double target = position == ScrollPosition::Middle ? mid - view / 2 : position == ScrollPosition::Bottom ? end - view : start;
    if (position == ScrollPosition::None) {
        // None leaves the choice to scrollRectToVisible, and the computed target goes unused.
        scrollRectToVisible(r, animated);
        return;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The target is clamped to the scroll range, so items near either end stop at the edge.
    if (vertical)
        offset.y = std::clamp(target, lo.y, hi.y);
    else
        offset.x = std::clamp(target, lo.x, hi.x);
    setContentOffset(offset, animated);
}

int CollectionView::currentPage() const
{
    bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    double size = vertical ? bounds().height() : bounds().width();
    if (size <= 0)
        return 0;
    // The page is rounded to the nearest whole page: offset 450 on a 300-wide page gives 1.5,
    // which lround makes 2.
    return int(std::lround((vertical ? contentOffset().y : contentOffset().x) / size));
}

void CollectionView::selectItem(std::optional<IndexPath> p)
{
    // Only a visible cell is updated here; an off-screen cell takes m_selected on the next
    // layoutVisible.
    if (m_selected)
        if (auto* c = cellForItem(*m_selected))
            c->setSelected(false);
    m_selected = p;
    if (p)
        if (auto* c = cellForItem(*p))
            c->setSelected(true);
}

void CollectionView::cellTapped(CollectionViewCell& cell)
{
    // Taps are ignored while the view is dragging or decelerating.
    if (isDragging() || isDecelerating())
        return;
    for (auto& [p, c] : m_visible)
        if (c == &cell) {
            IndexPath path = p;
            selectItem(path);
            if (m_delegate)
                m_delegate->didSelectItem(*this, path);
            return;
        }
}

// Batch updates ------------------------------------------------------------------------------------------------------------------

void CollectionView::deleteItems(const std::vector<IndexPath>& items)
{
    // Outside a batch, the call wraps itself in one, so it is checked and applied at once. Inside
    // a batch it only records. Deletes are old indices; inserts are new ones.
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { deleteItems(items); });
    if (!m_batch)
        m_batch.emplace();
    for (IndexPath p : items)
        m_batch->deleted[p.section].insert(p.row);
}

void CollectionView::insertItems(const std::vector<IndexPath>& items)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { insertItems(items); });
    if (!m_batch)
        m_batch.emplace();
    for (IndexPath p : items)
        m_batch->inserted[p.section].insert(p.row);
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    ++m_batchDepth;
    if (updates)
        updates();
    // Only the outermost batch goes on to apply the updates; nested calls just record.
    --m_batchDepth;
    if (m_batchDepth > 0)
        return;
    Batch b = m_batch ? std::move(*m_batch) : Batch {};
    m_batch.reset();
    // Checking needs both a loaded layout and a data source. Without them, the view only marks
    // itself for a full recompute.
    if (m_loaded && m_dataSource) {
        int sections = m_dataSource->numberOfSections(*this);
        if (sections != int(m_sections.size()))
            throw InconsistentUpdateError("Invalid collection update: the number of sections changed without section updates");
        for (int s = 0; s < sections; ++s) {
            int before = numberOfItems(s);
            const auto& del = indicesIn(b.deleted, s);
            const auto& ins = indicesIn(b.inserted, s);
            int after = std::max(0, m_dataSource->numberOfItems(*this, s));
            // Each section's deletes must be existing old rows, and its inserts must be rows in
            // the new count. The counts must also balance: 5 before, deleting {1,3} and inserting
            // {0} requires exactly 4 after.
            for (int i : del)
                if (i < 0 || i >= before)
                    throw InconsistentUpdateError("Invalid collection update: delete of item " + std::to_string(i) + " in section "
                        + std::to_string(s) + " which has " + std::to_string(before) + " items");
            for (int i : ins)
                if (i < 0 || i >= after)
                    throw InconsistentUpdateError("Invalid collection update: insert of item " + std::to_string(i) + " in section "
                        + std::to_string(s) + " which has " + std::to_string(after) + " items after the update");
            if (after != before - int(del.size()) + int(ins.size()))
                throw InconsistentUpdateError("Invalid collection update: invalid number of items in section " + std::to_string(s) + " ("
                    + std::to_string(after) + " after, " + std::to_string(before) + " before, " + std::to_string(ins.size()) + " inserted, "
                    + std::to_string(del.size()) + " deleted)");
        }
        std::map<IndexPath, CollectionViewCell*> moved;
        // Visible cells are renumbered with indexAfterUpdate, and deleted ones go back to the
        // pool. Example: row 4 with {1} deleted and {0,2} inserted becomes 3, then 4, then 5.
        for (auto& [p, cell] : m_visible) {
            if (indicesIn(b.deleted, p.section).count(p.row)) {
                enqueue(cell);
                continue;
            }
            moved[{ p.section, indexAfterUpdate(p.row, indicesIn(b.deleted, p.section), indicesIn(b.inserted, p.section)) }] = cell;
        }
        m_visible = std::move(moved);
        if (m_selected) {
            if (indicesIn(b.deleted, m_selected->section).count(m_selected->row))
                m_selected.reset();
            else
                m_selected->row = indexAfterUpdate(m_selected->row, indicesIn(b.deleted, m_selected->section), indicesIn(b.inserted, m_selected->section));
        }
        computeLayout();
        // The content may have shrunk, so the offset is clamped before the visible cells are
        // recomputed.
        Point clamped = clampOffset(contentOffset());
        if (!(clamped == contentOffset()))
            setContentOffset(clamped);
        layoutVisible();
    } else {
        m_loaded = false;
        setNeedsLayout();
    }
    if (completion)
        platform::mainLoop().post([completion = std::move(completion)] { completion(true); });
}

} // namespace platform::kit
