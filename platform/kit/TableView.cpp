/*
 * Implements a scrolling table that keeps, for each section, a model of row heights and offsets,
 * and holds cells only for the rows inside the bounds plus a preload margin. loadSections reads
 * counts from the data source and heights from the delegate, storing estimates for self-sizing
 * rows. recomputeOffsets turns the heights into section tops and row tops and sets the content
 * size. Each layout pass releases the cells that left the area to the pool, dequeues and measures
 * the newcomers, places them, and syncs the section header and footer views. Batch updates check
 * the new counts against the recorded edits, carry heights, visible cells and the selection over
 * to their new index paths, then lay out again.
 */
#include "platform/kit/TableView.h"
#include "platform/kit/Animation.h"
#include "platform/kit/BatchIndex_p.h"
#include "platform/kit/Label.h"

#include <algorithm>
#include <cmath>

namespace platform::kit {

namespace {
constexpr double kAnimation = 0.3;
// This is the height a grouped section's header or footer gets when nothing else sizes it.
constexpr double kGroupedGap = 18;
const Color kGroupedBackground = Color::dynamic(Color::hex(0xF2F2F7), Color::hex(0x000000));
// This is the reuse id of the built-in title header and footer view. dequeueReusableHeaderFooter
// makes that view directly, with no registered factory.
const char* kTitleHeaderId = "\x01title";
} // namespace

std::string toString(const IndexPath& p) { return "[" + std::to_string(p.section) + ", " + std::to_string(p.row) + "]"; }

// These default delegate answers fall back to the table's own properties, so a delegate overrides
// only what it needs.
double TableViewDelegate::heightForRow(TableView& t, IndexPath) { return t.rowHeight; }
double TableViewDelegate::estimatedHeightForRow(TableView& t, IndexPath) { return t.estimatedRowHeight; }
double TableViewDelegate::heightForHeader(TableView& t, int) { return t.sectionHeaderHeight; }
double TableViewDelegate::heightForFooter(TableView& t, int) { return t.sectionFooterHeight; }

TableView::TableView(TableViewStyle style)
    : m_style(style)
{
    if (style != TableViewStyle::Plain)
        setBackgroundColor(kGroupedBackground);
    else
        setBackgroundColor(Color::background());
    alwaysBounceVertical = true;
}

TableView::~TableView() { invalidateWeakPtrs(); }

void TableView::setDataSource(TableViewDataSource* ds)
{
    m_dataSource = ds;
    // Clearing m_loaded makes the next layout reload every section from the new source.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setTableDelegate(TableViewDelegate* d)
{
    m_tableDelegate = d;
    // The same object also serves as the scroll view's delegate.
    setDelegate(d);
    m_loaded = false;
    setNeedsLayout();
}

// Reuse ------------------------------------------------------------------------------------------------------

void TableView::registerCell(const std::string& reuseId, std::function<std::unique_ptr<TableViewCell>()> factory)
{
    m_cellPool.registerFactory(reuseId, std::move(factory));
}

void TableView::registerHeaderFooter(const std::string& reuseId, std::function<std::unique_ptr<TableViewHeaderFooterView>()> factory)
{
    m_hfPool.registerFactory(reuseId, std::move(factory));
}

TableViewCell& TableView::dequeueReusableCell(const std::string& reuseId, IndexPath)
{
    // A pooled cell keeps the reuse id and table it got when it was made. Only a brand-new cell is
    // stamped below and counted.
    if (std::unique_ptr<TableViewCell> cell = m_cellPool.takePooled(reuseId)) {
        cell->prepareForReuse();
        return *insertSubviewAt0(std::move(cell));
    }
    std::unique_ptr<TableViewCell> cell = m_cellPool.make(reuseId, "TableView: no cell");
    cell->m_reuseId = reuseId;
    cell->m_table = this;
    // Plain tables show their own background through the cells (one fill less per frame);
    // grouped ones set the cells off against it.
    if (m_style != TableViewStyle::Plain && cell->backgroundColor().isClear())
        cell->setBackgroundColor(Color::dynamic(Color::white(), Color::hex(0x1C1C1E)));
    // m_liveCells rises only when a new cell is made; a cell taken from the pool leaves it
    // unchanged.
    ++m_liveCells;
    return *insertSubviewAt0(std::move(cell));
}

TableViewCell* TableView::insertSubviewAt0(std::unique_ptr<TableViewCell> cell)
{
    // Cells stay below headers, footers and the scroll indicators.
    return static_cast<TableViewCell*>(insertSubview(std::move(cell), 0));
}

TableViewHeaderFooterView& TableView::dequeueReusableHeaderFooter(const std::string& reuseId)
{
    if (auto v = m_hfPool.takePooled(reuseId)) {
        v->prepareForReuse();
        return *addSubview(std::move(v));
    }
    // The title view is built directly. Any other id that is not pooled goes to the pool's
    // factory, with the given message for an unregistered id.
    if (reuseId == kTitleHeaderId)
        return *addSubview(std::make_unique<TableViewHeaderFooterView>(reuseId));
    return *addSubview(m_hfPool.make(reuseId, "TableView: no header or footer"));
}

size_t TableView::liveCellCount() const { return m_liveCells; }

void TableView::enqueue(TableViewCell* cell)
{
    // A cell with no superview is skipped, so calling enqueue again on a cell that already left
    // the view tree does nothing.
    if (!cell->superview())
        return;
    // Clearing the highlight keeps a cell that was touched from coming back highlighted when it is
    // reused.
    cell->setHighlighted(false);
    m_cellPool.recycle(cell);
}

// Table header and footer views ------------------------------------------------------------------------------

void TableView::setTableHeaderView(std::unique_ptr<View> v)
{
    if (m_tableHeader)
        m_tableHeader->removeFromSuperview();
    // A null view only removes the old one.
    m_tableHeader = v ? addSubview(std::move(v)) : nullptr;
    // Section offsets start below the header view, so loaded sections are moved at once. Otherwise
    // loadSections does it later.
    if (m_loaded)
        recomputeOffsets();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::unique_ptr<View> v)
{
    if (m_tableFooter)
        m_tableFooter->removeFromSuperview();
    m_tableFooter = v ? addSubview(std::move(v)) : nullptr;
    if (m_loaded)
        recomputeOffsets();
    setNeedsLayout();
}

// Model -------------------------------------------------------------------------------------------------------

int TableView::numberOfRows(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[size_t(section)].rows : 0;
}

TableView::RowHeight TableView::rowHeightFor(IndexPath p)
{
    // Worked example: a delegate that returns 60 gives {60, final}. Returning kAutomaticDimension
    // with an estimate of 0 gives {44, not final}, so the row is measured when it first shows. A
    // negative fixed height becomes 0.
    double h = m_tableDelegate ? m_tableDelegate->heightForRow(*this, p) : rowHeight;
    if (h != kAutomaticDimension)
        return { std::max(0.0, h), true };
    double e = m_tableDelegate ? m_tableDelegate->estimatedHeightForRow(*this, p) : estimatedRowHeight;
    return { e > 0 ? e : 44, false };
}

void TableView::measureSectionChrome(int s)
{
    Section& sec = m_sections[size_t(s)];
    bool grouped = m_style != TableViewStyle::Plain;
    double w = contentWidth();
    auto measure = [&](bool header) {
        double h = m_tableDelegate ? (header ? m_tableDelegate->heightForHeader(*this, s) : m_tableDelegate->heightForFooter(*this, s))
                                   : (header ? sectionHeaderHeight : sectionFooterHeight);
        // For automatic sizing, the delegate's view is measured at content width. Without one, a
        // title is measured in a throwaway view. With neither, a grouped table keeps the 18-point
        // gap and a plain one collapses to 0.
        if (h == kAutomaticDimension) {
            TableViewHeaderFooterView* v = m_tableDelegate
                ? (header ? m_tableDelegate->viewForHeader(*this, s) : m_tableDelegate->viewForFooter(*this, s))
                : nullptr;
            std::string title = m_dataSource ? (header ? m_dataSource->titleForHeader(*this, s) : m_dataSource->titleForFooter(*this, s)) : std::string();
            if (v) {
                h = v->sizeThatFits({ w, 0 }).height;
                // The view goes back to the pool at once because this is only a measurement;
                // updateHeaderFooterViews asks for it again when it shows.
                m_hfPool.recycle(v);
            } else if (!title.empty()) {
                TableViewHeaderFooterView probe;
                probe.textLabel().setText(title);
                h = probe.sizeThatFits({ w, 0 }).height;
            } else {
                h = grouped ? kGroupedGap : 0;
            }
        } else if (h == 0 && grouped) {
            // Grouped sections keep a gap unless asked for (almost) nothing with a tiny height.
            h = kGroupedGap;
        }
        return h;
    };
    sec.headerHeight = measure(true);
    sec.footerHeight = measure(false);
}

void TableView::loadSections()
{
    // m_loaded is set before anything else, so layoutVisible does not load again even when there
    // is no data source and the model stays empty.
    m_loaded = true;
    // Everything below is measured at the current width.
    m_layoutWidth = bounds().width();
    m_sections.clear();
    if (!m_dataSource)
        return;
    int n = m_dataSource->numberOfSections(*this);
    // Negative counts from the data source are treated as zero.
    m_sections.resize(size_t(std::max(0, n)));
    for (int s = 0; s < n; ++s) {
        Section& sec = m_sections[size_t(s)];
        sec.rows = std::max(0, m_dataSource->numberOfRows(*this, s));
        sec.heights.resize(size_t(sec.rows));
        // measured holds 1 for rows whose height is final (fixed or already measured) and 0 for
        // estimates that showAndMeasure has yet to replace.
        sec.measured.assign(size_t(sec.rows), 0);
        for (int r = 0; r < sec.rows; ++r) {
            RowHeight h = rowHeightFor({ s, r });
            sec.heights[size_t(r)] = h.value;
            sec.measured[size_t(r)] = h.isFinal;
        }
        measureSectionChrome(s);
    }
    recomputeOffsets();
}

void TableView::recomputeOffsets(int fromSection)
{
    double y = m_tableHeader ? m_tableHeader->frame().height() : 0;
    // Passing section k reuses the stored top and height of section k−1, so only sections from k
    // on are recomputed. 0 or an out-of-range index recomputes them all.
    if (fromSection > 0 && fromSection <= int(m_sections.size())) {
        const Section& prev = m_sections[size_t(fromSection - 1)];
        y = prev.top + prev.height;
    } else {
        fromSection = 0;
    }
    for (size_t s = size_t(fromSection); s < m_sections.size(); ++s) {
        Section& sec = m_sections[s];
        sec.top = y;
        sec.tops.resize(sec.heights.size());
        double ry = 0;
        for (size_t r = 0; r < sec.heights.size(); ++r) {
            sec.tops[r] = ry;
            ry += sec.heights[r];
        }
        // Row tops are relative to the start of the section's rows, and section tops are absolute.
        // Worked example: a 100-tall header view, then a section with a 20 header, two 44 rows and
        // a 10 footer, gives top 100, height 118, and a next top of 218.
        sec.height = sec.headerHeight + ry + sec.footerHeight;
        y += sec.height;
    }
    double footerH = m_tableFooter ? m_tableFooter->frame().height() : 0;
    // The content is as wide as the bounds and as tall as the header view, all sections and the
    // footer view together.
    setContentSize({ bounds().width(), y + footerH });
}

double TableView::groupedInset() const
{
    // Only the inset-grouped style insets its rows: 20 points on each side above 600 wide, 16
    // otherwise.
    if (m_style != TableViewStyle::InsetGrouped)
        return 0;
    return bounds().width() > 600 ? 20 : 16;
}

double TableView::contentWidth() const { return bounds().width() - 2 * groupedInset(); }

void TableView::reloadData()
{
    // The loop runs over a copy, so m_visible can change during the delegate callbacks without
    // breaking the iteration.
    for (auto& v : std::vector<Visible>(m_visible)) {
        if (m_tableDelegate)
            m_tableDelegate->didEndDisplayingCell(*this, *v.cell, v.path);
        enqueue(v.cell);
    }
    m_visible.clear();
    // The selection is dropped because the reloaded rows need not match the old index paths.
    m_selected.reset();
    // Headers and footers are asked for again, as the rows are: their titles may have changed.
    for (auto* map : { &m_headers, &m_footers }) {
        for (auto& [s, v] : *map)
            m_hfPool.recycle(v);
        map->clear();
    }
    loadSections();
    // loadSections rebuilds the model from scratch, and layoutVisible dequeues fresh cells for the
    // rows in view.
    layoutVisible();
}

// Layout ------------------------------------------------------------------------------------------------------

Rect TableView::rectForSection(int s) const
{
    if (s < 0 || s >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[size_t(s)];
    return { 0, sec.top, bounds().width(), sec.height };
}

Rect TableView::rectForHeader(int s) const
{
    if (s < 0 || s >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[size_t(s)];
    return { 0, sec.top, bounds().width(), sec.headerHeight };
}

Rect TableView::rectForFooter(int s) const
{
    if (s < 0 || s >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[size_t(s)];
    return { 0, sec.top + sec.height - sec.footerHeight, bounds().width(), sec.footerHeight };
}

Rect TableView::rectForRow(IndexPath p) const
{
    if (p.section < 0 || p.section >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[size_t(p.section)];
    if (p.row < 0 || p.row >= sec.rows)
        return {};
    double inset = groupedInset();
    // Rows span the content width between the grouped insets. Their y is the section top plus the
    // header height plus the row's offset within the section.
    return { inset, sec.top + sec.headerHeight + sec.tops[size_t(p.row)], bounds().width() - 2 * inset, sec.heights[size_t(p.row)] };
}

std::optional<IndexPath> TableView::indexPathForRow(Point p) const
{
    // Points outside the table's width hit no row, but the grouped inset margins still count as
    // inside.
    if (p.x < 0 || p.x >= bounds().width())
        return std::nullopt;
    // A binary search over the ascending section tops finds the last section whose top is at or
    // above p.y on the page.
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), p.y, [](double y, const Section& s) { return y < s.top; });
    if (it == m_sections.begin())
        return std::nullopt;
    --it;
    const Section& sec = *it;
    // A point in the header gives a negative local y and so no row. A point in the footer lies
    // past the last row's end and fails the check below.
    double local = p.y - sec.top - sec.headerHeight;
    if (local < 0 || sec.rows == 0)
        return std::nullopt;
    // upper_bound over the row tops, minus one, gives the last row that starts at or before local.
    auto r = std::upper_bound(sec.tops.begin(), sec.tops.end(), local);
    int row = int(r - sec.tops.begin()) - 1;
    if (row < 0 || local >= sec.tops[size_t(row)] + sec.heights[size_t(row)])
        return std::nullopt;
    return IndexPath { int(it - m_sections.begin()), row };
}

TableViewCell* TableView::cellForRow(IndexPath p) const
{
    // m_visible is kept sorted by index path, so this lookup is a binary search.
    auto it = std::lower_bound(m_visible.begin(), m_visible.end(), p, [](const Visible& v, IndexPath q) { return v.path < q; });
    return it != m_visible.end() && it->path == p ? it->cell : nullptr;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (const Visible& v : m_visible)
        if (v.cell == &cell)
            return v.path;
    return std::nullopt;
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    std::vector<TableViewCell*> out;
    out.reserve(m_visible.size());
    for (const Visible& v : m_visible)
        out.push_back(v.cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> out;
    out.reserve(m_visible.size());
    for (const Visible& v : m_visible)
        out.push_back(v.path);
    return out;
}

TableViewHeaderFooterView* TableView::headerView(int section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

TableViewHeaderFooterView* TableView::footerView(int section) const
{
    auto it = m_footers.find(section);
    return it == m_footers.end() ? nullptr : it->second;
}

void TableView::place(TableViewCell& cell, IndexPath p)
{
    Rect r = rectForRow(p);
    cell.setFrame(r);
    if (m_style == TableViewStyle::InsetGrouped) {
        const Section& sec = m_sections[size_t(p.section)];
        uint8_t corners = 0;
        // Worked example: a one-row section gets all four corners. In a three-row section, row 0
        // gets the top pair, row 1 none, and row 2 the bottom pair.
        if (p.row == 0)
            corners |= TopLeft | TopRight;
        if (p.row == sec.rows - 1)
            corners |= BottomLeft | BottomRight;
        // Only a section's outer corners round: a cell that picks its own radius (the rounded
        // design's rows do, on every layout pass) rounds no corner inside the section.
        cell.setCornerRadius(corners ? 10 : 0);
        cell.setMaskedCorners(corners);
        cell.setClipsToBounds(corners != 0);
    }
    cell.setNeedsDisplay(); // the separator depends on the row
}

void TableView::layoutVisible(bool animatedMoves)
{
    // A call made while a layout is already running, whether from a layout or a scroll, returns at
    // once.
    if (m_inLayout)
        return;
    m_inLayout = true;
    if (!m_loaded)
        loadSections();
    // A width change of more than 0.01 points makes the self-sized heights stale, because they
    // were measured at the old width.
    if (std::abs(m_layoutWidth - bounds().width()) > 0.01)
        remeasureForWidth();
    // The area is the bounds grown by preloadMargin above and below, so rows just off screen
    // already have cells.
    showRowsIn(bounds().insetBy(0, -preloadMargin), animatedMoves);
    // Next, every visible cell is placed (animated for batch moves), the table header and footer
    // views are framed, and the section headers and footers are synced last.
    placeVisibleCells(animatedMoves);
    placeTableHeaderAndFooter();
    updateHeaderFooterViews();
    m_inLayout = false;
}

void TableView::remeasureForWidth()
{
    // A new width changes self-sized heights: measure again as rows show.
    m_layoutWidth = bounds().width();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        Section& sec = m_sections[s];
        for (int r = 0; r < sec.rows; ++r) {
            RowHeight h = rowHeightFor({ int(s), r });
            // A self-sizing row that was already measured keeps its height from the old width and
            // is only flagged to be measured again. Fixed rows and rows that still hold estimates
            // take the fresh value.
            if (!h.isFinal && sec.measured[size_t(r)]) {
                sec.measured[size_t(r)] = 0; // its last measurement is the estimate
                continue;
            }
            sec.heights[size_t(r)] = h.value;
            sec.measured[size_t(r)] = h.isFinal;
        }
        measureSectionChrome(int(s));
    }
    recomputeOffsets();
}

void TableView::showRowsIn(const Rect& area, bool animatedMoves)
{
    // Measuring the newly shown self-sizing rows replaces their estimates, which moves the rows
    // below them and so changes which rows are in the area: each pass takes the rows the area holds
    // now and measures the newcomers. A row is measured once, so heights settle within a pass or
    // two; the cap bounds the work of one layout when a whole screen of estimates was far off, and
    // the next layout (the next scroll step) picks up whatever is still unmeasured.
    constexpr int kMaxMeasuringPasses = 4;
    for (int pass = 0; pass < kMaxMeasuringPasses; ++pass) {
        std::vector<IndexPath> wanted = rowsIn(area);
        releaseCellsNotIn(wanted);
        // A null result means no height changed in this pass, so the set of rows in the area has
        // settled.
        std::optional<int> firstChanged = showAndMeasure(wanted, area, animatedMoves);
        if (!firstChanged)
            break;
        // Only sections from the first changed one onward need new offsets.
        recomputeOffsets(*firstChanged);
    }
}

std::vector<IndexPath> TableView::rowsIn(const Rect& area) const
{
    std::vector<IndexPath> rows;
    // The walk starts at the last section whose top is at or above the area's top edge, or at
    // section 0, and stops at the first section that starts below the area.
    auto first = std::upper_bound(m_sections.begin(), m_sections.end(), area.minY(), [](double y, const Section& s) { return y < s.top; });
    size_t s0 = first == m_sections.begin() ? 0 : size_t(first - m_sections.begin() - 1);
    for (size_t s = s0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        if (sec.top >= area.maxY())
            break;
        double rowsTop = sec.top + sec.headerHeight;
        double from = area.minY() - rowsTop;
        auto r = std::upper_bound(sec.tops.begin(), sec.tops.end(), from);
        // The row search starts at the row that holds the area's top edge, clamped to 0 when the
        // area begins in the header.
        int row = std::max(0, int(r - sec.tops.begin()) - 1);
        for (; row < sec.rows; ++row) {
            double y = rowsTop + sec.tops[size_t(row)];
            if (y >= area.maxY())
                break;
            // Rows that end at or above the area's top, and rows of zero height, get no cell.
            if (y + sec.heights[size_t(row)] <= area.minY() || sec.heights[size_t(row)] <= 0)
                continue;
            rows.push_back({ int(s), row });
        }
    }
    // Rows come out in index-path order, which the binary_search in releaseCellsNotIn relies on.
    return rows;
}

void TableView::releaseCellsNotIn(const std::vector<IndexPath>& wanted)
{
    // Cells leaving first, so the newcomers can reuse them.
    std::vector<Visible> keep;
    keep.reserve(wanted.size());
    for (const Visible& v : m_visible) {
        if (std::binary_search(wanted.begin(), wanted.end(), v.path)) {
            keep.push_back(v);
        } else {
            if (m_tableDelegate)
                m_tableDelegate->didEndDisplayingCell(*this, *v.cell, v.path);
            enqueue(v.cell);
        }
    }
    m_visible = std::move(keep);
}

std::optional<int> TableView::showAndMeasure(const std::vector<IndexPath>& wanted, const Rect& area, bool animatedMoves)
{
    std::optional<int> firstChanged;
    // Rows measured taller than estimated push the later ones down: stop once they leave.
    double shift = 0;
    for (IndexPath p : wanted) {
        Section& sec = m_sections[size_t(p.section)];
        TableViewCell* shown = cellForRow(p);
        if (shown && sec.measured[size_t(p.row)])
            continue;
        // Worked example: if rows earlier in this pass grew by 30 points in total, a new row whose
        // stored top is 20 above the area's bottom now lies 10 below it, so dequeuing stops there.
        if (!shown && sec.top + sec.headerHeight + sec.tops[size_t(p.row)] + shift >= area.maxY())
            break;
        // A row on screen is measured again here after a width change.
        TableViewCell& cell = shown ? *shown : m_dataSource->cellForRow(*this, p);
        cell.m_table = this;
        if (!sec.measured[size_t(p.row)]) {
            // This is the same width as contentWidth(): the bounds minus the grouped inset on both
            // sides.
            double w = bounds().width() - 2 * groupedInset();
            // The height is rounded up to a whole point, and the row is flagged as measured, so it
            // is not measured again until the flag is cleared.
            double h = std::ceil(cell.sizeThatFits({ w, 0 }).height);
            sec.measured[size_t(p.row)] = 1;
            if (std::abs(h - sec.heights[size_t(p.row)]) > 0.01) {
                shift += h - sec.heights[size_t(p.row)];
                sec.heights[size_t(p.row)] = h;
                // The earliest section with a changed height is returned, so offsets are
                // recomputed from there.
                firstChanged = std::min(firstChanged.value_or(p.section), p.section);
            }
        }
        if (shown)
            continue;
        auto pos = std::lower_bound(m_visible.begin(), m_visible.end(), p, [](const Visible& v, IndexPath q) { return v.path < q; });
        m_visible.insert(pos, { p, &cell });
        // The cell is placed without animation, so it appears at its own row instead of sliding in
        // from where the reused view last was.
        performWithoutAnimation([&] { place(cell, p); });
        if (animatedMoves) {
            cell.setAlpha(0);
            animate(kAnimation, [&] { cell.setAlpha(1); });
        }
        if (m_tableDelegate)
            m_tableDelegate->willDisplayCell(*this, cell, p);
    }
    return firstChanged;
}

void TableView::placeVisibleCells(bool animated)
{
    auto placeAll = [&] {
        for (const Visible& v : m_visible)
            place(*v.cell, v.path);
    };
    if (animated)
        animate(kAnimation, placeAll);
    else
        placeAll();
}

void TableView::placeTableHeaderAndFooter()
{
    if (m_tableHeader)
        m_tableHeader->setFrame({ 0, 0, bounds().width(), m_tableHeader->frame().height() });
    if (m_tableFooter && !m_sections.empty()) {
        const Section& last = m_sections.back();
        m_tableFooter->setFrame({ 0, last.top + last.height, bounds().width(), m_tableFooter->frame().height() });
    }
}

void TableView::updateHeaderFooterViews()
{
    Rect area = bounds();
    // Sticky headers pin to the top of the visible area, below the content inset.
    double pinTop = area.minY() + adjustedContentInset().top;
    auto sync = [&](std::map<int, TableViewHeaderFooterView*>& map, bool header) {
        std::map<int, TableViewHeaderFooterView*> next;
        for (size_t s = 0; s < m_sections.size(); ++s) {
            const Section& sec = m_sections[s];
            double h = header ? sec.headerHeight : sec.footerHeight;
            Rect r = header ? rectForHeader(int(s)) : rectForFooter(int(s));
            bool sticky = header && m_style == TableViewStyle::Plain;
            // Worked example: for a section with top 100, height 300, footer 20 and header 30, the
            // header stays at 100 until the pin passes it, then follows the pin up to 250 and
            // stops there as the section scrolls away.
            if (sticky)
                r.origin.y = std::clamp(pinTop, sec.top, std::max(sec.top, sec.top + sec.height - sec.footerHeight - h));
            // Headers or footers under one point tall, or outside the bounds, get no view. An old
            // view for them stays in map and is recycled below.
            if (h < 1 || !r.intersects(area))
                continue;
            TableViewHeaderFooterView* v = nullptr;
            // A view already showing for this section is reused and taken out of the old map, so
            // whatever is left there at the end is off screen and goes back to the pool.
            auto old = map.find(int(s));
            if (old != map.end()) {
                v = old->second;
                map.erase(old);
            } else {
                if (m_tableDelegate)
                    v = header ? m_tableDelegate->viewForHeader(*this, int(s)) : m_tableDelegate->viewForFooter(*this, int(s));
                if (!v) {
                    std::string title = m_dataSource ? (header ? m_dataSource->titleForHeader(*this, int(s)) : m_dataSource->titleForFooter(*this, int(s)))
                                                     : std::string();
                    // With no custom view and no title, the section shows nothing here.
                    if (title.empty())
                        continue;
                    v = &dequeueReusableHeaderFooter(kTitleHeaderId);
                    v->textLabel().setText(title);
                    if (sticky)
                        v->setBackgroundColor(Color::dynamic(Color::hex(0xF7F7F7), Color::hex(0x1C1C1E)));
                }
            }
            // The frame is set on each pass, so sticky headers follow the pin while scrolling.
            v->setFrame(r);
            // Headers and footers are brought to the front on each pass so they stay above the
            // cells, which are inserted at index 0.
            bringSubviewToFront(v);
            next[int(s)] = v;
        }
        for (auto& [s, v] : map)
            m_hfPool.recycle(v);
        map = std::move(next);
    };
    sync(m_headers, true);
    sync(m_footers, false);
}

void TableView::layoutSubviews()
{
    layoutVisible();
    ScrollView::layoutSubviews();
}

void TableView::contentOffsetDidChange(Point)
{
    // Scrolling triggers a layout, except when layout itself changed the offset.
    if (!m_inLayout)
        layoutVisible();
}

// Scrolling and selection -------------------------------------------------------------------------------

void TableView::scrollToRow(IndexPath p, ScrollPosition position, bool animated)
{
    if (!m_loaded)
        loadSections();
    // An invalid index path gives an empty rect and is ignored.
    if (rectForRow(p).isEmpty())
        return;
    if (position == ScrollPosition::None) {
        scrollRectToVisible(rectForRow(p), animated);
        return;
    }
    auto offsetFor = [&] {
        Rect r = rectForRow(p);
        EdgeInsets in = adjustedContentInset();
        double visibleH = bounds().height() - in.top - in.bottom;
        Point offset = contentOffset();
        // Worked example: with bounds 600 tall, insets of 50 top and 0 bottom, and a row from 1000
        // to 1044, Top gives 950, Middle 697 and Bottom 444, each then clamped between the minimum
        // and maximum offsets.
        if (position == ScrollPosition::Top)
            offset.y = r.minY() - in.top;
        else if (position == ScrollPosition::Middle)
            offset.y = r.midY() - in.top - visibleH / 2;
        else
            offset.y = r.maxY() - in.top - visibleH;
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        offset.y = std::clamp(offset.y, lo.y, hi.y);
        return offset;
    };
    Point target = offsetFor();
    if (!animated) {
        // Self-sizing rows sit at their estimates until they show, and the rows measured around
        // the target move it: settle there in a few rounds.
        for (int round = 0; round < 4; ++round) {
            setContentOffset(target, false);
            layoutVisible();
            const Point settled = offsetFor();
            // The loop stops once the target no longer moves, or after four rounds.
            if (settled == target)
                break;
            target = settled;
        }
    }
    // An animated scroll goes to the first computed target without the settling rounds.
    setContentOffset(target, animated);
}

void TableView::selectRow(std::optional<IndexPath> p, bool animated, ScrollPosition position)
{
    // The old row's cell is cleared only when the selection really changes, so selecting the same
    // row again leaves its cell selected.
    if (m_selected && (!p || *p != *m_selected)) {
        if (TableViewCell* c = cellForRow(*m_selected))
            c->setSelected(false, { .animated = animated });
    }
    m_selected = p;
    if (p) {
        // A row with no cell on screen is only recorded in m_selected here.
        if (TableViewCell* c = cellForRow(*p))
            c->setSelected(true, { .animated = animated });
        if (position != ScrollPosition::None)
            scrollToRow(*p, position, animated);
    }
}

void TableView::deselectRow(IndexPath p, bool animated)
{
    if (TableViewCell* c = cellForRow(p))
        c->setSelected(false, { .animated = animated });
    if (m_selected == p)
        m_selected.reset();
}

void TableView::cellTapped(TableViewCell& cell)
{
    // Taps are ignored while selection is off, and during a drag or deceleration.
    if (!allowsSelection || isDragging() || isDecelerating())
        return;
    auto p = indexPathForCell(cell);
    if (!p)
        return;
    // The delegate may move the selection to another row, or cancel it by returning nullopt.
    std::optional<IndexPath> target = m_tableDelegate ? m_tableDelegate->willSelectRow(*this, *p) : p;
    if (!target)
        return;
    std::optional<IndexPath> previous = m_selected;
    // didDeselectRow fires only when a different row was selected before.
    if (previous && *previous != *target) {
        deselectRow(*previous, false);
        if (m_tableDelegate)
            m_tableDelegate->didDeselectRow(*this, *previous);
    }
    selectRow(*target, false);
    if (m_tableDelegate)
        m_tableDelegate->didSelectRow(*this, *target);
}

// Batch updates -----------------------------------------------------------------------------------------------

TableView::Batch& TableView::batch()
{
    if (!m_batch)
        m_batch.emplace();
    return *m_batch;
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation a)
{
    // Called outside a batch, each edit wraps itself in performBatchUpdates and commits at once.
    // Inside a batch, it only records the indices.
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { insertRows(rows, a); });
    Batch& b = batch();
    // Rows are stored per section in sets, so a repeated index counts as one edit.
    for (IndexPath p : rows)
        b.insertedRows[p.section].insert(p.row);
    // A single animated edit makes the whole batch animated.
    b.animated |= a != RowAnimation::None;
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation a)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { deleteRows(rows, a); });
    Batch& b = batch();
    for (IndexPath p : rows)
        b.deletedRows[p.section].insert(p.row);
    b.animated |= a != RowAnimation::None;
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation a)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { reloadRows(rows, a); });
    Batch& b = batch();
    for (IndexPath p : rows)
        b.reloadedRows[p.section].insert(p.row);
    b.animated |= a != RowAnimation::None;
}

void TableView::insertSections(const std::vector<int>& sections, RowAnimation a)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { insertSections(sections, a); });
    batch().insertedSections.insert(sections.begin(), sections.end());
    batch().animated |= a != RowAnimation::None;
}

void TableView::deleteSections(const std::vector<int>& sections, RowAnimation a)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { deleteSections(sections, a); });
    batch().deletedSections.insert(sections.begin(), sections.end());
    batch().animated |= a != RowAnimation::None;
}

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation a)
{
    if (m_batchDepth == 0)
        return performBatchUpdates([&] { reloadSections(sections, a); });
    batch().reloadedSections.insert(sections.begin(), sections.end());
    batch().animated |= a != RowAnimation::None;
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    if (!m_loaded || !m_dataSource) {
        // Nothing shown yet: the table simply loads the new state.
        ++m_batchDepth;
        if (updates)
            updates();
        --m_batchDepth;
        if (m_batchDepth == 0) {
            m_batch.reset();
            m_loaded = false;
            setNeedsLayout();
        }
        // Completion is posted to the main loop, not called directly, so it never runs inside the
        // caller's update.
        if (completion)
            platform::mainLoop().post([completion = std::move(completion)] { completion(true); });
        return;
    }
    ++m_batchDepth;
    if (updates)
        updates();
    --m_batchDepth;
    // Nested calls return here, so only the outermost call commits.
    if (m_batchDepth > 0)
        return;
    // An empty batch still commits, which reads the counts from the data source again and checks
    // them.
    Batch b = m_batch ? std::move(*m_batch) : Batch {};
    m_batch.reset();
    commitBatch(b, std::move(completion));
}

void TableView::commitBatch(Batch& b, std::function<void(bool)> completion)
{
    const int oldCount = int(m_sections.size());
    const int newCount = std::max(0, m_dataSource->numberOfSections(*this));
    // Any mismatch throws InconsistentUpdateError. The new model is built in next and swapped in
    // only after all checks pass, so m_sections, m_visible and the selection stay as they were.
    auto fail = [](const std::string& what) { throw InconsistentUpdateError("Invalid table update: " + what); };

    std::set<int> delSections = b.deletedSections, insSections = b.insertedSections;
    for (int s : b.reloadedSections) {
        if (s < 0 || s >= oldCount)
            fail("reload of section " + std::to_string(s) + " but there are only " + std::to_string(oldCount) + " sections before the update");
    }
    for (int s : delSections)
        if (s < 0 || s >= oldCount)
            fail("delete of section " + std::to_string(s) + " but there are only " + std::to_string(oldCount) + " sections before the update");
    for (int s : insSections)
        if (s < 0 || s >= newCount)
            fail("insert of section " + std::to_string(s) + " but there are only " + std::to_string(newCount) + " sections after the update");
    // Worked example: 5 sections before, with 1 deleted and 2 inserted, requires the data source
    // to report 6 now.
    if (newCount != oldCount - int(delSections.size()) + int(insSections.size()))
        fail("invalid number of sections. The number of sections after the update (" + std::to_string(newCount)
            + ") must be equal to the number before the update (" + std::to_string(oldCount) + "), plus or minus the number inserted or deleted ("
            + std::to_string(insSections.size()) + " inserted, " + std::to_string(delSections.size()) + " deleted)");

    // Old section → new section, and back.
    std::vector<int> oldToNew(size_t(oldCount), -1);
    std::vector<int> newToOld(size_t(newCount), -1);
    // Surviving old sections get their new positions in both maps. Deleted sections stay -1 in
    // oldToNew, and inserted sections stay -1 in newToOld.
    for (int s = 0; s < oldCount; ++s) {
        if (delSections.count(s))
            continue;
        int n = indexAfterUpdate(s, delSections, insSections);
        oldToNew[size_t(s)] = n;
        if (n >= 0 && n < newCount)
            newToOld[size_t(n)] = s;
    }

    std::vector<Section> next(static_cast<size_t>(newCount));
    for (int ns = 0; ns < newCount; ++ns) {
        Section& sec = next[size_t(ns)];
        sec.rows = std::max(0, m_dataSource->numberOfRows(*this, ns));
        sec.heights.assign(size_t(sec.rows), 0);
        sec.measured.assign(size_t(sec.rows), 0);
        // filled marks each new row that stands for a surviving old row.
        std::vector<int8_t> filled(size_t(sec.rows), 0);
        // os is -1 for an inserted section, whose rows all start unfilled and get fresh heights
        // below.
        int os = newToOld[size_t(ns)];
        const std::set<int>& ins = indicesIn(b.insertedRows, ns);
        for (int r : ins)
            if (r < 0 || r >= sec.rows)
                fail("insert of row " + std::to_string(r) + " in section " + std::to_string(ns) + " but there are only "
                    + std::to_string(sec.rows) + " rows in that section after the update");
        // Rows of a reloaded section also get fresh heights, and are not checked row by row
        // against the old section.
        if (os >= 0 && !b.reloadedSections.count(os)) {
            const Section& old = m_sections[size_t(os)];
            const std::set<int>& del = indicesIn(b.deletedRows, os);
            const std::set<int>& rel = indicesIn(b.reloadedRows, os);
            for (int r : del)
                if (r < 0 || r >= old.rows)
                    fail("delete of row " + std::to_string(r) + " from section " + std::to_string(os) + " which has only "
                        + std::to_string(old.rows) + " rows before the update");
            for (int r : rel)
                if (r < 0 || r >= old.rows || del.count(r))
                    fail("reload of row " + std::to_string(r) + " in section " + std::to_string(os) + " that does not exist or is deleted");
            // Worked example: an old section of 4 rows, with 1 deleted and 2 inserted, must now
            // report 5 rows.
            int expected = old.rows - int(del.size()) + int(ins.size());
            if (expected != sec.rows)
                fail("invalid number of rows in section " + std::to_string(ns) + ". The number of rows in an existing section after the update ("
                    + std::to_string(sec.rows) + ") must be equal to the number before the update (" + std::to_string(old.rows)
                    + "), plus or minus the number of rows inserted or deleted from that section (" + std::to_string(ins.size())
                    + " inserted, " + std::to_string(del.size()) + " deleted)");
            for (int r = 0; r < old.rows; ++r) {
                if (del.count(r))
                    continue;
                int nr = indexAfterUpdate(r, del, ins);
                if (nr < 0 || nr >= sec.rows)
                    continue;
                filled[size_t(nr)] = 1;
                // A reloaded row is marked filled but keeps height 0 and measured 0, so the loop
                // below asks for its height again.
                if (!rel.count(r)) {
                    sec.heights[size_t(nr)] = old.heights[size_t(r)];
                    sec.measured[size_t(nr)] = old.measured[size_t(r)];
                }
            }
        }
        // Fresh heights go to inserted rows, reloaded rows, and carried rows with neither a final
        // height nor a positive stored one. Other carried rows keep their old estimate or
        // measurement.
        for (int r = 0; r < sec.rows; ++r) {
            if (filled[size_t(r)] && sec.measured[size_t(r)])
                continue;
            if (filled[size_t(r)] && sec.heights[size_t(r)] > 0)
                continue;
            RowHeight h = rowHeightFor({ ns, r });
            sec.heights[size_t(r)] = h.value;
            sec.measured[size_t(r)] = h.isFinal;
        }
    }
    // Row deletions aimed at a section that did not exist are rejected only here, after the new
    // model is built but before anything is swapped in.
    for (auto& [os, rows] : b.deletedRows)
        if (os < 0 || os >= oldCount)
            fail("delete of rows in section " + std::to_string(os) + " which does not exist before the update");

    // Cells on screen follow their rows; the ones of deleted or reloaded rows leave.
    std::vector<Visible> moved;
    std::vector<TableViewCell*> leaving;
    for (const Visible& v : m_visible) {
        int ns = oldToNew[size_t(v.path.section)];
        // A cell leaves when its section was deleted or reloaded, or its row was deleted or
        // reloaded. Every other cell moves to its new index path.
        bool gone = ns < 0 || b.reloadedSections.count(v.path.section) || indicesIn(b.deletedRows, v.path.section).count(v.path.row)
            || indicesIn(b.reloadedRows, v.path.section).count(v.path.row);
        if (gone) {
            leaving.push_back(v.cell);
            continue;
        }
        // The new row index uses the old section's deletions and the new section's insertions.
        int nr = indexAfterUpdate(v.path.row, indicesIn(b.deletedRows, v.path.section), indicesIn(b.insertedRows, ns));
        moved.push_back({ { ns, nr }, v.cell });
    }
    // Sorting restores the order that the binary search in cellForRow needs.
    std::sort(moved.begin(), moved.end(), [](const Visible& a, const Visible& c) { return a.path < c.path; });
    if (m_selected) {
        // A selection in a deleted section, or on a deleted row, is cleared. A selection on a
        // reloaded row or in a reloaded section is kept at its new index.
        int ns = m_selected->section < oldCount ? oldToNew[size_t(m_selected->section)] : -1;
        if (ns < 0 || indicesIn(b.deletedRows, m_selected->section).count(m_selected->row))
            m_selected.reset();
        else
            m_selected = IndexPath { ns, indexAfterUpdate(m_selected->row, indicesIn(b.deletedRows, m_selected->section), indicesIn(b.insertedRows, ns)) };
    }
    m_sections = std::move(next);
    m_visible = std::move(moved);
    for (int s = 0; s < newCount; ++s)
        measureSectionChrome(s);
    // All section headers and footers go back to the pool because their sections may have moved.
    // The layout below fetches them again.
    for (auto* map : { &m_headers, &m_footers }) {
        for (auto& [s, v] : *map)
            m_hfPool.recycle(v);
        map->clear();
    }
    recomputeOffsets();

    // Nothing is animated while the table is not in a window.
    bool animated = b.animated && window() != nullptr;
    for (TableViewCell* cell : leaving) {
        if (!animated) {
            enqueue(cell);
            continue;
        }
        // Fades out where it was, then goes back to the pool.
        animate(kAnimation, [cell] { cell->setAlpha(0); }, platform::guard(*this, [this, cell](bool) {
            cell->setAlpha(1);
            enqueue(cell);
        }));
    }
    // Cells of deleted rows are still subviews while they fade; they must not be taken as visible.
    layoutVisible(animated);
    // An update also re-measures the rows on screen (cells whose content grew).
    remeasureVisibleRows(animated);
    if (completion) {
        // An animated commit reports completion after the animation's duration; an unanimated one
        // reports it on a later turn of the main loop.
        if (animated)
            platform::mainLoop().postAfter(platform::seconds(kAnimation), [completion = std::move(completion)] { completion(true); });
        else
            platform::mainLoop().post([completion = std::move(completion)] { completion(true); });
    }
}

void TableView::remeasureVisibleRows(bool animated)
{
    bool changed = false;
    // first starts past the last section, so it moves only if some row changed.
    int first = int(m_sections.size());
    for (const Visible& v : m_visible) {
        Section& sec = m_sections[size_t(v.path.section)];
        RowHeight fixed = rowHeightFor(v.path);
        // Fixed heights are taken as given. Self-sizing visible cells are measured again at
        // content width and rounded up.
        double h = fixed.isFinal ? fixed.value : std::ceil(v.cell->sizeThatFits({ contentWidth(), 0 }).height);
        if (std::abs(h - sec.heights[size_t(v.path.row)]) > 0.01) {
            sec.heights[size_t(v.path.row)] = h;
            changed = true;
            first = std::min(first, v.path.section);
        }
        sec.measured[size_t(v.path.row)] = 1;
    }
    if (!changed)
        return;
    // Only when some height changed are offsets recomputed from the first changed section and
    // cells laid out again, which moves the rows below those that grew.
    recomputeOffsets(first);
    layoutVisible(animated && window() != nullptr);
}

} // namespace platform::kit
