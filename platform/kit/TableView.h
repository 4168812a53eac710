#pragma once

#include "platform/kit/ReusePool_p.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableViewCell.h"

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::kit {

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};
std::string toString(const IndexPath& p);

class TableView;

// The rows a table shows.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    // Dequeue a cell with `tableView.dequeueReusableCell(id, indexPath)` and fill it.
    virtual TableViewCell& cellForRow(TableView&, IndexPath) = 0;
    virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
    // The row that shows the item a cell's itemKey names now; none when the item is no longer in
    // the list or the rows are not told apart by item.
    virtual std::optional<IndexPath> indexPathForItem(TableView&, const std::string& /*itemKey*/) { return std::nullopt; }
};

// Sizes, header views and selection. Heights may return `TableView::kAutomaticDimension`.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double heightForRow(TableView&, IndexPath);
    virtual double estimatedHeightForRow(TableView&, IndexPath);
    virtual double heightForHeader(TableView&, int section);
    virtual double heightForFooter(TableView&, int section);
    // A header view dequeued with `dequeueReusableHeaderFooter`, or null for the title (if any).
    virtual TableViewHeaderFooterView* viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual TableViewHeaderFooterView* viewForFooter(TableView&, int /*section*/) { return nullptr; }
    // Return the row to select, or nullopt to refuse.
    virtual std::optional<IndexPath> willSelectRow(TableView&, IndexPath p) { return p; }
    virtual void didSelectRow(TableView&, IndexPath) { }
    virtual void didDeselectRow(TableView&, IndexPath) { }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) { }
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) { }
};

enum class TableViewStyle { Plain, Grouped, InsetGrouped };
enum class RowAnimation { None, Automatic, Fade };
enum class ScrollPosition { None, Top, Middle, Bottom };
enum class SeparatorStyle { None, SingleLine };

// Batch updates that do not match the data source's new counts. A programming error: thrown so it
// cannot pass unnoticed.
class InconsistentUpdateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A scrolling list of rows in sections. Only the rows on screen (and a small margin) have cells;
// cells leaving the screen go back to a pool per reuse identifier. Row heights come from the
// delegate, from `rowHeight`, or from the cells themselves (`kAutomaticDimension`: measured with
// sizeThatFits when the row first shows; estimated until then). Main thread.
class TableView : public ScrollView {
public:
    static constexpr double kAutomaticDimension = -1;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    const char* className() const override { return "TableView"; }
    TableViewStyle style() const { return m_style; }

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* ds);
    TableViewDelegate* tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(TableViewDelegate* d);

    // Reuse ----------------------------------------------------------------------------------------
    void registerCell(const std::string& reuseId, std::function<std::unique_ptr<TableViewCell>()> factory);
    void registerHeaderFooter(const std::string& reuseId, std::function<std::unique_ptr<TableViewHeaderFooterView>()> factory);
    // A cell from the pool or a new one; an unregistered identifier is a programming error.
    TableViewCell& dequeueReusableCell(const std::string& reuseId, IndexPath indexPath);
    TableViewHeaderFooterView& dequeueReusableHeaderFooter(const std::string& reuseId);
    // Cells made so far that are still alive (on screen or pooled).
    size_t liveCellCount() const;

    // Sizes ------------------------------------------------------------------------------------------
    double rowHeight = kAutomaticDimension;
    double estimatedRowHeight = 44;
    double sectionHeaderHeight = kAutomaticDimension;
    double sectionFooterHeight = kAutomaticDimension;
    // Rows laid out beyond the visible area, above and below.
    double preloadMargin = 0;

    // Look --------------------------------------------------------------------------------------------
    SeparatorStyle separatorStyle = SeparatorStyle::SingleLine;
    Color separatorColor = Color::dynamic(Color::hex(0x3C3C43, 0.29), Color::hex(0x545458, 0.6));
    EdgeInsets separatorInset { 0, 16, 0, 0 };
    void setTableHeaderView(std::unique_ptr<View> v);
    View* tableHeaderView() const { return m_tableHeader; }
    void setTableFooterView(std::unique_ptr<View> v);
    View* tableFooterView() const { return m_tableFooter; }
    bool allowsSelection = true;

    // Data -----------------------------------------------------------------------------------------------
    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;

    // Batch updates: inside `updates`, change the model and call the insert / delete / reload
    // methods (deletions and reloads in old indices, insertions in new ones). Afterwards the counts
    // must add up, or InconsistentUpdateError is thrown. The completion runs when the animations end.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertRows(const std::vector<IndexPath>& rows, RowAnimation a = RowAnimation::Automatic);
    void deleteRows(const std::vector<IndexPath>& rows, RowAnimation a = RowAnimation::Automatic);
    void reloadRows(const std::vector<IndexPath>& rows, RowAnimation a = RowAnimation::Automatic);
    void insertSections(const std::vector<int>& sections, RowAnimation a = RowAnimation::Automatic);
    void deleteSections(const std::vector<int>& sections, RowAnimation a = RowAnimation::Automatic);
    void reloadSections(const std::vector<int>& sections, RowAnimation a = RowAnimation::Automatic);
    // Asks the cells on screen for their heights again (after their content changed size).
    void remeasureVisibleRows(bool animated = true);

    // Queries ---------------------------------------------------------------------------------------------
    // The cell showing `p`, or null when the row is off screen.
    TableViewCell* cellForRow(IndexPath p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The row under `p` (content coordinates), if any.
    std::optional<IndexPath> indexPathForRow(Point p) const;
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    TableViewHeaderFooterView* headerView(int section) const;
    TableViewHeaderFooterView* footerView(int section) const;
    Rect rectForRow(IndexPath p) const;
    Rect rectForSection(int section) const;
    Rect rectForHeader(int section) const;
    Rect rectForFooter(int section) const;
    void scrollToRow(IndexPath p, ScrollPosition position, bool animated);

    // Selection --------------------------------------------------------------------------------------------
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(std::optional<IndexPath> p, bool animated, ScrollPosition position = ScrollPosition::None);
    void deselectRow(IndexPath p, bool animated);
    // Called by cells when the finger lifts on them.
    void cellTapped(TableViewCell& cell);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange(Point oldOffset) override;

private:
    struct Section {
        int rows = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> heights;  // per row
        std::vector<uint8_t> measured; // per row: height is final
        std::vector<double> tops;     // per row, relative to the section's top (after the header)
        double top = 0;               // in content coordinates
        double height = 0;            // header + rows + footer
    };
    struct Batch {
        std::set<int> insertedSections, deletedSections, reloadedSections;
        std::map<int, std::set<int>> insertedRows, deletedRows, reloadedRows; // by section
        bool animated = false;
    };
    struct Visible {
        IndexPath path;
        TableViewCell* cell;
    };

    void loadSections();
    void measureSectionChrome(int s);
    void recomputeOffsets(int fromSection = 0);
    // Shows cells for the rows in the visible area (plus preloadMargin), measuring self-sizing rows
    // as they appear, and places them and the table's header and footer.
    void layoutVisible(bool animatedMoves = false);
    void remeasureForWidth();
    void showRowsIn(const Rect& area, bool animatedMoves);
    std::vector<IndexPath> rowsIn(const Rect& area) const;
    void releaseCellsNotIn(const std::vector<IndexPath>& wanted);
    // Gives the wanted rows cells and measures the new self-sizing ones; returns the first section
    // whose heights changed, if any.
    std::optional<int> showAndMeasure(const std::vector<IndexPath>& wanted, const Rect& area, bool animatedMoves);
    void placeVisibleCells(bool animated);
    void placeTableHeaderAndFooter();
    void enqueue(TableViewCell* cell);
    void place(TableViewCell& cell, IndexPath p);
    // A row's height from the delegate, or its estimate while it still has to be measured.
    struct RowHeight {
        double value;
        bool isFinal;
    };
    RowHeight rowHeightFor(IndexPath p);
    double groupedInset() const;
    double contentWidth() const;
    Batch& batch();
    void commitBatch(Batch& b, std::function<void(bool)> completion);
    void updateHeaderFooterViews();
    TableViewCell* insertSubviewAt0(std::unique_ptr<TableViewCell> cell);

    TableViewStyle m_style;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    ReusePool<TableViewCell> m_cellPool;
    ReusePool<TableViewHeaderFooterView> m_hfPool;
    size_t m_liveCells = 0;
    std::vector<Section> m_sections;
    std::vector<Visible> m_visible; // sorted by path
    std::map<int, TableViewHeaderFooterView*> m_headers;
    std::map<int, TableViewHeaderFooterView*> m_footers;
    View* m_tableHeader = nullptr;
    View* m_tableFooter = nullptr;
    std::optional<IndexPath> m_selected;
    std::optional<Batch> m_batch;
    int m_batchDepth = 0;
    bool m_loaded = false;
    bool m_inLayout = false;
    double m_layoutWidth = -1;
};

} // namespace platform::kit
