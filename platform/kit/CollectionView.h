/*
 * Declares the collection's cell and header view types, the data source and delegate interfaces,
 * the flow layout settings and the collection view itself. The view asks the data source for
 * counts, cells and headers, and asks the delegate for sizes and to report selections. It owns
 * reuse pools that cells and headers return to. Each cell keeps a back pointer to the view so that
 * a tap can reach cellTapped. Frames for every item are stored per section, but only items on
 * screen have cells.
 */
#pragma once

#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::kit {

class CollectionView;

// An item of a collection view; reused by identifier like table cells.
class CollectionViewCell : public View {
public:
    CollectionViewCell();
    const char* className() const override { return "CollectionViewCell"; }
    const std::string& reuseIdentifier() const { return m_reuseId; }
    View& contentView() const { return *m_content; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s) { m_selected = s; }
    virtual void prepareForReuse() { }
    void layoutSubviews() override { m_content->setFrame(bounds()); }
    void touchesEnded(const Touch& t) override;
    // The cell accepts keyboard presses only once a collection has taken it.
    bool acceptsKeyboardPress() const override { return m_collection != nullptr; }

private:
    friend class CollectionView;
    std::string m_reuseId;
    View* m_content = nullptr;
    bool m_selected = false;
    // This pointer is set when the cell is dequeued or laid out; a cell never handed to a
    // collection keeps it null.
    CollectionView* m_collection = nullptr;
};

// A section header (or other supplementary view) of a collection view.
class CollectionReusableView : public View {
public:
    const char* className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return m_reuseId; }
    virtual void prepareForReuse() { }

private:
    friend class CollectionView;
    std::string m_reuseId;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    // The default is one section.
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    // layoutVisible keeps the returned cell and later hands it to this view's reuse pool, so it is
    // normally one from dequeueReusableCell.
    virtual CollectionViewCell& cellForItem(CollectionView&, IndexPath) = 0;
    // The section header; null for none.
    virtual CollectionReusableView* viewForHeader(CollectionView&, int /*section*/) { return nullptr; }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // Sizes default to the layout's.
    virtual std::optional<Size> sizeForItem(CollectionView&, IndexPath) { return std::nullopt; }
    virtual std::optional<Size> sizeForHeader(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual void didSelectItem(CollectionView&, IndexPath) { }
};

enum class ScrollDirection { Vertical, Horizontal };

// Items in lines: rows that wrap when scrolling vertically, columns when scrolling sideways.
struct FlowLayout {
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size itemSize { 50, 50 };
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    // Only the component along the scroll direction is used; the header spans the view's full
    // cross extent.
    Size headerReferenceSize; // height (vertical) or width (horizontal); zero for none
};

// A scrolling grid of items laid out by a flow layout, with section headers, reuse, batch deletes
// and inserts checked like a table's, and selection. Only items on screen have cells. Main thread.
class CollectionView : public ScrollView {
public:
    explicit CollectionView(FlowLayout layout = {});
    ~CollectionView() override;
    const char* className() const override { return "CollectionView"; }

    const FlowLayout& layout() const { return m_layout; }
    void setLayout(FlowLayout layout);
    void setDataSource(CollectionViewDataSource* ds);
    void setCollectionDelegate(CollectionViewDelegate* d);

    void registerCell(const std::string& reuseId, std::function<std::unique_ptr<CollectionViewCell>()> factory);
    void registerHeader(const std::string& reuseId, std::function<std::unique_ptr<CollectionReusableView>()> factory);
    CollectionViewCell& dequeueReusableCell(const std::string& reuseId, IndexPath p);
    CollectionReusableView& dequeueReusableHeader(const std::string& reuseId, int section);
    // This counts cells built by factories; reuses do not change it.
    size_t liveCellCount() const { return m_liveCells; }

    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfItems(int section) const;
    // Only the outermost call applies the recorded changes. It throws InconsistentUpdateError when
    // the data source's new counts disagree with them.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void deleteItems(const std::vector<IndexPath>& items);
    void insertItems(const std::vector<IndexPath>& items);

    CollectionViewCell* cellForItem(IndexPath p) const;
    std::optional<IndexPath> indexPathForItem(Point p) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::vector<CollectionViewCell*> visibleCells() const;
    CollectionReusableView* headerView(int section) const;
    Rect frameForItem(IndexPath p) const;
    void scrollToItem(IndexPath p, ScrollPosition position, bool animated);
    // The page the offset shows when paging sideways (or down).
    int currentPage() const;

    std::optional<IndexPath> selectedItem() const { return m_selected; }
    void selectItem(std::optional<IndexPath> p);
    // Cells call this when a tap ends inside them; it selects the cell's path and tells the
    // delegate.
    void cellTapped(CollectionViewCell& cell);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange(Point old) override;

private:
    struct Section {
        Rect header;
        std::vector<Rect> items;
    };
    struct Batch {
        // Rows are kept per section as sets, so a row listed twice counts once in the balance
        // check.
        std::map<int, std::set<int>> deleted, inserted;
    };
    void computeLayout();
    void layoutVisible();
    void enqueue(CollectionViewCell* cell);

    FlowLayout m_layout;
    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_delegate = nullptr;
    ReusePool<CollectionViewCell> m_pool;
    ReusePool<CollectionReusableView> m_headerPool;
    // Holds only on-screen items, ordered by path.
    std::map<IndexPath, CollectionViewCell*> m_visible;
    // Headers currently on screen, keyed by section.
    std::map<int, CollectionReusableView*> m_headers;
    std::vector<Section> m_sections;
    std::optional<Batch> m_batch;
    // This counts open performBatchUpdates calls; changes are applied when it returns to zero.
    int m_batchDepth = 0;
    size_t m_liveCells = 0;
    // False until frames match the current layout, data source and delegate; the setters clear it.
    bool m_loaded = false;
    bool m_inLayout = false;
    // The bounds size the stored frames were computed for; a different size forces a recompute.
    Size m_layoutSize;
    // The selection is kept by path even while its cell is off screen or not yet created.
    std::optional<IndexPath> m_selected;
};

} // namespace platform::kit
