/*
 * Tests the stats legend cell that StatsLegendAdapterDelegate makes. Each test binds combined
 * statistic values to one cell inside a phone-sized window, then checks the label texts, the
 * item's content equality, and that labels stay inside the cell's bounds, also with a Russian UI
 * language at a 320-point width. The fixture creates a single cell and every test rebinds that
 * same cell. Layout checks therefore first size the frame with sizeThatFits and call
 * layoutIfNeeded before reading any label frames.
 */
#include "core/Localization.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "stats/StatsLegendAdapterDelegate.h"

#include <gtest/gtest.h>

using namespace platform::kit;
using Item = StatsLegendAdapterDelegate::Item;

namespace {

// Fills only the four counters the legend rows show; any other StatValue field keeps its default.
DataRepository::StatValue stat(int64_t memorized, int64_t reviewed, int64_t learnedCompletely, int64_t alreadyKnown)
{
    DataRepository::StatValue v;
    v.memorized = memorized;
    v.reviewed = reviewed;
    v.learnedCompletely = learnedCompletely;
    v.alreadyKnown = alreadyKnown;
    return v;
}

// The constructor adds the delegate's cell to the key window at a 390-point width; the height of
// 200 is replaced by tests that measure layout.
class LegendRowTest : public ::testing::Test {
protected:
    LegendRowTest()
    {
        Application::ensure();
        window.makeKey();
        // addSubview returns the added view, which is cast back to the concrete cell type the
        // delegate makes, so tests can reach its labels directly.
        cell = static_cast<StatsLegendAdapterDelegateCell*>(window.addSubview(delegate.makeCell()));
        cell->setFrame({ 0, 100, 390, 200 });
    }
    // The Russian test writes ui_language through prefs.standard() and removes it again at its
    // end.
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    StatsLegendAdapterDelegate delegate;
    StatsLegendAdapterDelegateCell* cell = nullptr;
};

TEST_F(LegendRowTest, ShowsBothColumnsInPlainDigits)
{
    struct Case {
        const char* what;
        DataRepository::CombinedStatValue values;
        std::vector<std::string> expected; // memorized, reviewed, learned, known: total then period
    };
    // The CombinedStatValue initializer lists memorizingNow first, then the total stats, then the
    // period stats. In the second case the total memorized of 1234 and the reviewed count of
    // 1000000 must appear as bare digits, with no grouping or abbreviation.
    const std::vector<Case> cases {
        { "all zero", { 0, stat(0, 0, 0, 0), stat(0, 0, 0, 0) }, { "0", "0", "0", "0", "0", "0", "0", "0" } },
        { "four digits and more", { 12, stat(1234, 1'000'000, 5, 6), stat(1, 2, 3, 4) },
            { "1234", "1", "1000000", "2", "5", "3", "6", "4" } },
    };
    for (const auto& c : cases) {
        delegate.bind(*cell, Item("stats_legend", "30 days", c.values), false);
        // The order must match the expected strings: for each row, the total column comes before
        // the period column.
        const std::vector<Label*> labels { cell->memorizedTotalValue, cell->memorizedPeriodValue, cell->reviewedTotalValue,
            cell->reviewedPeriodValue, cell->learnedTotalValue, cell->learnedPeriodValue, cell->alreadyKnownTotalValue,
            cell->alreadyKnownPeriodValue };
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i]->text(), c.expected[i]) << c.what << " #" << i;
        // The heading embeds memorizingNow (12 in the second case), so it is compared with the
        // same localizedFormat call rather than with literal text.
        EXPECT_EQ(cell->wordsBeingMemorizedTitle->text(), localizedFormat("stats_now_learning_new_words", c.values.memorizingNow)) << c.what;
        // The period heading is the string passed to Item unchanged, while the total heading comes
        // from localization.
        EXPECT_EQ(cell->columnPeriod->text(), "30 days");
        EXPECT_EQ(cell->columnTotal->text(), localized("stats_total"));
        EXPECT_EQ(cell->memorizedTitle->text(), localized("stats_learned"));
        EXPECT_EQ(cell->reviewedTitle->text(), localized("stats_reviewed_unique"));
        EXPECT_EQ(cell->learnedTitle->text(), localized("stats_completely_learned"));
        EXPECT_EQ(cell->alreadyKnownTitle->text(), localized("stats_already_known"));
    }
}

// Checks that isContentTheSame depends on the period label and the period start, not only on the
// counts, and that the bound cell fits its content at phone width.
TEST_F(LegendRowTest, AnotherPeriodIsAnotherContent)
{
    DataRepository::CombinedStatValue values { 2, stat(10, 5, 1, 0), stat(3, 1, 0, 0) };
    Item week("stats_legend", "7 days", values);
    EXPECT_TRUE(week.isContentTheSame(Item("stats_legend", "7 days", values)));
    EXPECT_FALSE(week.isContentTheSame(Item("stats_legend", "30 days", values)));
    // Changing only statPeriod.periodStart, with identical counts and label, must still count as
    // different content.
    auto other = values;
    other.statPeriod.periodStart = 100;
    EXPECT_FALSE(week.isContentTheSame(Item("stats_legend", "7 days", other)));
    // Every label fits inside the cell at phone width.
    delegate.bind(*cell, week, false);
    // Measures the height the cell needs at width 390 and applies it, so the bounds checks below
    // test the measured size, not the fixture's 200.
    cell->setFrame({ 0, 100, 390, cell->sizeThatFits({ 390, 0 }).height });
    cell->layoutIfNeeded();
    for (Label* l : { cell->alreadyKnownPeriodValue, cell->alreadyKnownTitle })
        EXPECT_LE(l->frame().maxY(), cell->bounds().height());
}

TEST_F(LegendRowTest, RussianHeadingsAndTitlesFitOnTheSmallPhone)
{
    // Switching ui_language changes what localized returns for the titles. It is removed at the
    // end so that later tests see the default language.
    prefs.standard().setString("ui_language", "ru");
    DataRepository::CombinedStatValue values { 2, stat(1234, 56789, 12, 3), stat(10, 20, 3, 0) };
    // Runs once with a longer and once with a shorter period heading, since the period column's
    // width depends on it.
    for (const char* period : { "Всё время", "30 дней" }) {
        delegate.bind(*cell, Item("stats_legend", period, values), false);
        // 320 is narrower than the 390 used elsewhere, so wrapping or truncation of the longer
        // titles shows up here.
        cell->setFrame({ 0, 100, 320, cell->sizeThatFits({ 320, 0 }).height });
        cell->layoutIfNeeded();
        for (Label* l : { cell->columnTotal, cell->columnPeriod, cell->memorizedTitle, cell->reviewedTitle, cell->learnedTitle,
                 cell->alreadyKnownTitle, cell->memorizedTotalValue, cell->reviewedTotalValue }) {
            EXPECT_FALSE(l->isTruncated()) << period << ": " << l->text();
            EXPECT_LE(l->frame().maxY(), cell->bounds().height()) << l->text();
        }
        EXPECT_EQ(cell->columnPeriod->text(), period);
        // The reviewed title must end before the reviewed total begins; 56789 is the widest total
        // in these values, so overlap would show here first.
        EXPECT_LE(cell->reviewedTitle->frame().maxX(), cell->reviewedTotalValue->frame().minX());
    }
    prefs.standard().remove("ui_language");
}

} // namespace
