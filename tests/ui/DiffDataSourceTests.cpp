/*
 * Tests the list diffing in DiffDataSource and a DiffAdapter driving a real TableView through it.
 * The static part checks which changes diff reports and in what order, when hasMoves fires, the
 * index lookups and SectionItem equality. The fixture builds a 375 by 300 table with 50-point
 * rows, so six rows fit on screen, and attaches an adapter whose delegate list ends with Rows.
 * Tests call update, settle layout and the virtual clock, then read cells, bind records and shown
 * titles. Row's payload is left out of its content check, which gives the tests a change the diff
 * must ignore.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/RowDelegate.h"
#include "ui/TableHeaderCell.h"

#include <gtest/gtest.h>

using namespace platform::kit;
using Change = DiffDataSource::Change;

namespace {

// A row with a shown title and a payload the comparison leaves out.
struct Row : ListItem {
    Row(std::string id, std::string title, int payload = 0)
        : ListItem(std::move(id)), title(std::move(title)), payload(payload) { }
    std::string title;
    int payload;
    // Content matches only another Row with an equal id and title. sameItemClass gives null for
    // any other class, and the payload is never compared, so a payload-only change counts as no
    // change.
    bool isContentTheSame(const ListItem& other) const override
    {
        auto* o = sameItemClass<Row>(other);
        return o && o->id == id && o->title == title;
    }
};

// A second ListItem class, used to show that content never matches across classes even when the
// ids are equal.
struct OtherRow : ListItem {
    using ListItem::ListItem;
};

// Cell for the Rows delegate; the identifier passed here matches Rows::identifier.
struct RowCell : CustomizedTableViewCell {
    RowCell() : CustomizedTableViewCell("RowDelegate") { }
    std::vector<bool> binds; // isUpdate of each bind
};

struct Rows : RowDelegate<Rows, RowCell> {
    using Item = Row;
    std::string identifier() const override { return "RowDelegate"; }
    bool relayout = false;
    // needsRelayout answers with this flag whatever the two items are.
    bool needsRelayout(const ListItem&, const ListItem&) const override { return relayout; }

    // Sets the shown title and logs isUpdate, so a test can tell a fresh bind (false) from an
    // in-place refresh (true).
    void bindItem(RowCell& cell, const Row& item, bool isUpdate)
    {
        cell.textLabel().setText(item.title);
        cell.binds.push_back(isUpdate);
    }
};

// An empty title becomes "Row " plus the id, so row("a") shows "Row a", and row("a", "Row a", 7)
// differs from it only in payload.
ListItemPtr row(std::string id, std::string title = "", int payload = 0)
{
    if (title.empty())
        title = "Row " + id;
    return makeItem<Row>(id, title, payload);
}

// Takes the id first at call sites and passes the arguments on in SectionItem's own order: items,
// id, title.
SectionItem section(std::string id, std::vector<ListItemPtr> items, std::optional<std::string> title = std::nullopt)
{
    return SectionItem(std::move(items), std::move(id), std::move(title));
}

std::vector<std::string> ids(std::initializer_list<const char*> list) { return { list.begin(), list.end() }; }

struct Recorder : DiffAdapterListener {
    std::vector<std::string> clicks, longClicks;
    int scrolls = 0;
    void onItemClick(const ListItemPtr& item) override { clicks.push_back(item->id); }
    void onItemLongClick(const ListItemPtr& item) override { longClicks.push_back(item->id); }
    void onScroll() override { ++scrolls; }
};

} // namespace

// The expected lists also fix the order of changes: removals come before updates and additions,
// and section removals come before section or row additions. Rows inside an added or removed
// section are covered by the section change and are never listed on their own, as the last two
// cases show.
TEST(DiffTest, ChangesByKind)
{
    struct Case {
        const char* name;
        std::vector<SectionItem> before, after;
        std::vector<DiffDataSource::DiffItem> expected;
    };
    auto a = row("a"), b = row("b"), c = row("c"), d = row("d");
    const Case cases[] = {
        { "equal lists", { section("s", { a, b }) }, { section("s", { a, b }) }, {} },
        { "payload only", { section("s", { a }) }, { section("s", { row("a", "Row a", 7) }) }, {} },
        { "row removed at the end, another changed", { section("s", { a, b, c }) }, { section("s", { row("a", "new"), b }) },
            { { Change::REMOVE, ids({ "c" }) }, { Change::UPDATE, ids({ "a" }) } } },
        { "rows added", { section("s", { a }) }, { section("s", { a, b, c }) }, { { Change::ADD, ids({ "b", "c" }) } } },
        { "added and removed", { section("s", { a, b }) }, { section("s", { a, c }) },
            { { Change::REMOVE, ids({ "b" }) }, { Change::ADD, ids({ "c" }) } } },
        { "section swapped for another", { section("s", { a }), section("t", { b }) }, { section("s", { a }), section("u", { c, d }) },
            { { Change::REMOVE_SECTION, ids({ "t" }) }, { Change::ADD_SECTION, ids({ "u" }) } } },
        { "rows of removed sections are not rows", { section("s", { a }), section("t", { b }) }, { section("s", { a, c }) },
            { { Change::REMOVE_SECTION, ids({ "t" }) }, { Change::ADD, ids({ "c" }) } } },
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(DiffDataSource::diff(tc.before, tc.after), tc.expected);
    }
}

// hasMoves is true when a kept row changes position or section, or when kept sections change
// order. Pure insertions and removals, or a new section placed between kept ones, leave the
// relative order intact and give false.
TEST(DiffTest, MovesAreDetected)
{
    auto a = row("a"), b = row("b"), c = row("c");
    struct Case {
        const char* name;
        std::vector<SectionItem> before, after;
        bool moves;
    };
    const Case cases[] = {
        { "reorder within a section", { section("s", { a, b, c }) }, { section("s", { c, a, b }) }, true },
        { "row to another kept section", { section("s", { a, b }), section("t", { c }) }, { section("s", { a }), section("t", { b, c }) }, true },
        { "kept sections reordered", { section("s", { a }), section("t", { b }) }, { section("t", { b }), section("s", { a }) }, true },
        { "removal and insertion only", { section("s", { a, b }), section("t", { c }) }, { section("s", { b }), section("t", { row("d"), c }) }, false },
        { "a section added between", { section("s", { a }), section("t", { b }) }, { section("s", { a }), section("n", { c }), section("t", { b }) }, false },
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(DiffDataSource::hasMoves(tc.before, tc.after), tc.moves);
    }
    // Without move detection the reorder would be an empty diff.
    EXPECT_TRUE(DiffDataSource::diff({ section("s", { a, b }) }, { section("s", { b, a }) }).empty());
}

// indexPath gives the {section, row} of the first item with the id, or nullopt. indexSet answers
// {0, 1} for the ids t and s, so the indices come in list order, not in the order the ids are
// given.
TEST(DiffTest, IndexLookupsTakeTheFirstMatch)
{
    std::vector<SectionItem> list { section("s", { row("a"), row("b") }), section("t", { row("c") }) };
    EXPECT_EQ(DiffDataSource::indexPath("c", list), (IndexPath { 1, 0 }));
    EXPECT_EQ(DiffDataSource::indexPath("x", list), std::nullopt);
    EXPECT_EQ(DiffDataSource::indexSet({ "t", "s" }, list), (std::vector<int> { 0, 1 }));
}

// Sections compare and hash by id and title alone. The first two here hold different rows yet are
// equal, a missing title differs from "T", and an empty title counts as no title.
TEST(SectionItemTest, EqualityIgnoresItems)
{
    SectionItem one({ row("a") }, "s", "T"), two({ row("b"), row("c") }, "s", "T");
    EXPECT_EQ(one, two);
    EXPECT_EQ(std::hash<SectionItem>()(one), std::hash<SectionItem>()(two));
    EXPECT_NE(one, SectionItem({}, "s", std::nullopt));
    EXPECT_FALSE(SectionItem({}, "s", "").hasTitle());
    EXPECT_TRUE(ListItem("a").isContentTheSame(ListItem("a")));
    EXPECT_FALSE(Row("a", "x").isContentTheSame(OtherRow("a")));
}

class DiffDataSourceTest : public ::testing::Test {
protected:
    DiffDataSourceTest() { Application::ensure(); }

    // Extra delegates go before the Rows delegate in the list the adapter receives, so a test can
    // put an earlier delegate in front for the same item class.
    void setUp(TableViewStyle style = TableViewStyle::Plain, std::vector<DiffAdapterDelegatePtr> extra = {})
    {
        table = window.addSubview(std::make_unique<TableView>(style));
        table->setFrame({ 0, 0, 375, 300 });
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        table->rowHeight = 50;
        std::vector<DiffAdapterDelegatePtr> delegates = std::move(extra);
        delegates.push_back(delegate);
        adapter = std::make_unique<DiffAdapter>(delegates);
        adapter->attach(*table, &listener);
    }
    DiffDataSource& ds() { return *adapter->dataSource(); }
    RowCell* cell(const std::string& id) { return dynamic_cast<RowCell*>(adapter->cellForItem(id)); }
    // Lays out, lets the virtual clock run one second, then lays out again, so anything waiting on
    // the clock has run and the table shows its result.
    void settle()
    {
        window.layoutIfNeeded();
        time.advanceSeconds(1);
        window.layoutIfNeeded();
    }
    // Collects the titles of rows that have a cell. Rows without one, such as row 29 of 30 before
    // scrolling, are skipped, so this reports only what is on screen.
    std::vector<std::string> shownTitles()
    {
        std::vector<std::string> titles;
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRows(s); ++r)
                if (auto* c = table->cellForRow({ s, r }))
                    titles.push_back(c->textLabel().text());
        return titles;
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    TestDriver driver { window };
    std::shared_ptr<Rows> delegate = std::make_shared<Rows>();
    Recorder listener;
    // Owned by the window once added; the raw pointer is kept for calls and for later removal.
    TableView* table = nullptr;
    // Declared after the window, so it is destroyed before the window and the table it is attached
    // to.
    std::unique_ptr<DiffAdapter> adapter;
};

// The first bind of a fresh cell passes isUpdate false, even though update is called with true.
TEST_F(DiffDataSourceTest, FirstContentReloadsAndBindsFreshCells)
{
    setUp();
    ds().update({ section("s", { row("a"), row("b") }) }, true);
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row a", "Row b" }));
    ASSERT_TRUE(cell("a"));
    EXPECT_EQ(cell("a")->binds, std::vector<bool> { false });
    EXPECT_EQ(cell("a")->lastBoundItem->id, "a");
}

// b keeps the same cell and gets a second bind with isUpdate true; c is removed, which leaves two
// rows.
TEST_F(DiffDataSourceTest, ChangedVisibleRowIsReboundInPlaceAndRemovedRowsGo)
{
    setUp();
    ds().update({ section("s", { row("a"), row("b"), row("c") }) }, false);
    settle();
    RowCell* b = cell("b");
    ds().update({ section("s", { row("a"), row("b", "Changed") }) }, true);
    settle();
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(cell("b"), b) << "refreshed in place, not reloaded";
    EXPECT_EQ(b->binds, (std::vector<bool> { false, true }));
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row a", "Changed" }));
}

// At 50 points per row in a 300-point table, row 29 has no cell, so the change can only be stored.
// It must show once the row scrolls into view.
TEST_F(DiffDataSourceTest, OffScreenChangeIsStoredWithoutBinding)
{
    setUp();
    std::vector<ListItemPtr> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(row(std::to_string(i)));
    ds().update({ section("s", many) }, false);
    settle();
    ASSERT_FALSE(cell("29"));
    many[29] = row("29", "Far away");
    ds().update({ section("s", many) }, true);
    auto* stored = dynamic_cast<const Row*>(ds().sections()[0].items[29].get());
    EXPECT_EQ(stored->title, "Far away");
    table->scrollToRow({ 0, 29 }, ScrollPosition::Bottom, false);
    settle();
    ASSERT_TRUE(cell("29"));
    EXPECT_EQ(cell("29")->textLabel().text(), "Far away");
}

// Only the payload and the section title change. The payload is invisible to isContentTheSame, yet
// the stored list must still hold both new values.
TEST_F(DiffDataSourceTest, EmptyDiffStillStoresTheNewList)
{
    setUp(TableViewStyle::Grouped);
    ds().update({ section("s", { row("a", "A", 1) }, "Old") }, false);
    settle();
    ds().update({ section("s", { row("a", "A", 2) }, "New") }, true);
    EXPECT_EQ(ds().sections()[0].title, "New");
    EXPECT_EQ(dynamic_cast<const Row&>(*ds().sections()[0].items[0]).payload, 2);
}

TEST_F(DiffDataSourceTest, MovesReloadWithACrossDissolve)
{
    setUp();
    ds().update({ section("s", { row("a"), row("b") }), section("t", { row("c") }) }, false);
    settle();
    // A row moving to another kept section changes both counts without inserts or deletes.
    EXPECT_NO_THROW(ds().update({ section("s", { row("a") }), section("t", { row("b"), row("c") }) }, true));
    settle();
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_EQ(table->numberOfRows(1), 2);
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row a", "Row b", "Row c" }));

    // The kept sections swap order, which hasMoves reports; the shown titles must follow the new
    // order.
    ds().update({ section("t", { row("c"), row("b") }), section("s", { row("a") }) }, true);
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row c", "Row b", "Row a" }));
}

// Covers a section swapped for another, a list whose section ids are all new, emptying the table,
// and an empty update on a table that is already empty.
TEST_F(DiffDataSourceTest, SectionChangesAndEmptyLists)
{
    setUp(TableViewStyle::Grouped);
    ds().update({ section("s", { row("a") }), section("t", { row("b") }) }, false);
    settle();
    ds().update({ section("s", { row("a") }), section("u", { row("c"), row("d") }) }, true);
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row a", "Row c", "Row d" }));
    ds().update({ section("x", { row("e") }) }, true); // every section id new
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row e" }));
    ds().update({}, true);
    settle();
    EXPECT_EQ(table->numberOfSections(), 0);
    ds().update({}, true);
    settle();
    EXPECT_EQ(table->numberOfSections(), 0);
}

TEST_F(DiffDataSourceTest, UpdateItemRefreshesOneRowOnlyWhenItChanged)
{
    setUp();
    ds().update({ section("s", { row("a"), row("b") }) }, false);
    settle();
    ds().updateItem("s", row("b")); // same content
    EXPECT_EQ(cell("b")->binds.size(), 1u);
    ds().updateItem("s", row("b", "New b"));
    ds().updateItem("nope", row("a", "ignored"));
    settle();
    EXPECT_EQ(cell("b")->binds, (std::vector<bool> { false, true }));
    EXPECT_EQ(shownTitles(), (std::vector<std::string> { "Row a", "New b" }));
}

// Expected heights for each style. Plain has none. Grouped styles size a titled header
// automatically and an untitled one at 16. A footer is 0.0001 before an untitled section and 16
// before a titled one or after the last section.
TEST_F(DiffDataSourceTest, HeadersAndFootersByTableStyle)
{
    struct Case {
        TableViewStyle style;
        double titledHeader, untitledHeader, footerBeforeTitled, footerBeforeUntitled, lastFooter;
        bool headerView;
    };
    const Case cases[] = {
        { TableViewStyle::Plain, 0, 0, 0, 0, 0, false },
        { TableViewStyle::Grouped, TableView::kAutomaticDimension, 16, 16, 0.0001, 16, true },
        { TableViewStyle::InsetGrouped, TableView::kAutomaticDimension, 16, 16, 0.0001, 16, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        // The adapter is dropped before its table leaves the window; then a fresh table and
        // adapter are built for the next style.
        adapter.reset();
        if (table)
            table->removeFromSuperview();
        setUp(c.style);
        ds().update({ section("a", { row("1") }, "Title"), section("b", { row("2") }, ""), section("c", { row("3") }, "Third") }, false);
        settle();
        EXPECT_EQ(ds().heightForHeader(*table, 0), c.titledHeader);
        EXPECT_EQ(ds().heightForHeader(*table, 1), c.untitledHeader);
        // Section 1 has an empty title, so the footer of section 0 is the one before an untitled
        // section.
        EXPECT_EQ(ds().heightForFooter(*table, 0), c.footerBeforeUntitled);
        EXPECT_EQ(ds().heightForFooter(*table, 1), c.footerBeforeTitled);
        EXPECT_EQ(ds().heightForFooter(*table, 2), c.lastFooter);
        auto* header = dynamic_cast<TableHeaderCell*>(table->headerView(0));
        EXPECT_EQ(header != nullptr, c.headerView);
        if (header) {
            EXPECT_EQ(header->headerTitleLabel->text(), "Title");
            EXPECT_EQ(table->headerView(1), nullptr);
            // The estimate for a titled header is cached under its section id.
            EXPECT_EQ(ds().estimatedHeaderHeightCache().count("a"), 1u);
        }
    }
}

// A tap reports the click and leaves no row selected. A press of 0.9 is too short for a long click
// and 1.1 is long enough. A long press below the two 50-point rows hits no item and reports
// nothing.
TEST_F(DiffDataSourceTest, TapsAndLongPressesReachTheListener)
{
    setUp();
    ds().update({ section("s", { row("a"), row("b") }) }, false);
    settle();
    ASSERT_TRUE(driver.tap(*cell("b")));
    settle();
    EXPECT_EQ(listener.clicks, ids({ "b" }));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    Point onA = cell("a")->convertTo({ 20, 20 }, &window);
    driver.press(onA, 0.9);
    EXPECT_TRUE(listener.longClicks.empty());
    driver.press(onA, 1.1);
    EXPECT_EQ(listener.longClicks, ids({ "a" }));
    driver.press({ 100, 250 }, 1.2); // empty table space
    EXPECT_EQ(listener.longClicks.size(), 1u);
}

// Named handles the same Row class as Rows but comes first in the delegate list, so delegateFor
// must pick it.
TEST_F(DiffDataSourceTest, EarlierDelegateWinsForTheSameItemClass)
{
    struct Named : Rows {
        std::string identifier() const override { return "FirstRowDelegate"; }
    };
    auto named = std::make_shared<Named>();
    setUp(TableViewStyle::Plain, { named });
    ds().update({ section("s", { row("a") }) }, false);
    settle();
    EXPECT_EQ(&ds().delegateFor(*ds().sections()[0].items[0]), named.get());
}
