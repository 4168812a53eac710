/*
 * Exercises the table view against an in-memory model that acts as both its data source and its
 * delegate, covering cell reuse for off-screen rows, self-sizing and re-measured row heights,
 * header heights per style, point hit testing, batch updates and their consistency checks,
 * inset-grouped corner masking, tap selection and scroll-to-row positions. Each test fills the
 * model's fields first and then calls setUp, which creates the table, wires in the model and lays
 * the window out once. Tests read results right after setUp, so the model must already be complete
 * by then. Animations and completion callbacks run only when the test driver advances virtual
 * time.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

// Rows of text per section; a delegate that records what happens.
struct Model : TableViewDataSource, TableViewDelegate {
    // One inner vector per section: the outer size is the section count, the inner sizes are the
    // row counts, and each string becomes that row's label text.
    std::vector<std::vector<std::string>> sections;
    // Indexed by section; any section past the end of this vector gets an empty title.
    std::vector<std::string> headerTitles;
    // When set, every row gets this height; when empty, the base delegate's height is used, which
    // is what lets the self-sizing tests measure cells.
    std::optional<double> fixedHeight;
    // Same rule as fixedHeight, but for section headers; HeaderHeightsAutomaticFixedAndTiny relies
    // on both the set and the empty case.
    std::optional<double> headerHeight;
    // Every index path passed to didSelectRow, in call order, so tests can tell both which row was
    // tapped and how many selections happened.
    std::vector<IndexPath> selected;
    int cellRequests = 0;

    int numberOfSections(TableView&) override { return int(sections.size()); }
    // The section index is used without a bounds check, so the table must only ask for sections
    // below numberOfSections.
    int numberOfRows(TableView&, int s) override { return int(sections[size_t(s)].size()); }
    // Dequeues through the "row" identifier that setUp registers. Setting the line count to 0 lets
    // the label wrap, so self-sized rows grow with their text.
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        ++cellRequests;
        TableViewCell& c = t.dequeueReusableCell("row", p);
        c.textLabel().setNumberOfLines(0);
        c.textLabel().setText(sections[size_t(p.section)][size_t(p.row)]);
        return c;
    }
    std::string titleForHeader(TableView&, int s) override { return size_t(s) < headerTitles.size() ? headerTitles[size_t(s)] : ""; }
    double heightForRow(TableView& t, IndexPath p) override { return fixedHeight ? *fixedHeight : TableViewDelegate::heightForRow(t, p); }
    double heightForHeader(TableView& t, int s) override { return headerHeight ? *headerHeight : TableViewDelegate::heightForHeader(t, s); }
    void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
};

// Builds n labels numbered from zero with the given prefix, e.g. rows(3) yields "Row 0", "Row 1",
// "Row 2"; n of zero or less yields no rows.
std::vector<std::string> rows(int n, const std::string& prefix = "Row ")
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

class TableViewTest : public ::testing::Test {
protected:
    TableViewTest() { Application::ensure(); }
    // Adds a fresh table to the window and lays it out, so the model must be filled before this is
    // called.
    void setUp(TableViewStyle style = TableViewStyle::Plain)
    {
        table = window.addSubview(std::make_unique<TableView>(style));
        table->setFrame({ 0, 0, 375, 600 });
        // Stops the table from adding the device's safe-area insets, so content starts at y 0 and
        // expected offsets such as 200 for the fifth 50-point row hold on any device profile.
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        table->registerCell("row", [] { return std::make_unique<TableViewCell>(); });
        table->setDataSource(&model);
        table->setTableDelegate(&model);
        window.layoutIfNeeded();
    }
    // Declared first so it is constructed before the window and driver and destroyed after them.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    TestDriver driver { window };
    Model model;
    // Owned by the window; null until setUp runs, and the header-height test uses that to tell
    // whether an earlier table needs removing.
    TableView* table = nullptr;
};

// A 600-point-tall table with 50-point rows shows 600 / 50 = 12 rows (indices 0 to 11) and reports
// a content height of 10000 × 50 = 500000.
TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndCellsAreReused)
{
    model.sections = { rows(10000) };
    model.fixedHeight = 50;
    setUp();
    EXPECT_EQ(table->visibleCells().size(), 12u);
    EXPECT_EQ(table->contentSize().height, 500000);
    EXPECT_NE(table->cellForRow({ 0, 11 }), nullptr);
    EXPECT_EQ(table->cellForRow({ 0, 12 }), nullptr); // off screen
    // Offsets of i × 600 + 7 leave part of a row showing at both top and bottom, so 13 rows can be
    // visible; the live cell count staying within that plus 4 shows cells are recycled instead of
    // piling up. At i = 40 the offset is 24007, and 24007 / 50 puts row 480 first.
    for (int i = 1; i <= 40; ++i) {
        table->setContentOffset({ 0, i * 600.0 + 7 });
        ASSERT_LE(table->liveCellCount(), 13u + 4);
    }
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath { 0, 480 }));
    EXPECT_EQ(table->cellForRow({ 0, 480 })->textLabel().text(), "Row 480");
    EXPECT_EQ(table->cellForRow({ 0, 0 }), nullptr);
}

// Every sixth character becomes a space, giving five-letter words so the 400-character text wraps
// onto many lines. The one-line rows keep the 44-point default, and each row starts exactly where
// the previous one ends.
TEST_F(TableViewTest, SelfSizingRowsMeasureTheirCells)
{
    std::string longText(400, 'w');
    for (size_t i = 5; i < longText.size(); i += 6)
        longText[i] = ' ';
    model.sections = { { "Short", longText, "Short" } };
    setUp();
    Rect a = table->rectForRow({ 0, 0 }), b = table->rectForRow({ 0, 1 }), c = table->rectForRow({ 0, 2 });
    EXPECT_EQ(a.height(), 44);
    EXPECT_GT(b.height(), 100);
    EXPECT_EQ(b.y(), a.maxY());
    EXPECT_EQ(c.y(), b.maxY());
    EXPECT_EQ(table->cellForRow({ 0, 1 })->frame(), b);
}

// At width 200 the same text needs more lines. Returning to width 375 gives back exactly the first
// height, so heights are measured again for each width rather than kept from the narrow pass.
TEST_F(TableViewTest, SelfSizedRowsMeasureAgainAtANewWidth)
{
    std::string longText(400, 'w');
    for (size_t i = 5; i < longText.size(); i += 6)
        longText[i] = ' ';
    model.sections = { { "Short", longText, "Short" } };
    setUp();
    double wide = table->rectForRow({ 0, 1 }).height();
    table->setFrame({ 0, 0, 200, 600 });
    window.layoutIfNeeded();
    Rect narrow = table->rectForRow({ 0, 1 });
    EXPECT_GT(narrow.height(), wide + 20); // the same text takes more lines
    EXPECT_EQ(table->rectForRow({ 0, 0 }).height(), 44);
    EXPECT_EQ(table->rectForRow({ 0, 2 }).y(), narrow.maxY());
    EXPECT_EQ(table->cellForRow({ 0, 1 })->frame(), narrow);
    table->setFrame({ 0, 0, 375, 600 });
    window.layoutIfNeeded();
    EXPECT_EQ(table->rectForRow({ 0, 1 }).height(), wide);
}

// Only the cell's label changes and the model stays the same; the empty batch update alone makes
// the table measure the row again, push the following row down and notify the content-size
// observer.
TEST_F(TableViewTest, EmptyBatchUpdateRemeasuresGrownCellsAndReportsTheContentSize)
{
    model.sections = { { "One", "Two", "Three" } };
    setUp();
    std::vector<double> sizes;
    table->addContentSizeObserver([&](Size, Size now) { sizes.push_back(now.height); });
    double before = table->contentSize().height;
    // The cell's content grows in place (as a text view in a row does), then the table is told.
    std::string longText(300, 'x');
    for (size_t i = 4; i < longText.size(); i += 5)
        longText[i] = ' ';
    table->cellForRow({ 0, 1 })->textLabel().setText(longText);
    table->performBatchUpdates({});
    EXPECT_GT(table->rectForRow({ 0, 1 }).height(), 80);
    EXPECT_EQ(table->rectForRow({ 0, 2 }).y(), table->rectForRow({ 0, 1 }).maxY());
    ASSERT_FALSE(sizes.empty());
    EXPECT_GT(sizes.back(), before);
}

// With 40-point rows, a point 1 below header 0 falls in row (0, 0) and a point 1 above header 1 in
// the last row of section 0. Header 1's middle is in no row. Since h1.maxY() + 45 lies between 40
// and 80 points below header 1, it hits row (1, 1). y 5000 is past the content.
TEST_F(TableViewTest, IndexPathAtPointCrossesSectionsAndHeaders)
{
    model.sections = { rows(3), rows(3) };
    model.headerTitles = { "First", "Second" };
    model.fixedHeight = 40;
    setUp();
    Rect h1 = table->rectForHeader(1);
    EXPECT_GT(h1.height(), 10);
    EXPECT_EQ(table->indexPathForRow({ 10, table->rectForHeader(0).maxY() + 1 }), (IndexPath { 0, 0 }));
    EXPECT_EQ(table->indexPathForRow({ 10, h1.minY() - 1 }), (IndexPath { 0, 2 }));
    EXPECT_EQ(table->indexPathForRow({ 10, h1.midY() }), std::nullopt);
    EXPECT_EQ(table->indexPathForRow({ 10, h1.maxY() + 45 }), (IndexPath { 1, 1 }));
    EXPECT_EQ(table->indexPathForRow({ 10, 5000 }), std::nullopt);
    EXPECT_NE(table->headerView(0), nullptr);
    EXPECT_EQ(table->headerView(0)->accessibilityText(), "First");
}

// With no titles set, a plain table keeps a zero header height while a grouped one replaces zero
// with 18. A tiny positive height is kept exactly, an explicit 30 is kept in inset-grouped style,
// and an empty value in plain style falls back to the base delegate, which gives 0 here.
TEST_F(TableViewTest, HeaderHeightsAutomaticFixedAndTiny)
{
    struct Case {
        TableViewStyle style;
        std::optional<double> height;
        double expected;
    };
    for (auto c : { Case { TableViewStyle::Plain, 0.0, 0 }, Case { TableViewStyle::Grouped, 0.0, 18 },
             Case { TableViewStyle::Grouped, 0.0001, 0.0001 }, Case { TableViewStyle::InsetGrouped, 30.0, 30 },
             Case { TableViewStyle::Plain, std::nullopt, 0 } }) {
        // Each case builds a new table, so the one from the previous case is taken out of the
        // window first.
        if (table)
            table->removeFromSuperview();
        model.sections = { rows(2) };
        model.headerHeight = c.height;
        setUp(c.style);
        EXPECT_DOUBLE_EQ(table->rectForHeader(0).height(), c.expected);
    }
}

// Deletion names old row 1 by its index before the update and the insertions name their rows by
// their index after it. Old row 3 becomes 3 − 1 + 2 = 4 and keeps the same cell object, the count
// becomes 5 − 1 + 2 = 6, and once the animation finishes it sits at 4 × 50 = 200.
TEST_F(TableViewTest, BatchUpdatesMoveCellsAndKeepMeasuredHeights)
{
    model.sections = { rows(5) };
    model.fixedHeight = 50;
    setUp();
    TableViewCell* row3 = table->cellForRow({ 0, 3 });
    bool done = false;
    table->performBatchUpdates(
        [&] {
            // The model is edited inside the update block, next to the matching delete and insert
            // calls, so the counts agree when the table checks them at the end.
            model.sections[0].erase(model.sections[0].begin() + 1);
            model.sections[0].insert(model.sections[0].begin(), { "New A", "New B" });
            table->deleteRows({ { 0, 1 } });
            table->insertRows({ { 0, 0 }, { 0, 1 } });
        },
        [&](bool) { done = true; });
    EXPECT_EQ(table->numberOfRows(0), 6);
    EXPECT_EQ(table->cellForRow({ 0, 4 }), row3); // row 3 → minus one deleted → plus two inserted
    EXPECT_EQ(table->cellForRow({ 0, 0 })->textLabel().text(), "New A");
    driver.advance(0.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(row3->frame().y(), 200);
}

// Rows that set their own corner radius on every layout pass round only their section's outer
// corners, also after an update lays them out again.
TEST_F(TableViewTest, InsetGroupedRowsRoundOnlyTheSectionsOuterCorners)
{
    // Sets a 24-point radius on every layout pass, which could round all four corners. The test
    // checks that the table's corner mask still limits rounding to the section's first and last
    // rows, including after the insertion turns the old last row into a middle row.
    struct RoundedCell : TableViewCell {
        void layoutSubviews() override
        {
            TableViewCell::layoutSubviews();
            setCornerRadius(24);
        }
    };
    model.sections = { rows(3) };
    model.fixedHeight = 50;
    setUp(TableViewStyle::InsetGrouped);
    // Registering again under the same identifier and reloading replaces the existing cells with
    // RoundedCell instances.
    table->registerCell("row", [] { return std::make_unique<RoundedCell>(); });
    table->reloadData();
    window.layoutIfNeeded();
    table->performBatchUpdates([&] { model.sections[0].push_back("Row 3"); table->insertRows({ { 0, 3 } }); }, {});
    driver.advance(0.5);
    window.layoutIfNeeded();
    EXPECT_EQ(table->cellForRow({ 0, 0 })->maskedCorners(), uint8_t(TopLeft | TopRight));
    for (int row : { 1, 2 })
        EXPECT_EQ(table->cellForRow({ 0, row })->maskedCorners(), 0) << row;
    EXPECT_EQ(table->cellForRow({ 0, 3 })->maskedCorners(), uint8_t(BottomLeft | BottomRight));
}

// Each mismatch is one kind of disagreement: a model change with no table call, a table call with
// no model change, a delete index past the section's 2 rows, and a removed section with no
// deleteSections.
TEST_F(TableViewTest, MismatchedBatchUpdatesThrow)
{
    model.sections = { rows(5), rows(2) };
    setUp();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    std::vector<Case> cases = {
        { "row added without insert", [&] { model.sections[0].push_back("x"); } },
        { "insert without a row", [&] { table->insertRows({ { 0, 0 } }); } },
        { "delete past the end", [&] { model.sections[1].pop_back(); table->deleteRows({ { 1, 5 } }); } },
        { "section removed without delete", [&] { model.sections.pop_back(); } },
    };
    // Each case starts again from five and two rows, reloaded, so only the change under test can
    // cause the mismatch.
    for (auto& c : cases) {
        model.sections = { rows(5), rows(2) };
        table->reloadData();
        EXPECT_THROW(table->performBatchUpdates(c.change), InconsistentUpdateError) << c.name;
    }
    model.sections = { rows(5), rows(2) };
    table->reloadData();
    // Deleting section 0 and appending a 3-row section leaves the old 2-row section first.
    // reloadRows names (1, 1) by its index before the update, which is new (0, 1), where the
    // changed text then shows.
    EXPECT_NO_THROW(table->performBatchUpdates([&] {
        model.sections.erase(model.sections.begin());
        model.sections.push_back(rows(3));
        model.sections[0][1] = "changed";
        table->deleteSections({ 0 });
        table->insertSections({ 1 });
        table->reloadRows({ { 1, 1 } });
    }));
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->cellForRow({ 0, 1 })->textLabel().text(), "changed");
}

// With 50-point rows, y 125 falls in row 2, which spans 100 to 150. An animated deselect still
// clears the selection state at once.
TEST_F(TableViewTest, TapSelectsAndDeselectFades)
{
    model.sections = { rows(20) };
    model.fixedHeight = 50;
    setUp();
    driver.tap({ 100, 125 });
    EXPECT_EQ(model.selected, (std::vector<IndexPath> { { 0, 2 } }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    EXPECT_TRUE(table->cellForRow({ 0, 2 })->isSelected());
    table->deselectRow({ 0, 2 }, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRow({ 0, 2 })->isSelected());
    // A drag scrolls and selects nothing.
    driver.drag({ 100, 400 }, { 100, 200 });
    EXPECT_EQ(model.selected.size(), 1u);
}

// Row 50 starts at 50 × 50 = 2500. Top puts that at the offset; Middle centres the row at 2525 −
// 300 = 2225; Bottom aligns its end, giving 2550 − 600 = 1950.
TEST_F(TableViewTest, ScrollToRowPositions)
{
    model.sections = { rows(100) };
    model.fixedHeight = 50;
    setUp();
    struct Case {
        ScrollPosition position;
        double offset;
    };
    for (auto c : { Case { ScrollPosition::Top, 2500 }, Case { ScrollPosition::Middle, 2500 - 275 },
             Case { ScrollPosition::Bottom, 2550 - 600 } }) {
        table->scrollToRow({ 0, 50 }, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset);
        EXPECT_NE(table->cellForRow({ 0, 50 }), nullptr);
    }
    // Top for the last row would be 4950, but the offset is limited to content height minus view
    // height, 5000 − 600 = 4400.
    table->scrollToRow({ 0, 99 }, ScrollPosition::Top, true);
    driver.advance(1);
    EXPECT_EQ(table->contentOffset().y, 5000 - 600);
}

} // namespace
