/*
 * Exercises a collection view laid out by a FlowLayout. Items acts as both data source and
 * delegate: it hands out cells tagged with their item's value and records each selection. The
 * fixture's make() fills the model and adds a full-screen collection view with its "item" and
 * "header" factories registered. It then lays the window out, so frames and cells exist before the
 * first query. The tests check computed item frames, hit-testing across gaps, cell reuse while
 * scrolling, tap selection, paging after a drag, and batch deletes that must match the model.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/CollectionView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

// The cell's tag is the item's value rather than its row, so after a delete a test can tell which
// item a row now shows.
struct Items : CollectionViewDataSource, CollectionViewDelegate {
    std::vector<int> items;
    std::vector<IndexPath> selected;
    int numberOfItems(CollectionView&, int) override { return int(items.size()); }
    CollectionViewCell& cellForItem(CollectionView& c, IndexPath p) override
    {
        CollectionViewCell& cell = c.dequeueReusableCell("item", p);
        cell.setTag(items[size_t(p.row)]);
        return cell;
    }
    // Every section gets a header, dequeued by the same identifier make() registers.
    CollectionReusableView* viewForHeader(CollectionView& c, int s) override { return &c.dequeueReusableHeader("header", s); }
    void didSelectItem(CollectionView&, IndexPath p) override { selected.push_back(p); }
};

class CollectionViewTest : public ::testing::Test {
protected:
    CollectionViewTest() { Application::ensure(); }
    // Appends the values 0 to count − 1 to the model, then lays the window out so cells exist
    // before the test queries them.
    CollectionView* make(FlowLayout layout, int count)
    {
        for (int i = 0; i < count; ++i)
            model.items.push_back(i);
        auto* c = window.addSubview(std::make_unique<CollectionView>(layout));
        c->setFrame({ 0, 0, 320, 480 });
        // No inset adjustment, so item frames come only from the layout's own insets, which is
        // what the expected numbers assume.
        c->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        c->registerCell("item", [] { return std::make_unique<CollectionViewCell>(); });
        c->registerHeader("header", [] { return std::make_unique<CollectionReusableView>(); });
        c->setDataSource(&model);
        c->setCollectionDelegate(&model);
        window.layoutIfNeeded();
        return c;
    }
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    TestDriver driver { window };
    Items model;
};

TEST_F(CollectionViewTest, GridWrapsUnderAHeaderAndReusesCells)
{
    // Two columns: (320 − 48) / 2 − 1 wide, as the category grid does.
    FlowLayout grid;
    // With 16-point insets and spacing, two 135-wide items fill 16 + 135 + 16 + 135 + 16 = 318 of
    // the 320 points.
    grid.itemSize = { 135, 100 };
    grid.minimumInteritemSpacing = 16;
    grid.minimumLineSpacing = 16;
    grid.sectionInset = { 16, 16, 16, 16 };
    grid.headerReferenceSize = { 0, 40 };
    CollectionView* c = make(grid, 100);
    // Item 0 starts at x 16 (left inset) and y 40 + 16 = 56 (header, then top inset). Item 1
    // starts at x 16 + 135 + 16 = 167. Item 2 wraps to y 56 + 100 + 16 = 172.
    EXPECT_EQ(c->frameForItem({ 0, 0 }), (Rect { 16, 56, 135, 100 }));
    EXPECT_EQ(c->frameForItem({ 0, 1 }), (Rect { 167, 56, 135, 100 }));
    EXPECT_EQ(c->frameForItem({ 0, 2 }), (Rect { 16, 172, 135, 100 }));
    EXPECT_NE(c->headerView(0), nullptr);
    // The point (200, 200) lies in the second row (y 172 to 272) and the second column (x 167 to
    // 302), which is item 3.
    EXPECT_EQ(c->indexPathForItem({ 200, 200 }), (IndexPath { 0, 3 }));
    // x 155 falls between the first column's right edge at 151 and the second column's left edge
    // at 167, so no item is hit.
    EXPECT_EQ(c->indexPathForItem({ 155, 200 }), std::nullopt); // the gap
    size_t first = c->liveCellCount();
    c->scrollToItem({ 0, 80 }, ScrollPosition::Top, false);
    EXPECT_NE(c->cellForItem({ 0, 80 }), nullptr);
    EXPECT_EQ(c->cellForItem({ 0, 0 }), nullptr);
    // Jumping to item 80 must reuse the cells already made rather than keep making new ones.
    EXPECT_LE(c->liveCellCount(), first + 2);
    // The item's centre is converted out of the collection view's coordinates before it is handed
    // to the driver.
    driver.tap(c->convertTo(c->frameForItem({ 0, 81 }).center(), nullptr));
    EXPECT_EQ(model.selected, (std::vector<IndexPath> { { 0, 81 } }));
}

TEST_F(CollectionViewTest, HorizontalPagesAndBatchDelete)
{
    FlowLayout pages;
    pages.scrollDirection = ScrollDirection::Horizontal;
    // Each page fills the whole 320 × 480 view and has no spacing, so page n begins at offset 320
    // × n.
    pages.itemSize = { 320, 480 };
    pages.minimumLineSpacing = 0;
    CollectionView* c = make(pages, 5);
    c->isPagingEnabled = true;
    // A 200-point leftward drag followed by time to settle snaps to the next page, at offset 320.
    driver.drag({ { 300, 200 }, { 100, 200 } }, 6, 0.1);
    driver.advance(2);
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(c->contentOffset().x, 320);
    // The model change and deleteItems happen in the same batch, so the new count, 4, agrees with
    // the 5 − 1 deleted.
    c->performBatchUpdates([&] {
        model.items.erase(model.items.begin());
        c->deleteItems({ { 0, 0 } });
    });
    EXPECT_EQ(c->numberOfItems(0), 4);
    // Row 1 now shows the value 2, because the item that held 0 is gone.
    EXPECT_EQ(c->cellForItem({ 0, 1 })->tag(), 2);
    // Deleting an item without changing the model leaves the data source at 4 against an expected
    // 3, so the batch throws.
    EXPECT_THROW(c->performBatchUpdates([&] { c->deleteItems({ { 0, 0 } }); }), InconsistentUpdateError);
}

} // namespace
