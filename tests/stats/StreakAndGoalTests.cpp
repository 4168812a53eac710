/*
 * Tests the statistics screen's week-streak row and daily-goal ring. Views are drawn into a
 * RecordingPainter or a pixel snapshot, and the recorded fills, strokes, texts or pixels are
 * checked. RowFixture gives each test preferences, a settable clock, a key phone-profile window
 * and a tap driver. StreakTest pins the clock to a Wednesday and builds one dated value per day
 * from the start of the locale's week; its two subclasses pick a locale whose week starts on
 * Monday or on Sunday. Goal tests either build a GoalProgressView directly through ring() or bind
 * a goal cell through its adapter delegate, with the fixture acting as the edit listener.
 */
#include "tests/stats/RecordingPainter.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "stats/GoalProgressAdapterDelegate.h"
#include "stats/GoalProgressView.h"
#include "stats/StreakProgressView.h"
#include "stats/StatsLegendAdapterDelegate.h"
#include "stats/StreakProgressViewAdapterDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::kit;
using StatValue = DataRepository::StatValue;

namespace {

// Used to build the expected arc angles, in radians.
constexpr double kPi = std::numbers::pi;

// Members are built in declaration order, so the driver gets an already built window; the
// constructor body then calls Application::ensure and makes that window key.
class RowFixture : public ::testing::Test {
protected:
    RowFixture()
    {
        Application::ensure();
        window.makeKey();
    }
    // Preferences the tests write through prefs.standard(), for example the interface language
    // key.
    platform::ScopedMemoryPreferences prefs;
    // Clock that the tests set with setWall or move with advanceSeconds, so "today" and any
    // scheduled step follow test time rather than real time.
    platform::VirtualTime time;
    // Views in these tests are framed 390 points wide inside this window.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

// Week streak ------------------------------------------------------------------------------------------

class StreakTest : public RowFixture {
protected:
    // The current week in `locale`'s order, with the words learned on each day; today is Wednesday
    // 12 March 2025, noon.
    std::vector<StatValue> week(const std::vector<int64_t>& memorized)
    {
        auto calendar = platform::Calendar::current();
        // The date comes back wrapped and is dereferenced; 12:00 keeps the moment well away from
        // either midnight.
        const int64_t now = *calendar->date(2025, 3, 12, 12);
        // Setting the wall clock makes this moment "now", and the view marks the day that contains
        // it as Today.
        time.clock().setWall(double(now));
        // The week start depends on the subclass's locale: Monday 10 March under de-DE, Sunday 9
        // March under en-US.
        int64_t day = calendar->startOfWeek(now);
        std::vector<StatValue> values;
        // One value per entry, on consecutive days, so the caller decides how many days there are.
        for (int64_t m : memorized) {
            StatValue v;
            v.memorized = m;
            v.periodStart = day;
            values.push_back(v);
            day = calendar->addDays(day, 1);
        }
        return values;
    }
    StreakProgressView& view()
    {
        if (!m_view) {
            // Added lazily so that every call in a test reaches the same view, framed at y 100
            // with the view's fixed height.
            m_view = window.addSubview(std::make_unique<StreakProgressView>());
            m_view->setFrame({ 0, 100, 390, StreakProgressView::viewHeight() });
        }
        return *m_view;
    }
    static std::vector<RecordingPainter::Fill> circleFills(const RecordingPainter& p)
    {
        std::vector<RecordingPainter::Fill> circles;
        for (const auto& f : p.fills)
            if (f.gradientColors.empty() && std::abs(f.box.width() - 2 * StreakProgressView::radius()) < 0.01)
                circles.push_back(f);
        return circles;
    }

private:
    // Not owned here: addSubview takes the unique_ptr and hands back a raw pointer.
    StreakProgressView* m_view = nullptr;
};

class MondayFirst : public StreakTest {
protected:
    // German locale in Berlin: the week starts on Monday, so index 2 of week() is Wednesday, which
    // is today.
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
};

TEST_F(MondayFirst, WithoutAGoalEveryDayIsAnOutlineAndTodayIsMarked)
{
    // With no goal (nullopt), no day is filled, whatever its word count.
    view().setData(week({ 3, 0, 8, 0, 0, 0, 0 }), std::nullopt);
    ASSERT_EQ(view().days().size(), 7u);
    EXPECT_EQ(view().days()[2].type, StreakProgressView::DayType::Today);
    EXPECT_EQ(view().days()[1].type, StreakProgressView::DayType::Past);
    EXPECT_EQ(view().days()[3].type, StreakProgressView::DayType::Future);
    RecordingPainter painter;
    view().draw(painter);
    EXPECT_TRUE(circleFills(painter).empty());
    size_t outlines = 0;
    // Outline strokes are 2 points wide and one diameter tall. All seven days get one, and because
    // the stroke total is also seven, there are no connectors.
    for (const auto& s : painter.strokes)
        outlines += s.style.width == 2 && std::abs(s.path.boundingBox().height() - 2 * StreakProgressView::radius()) < 0.01;
    EXPECT_EQ(outlines, 7u);
    EXPECT_EQ(painter.strokes.size(), 7u) << "no connectors";
    // One triangle under today's circle.
    ASSERT_EQ(painter.fills.size(), 1u);
    // Layout the test expects: circle centres start cy = radius + 16 from the left edge and sit at
    // height cy, and six equal gaps share the remaining width, step = (390 − 2·cy) / 6, so today
    // (index 2) is centred at cy + 2·step.
    const double r = StreakProgressView::radius();
    const double cy = r + 16;
    const double step = (390 - 2 * cy) / 6;
    EXPECT_NEAR(painter.fills[0].box.midX(), cy + 2 * step, 1e-6);
    // The top of the triangle sits 4 points below the bottom edge of today's circle.
    EXPECT_NEAR(painter.fills[0].box.minY(), cy + r + 4, 1e-6);
    // Monday first: the first circle shows the first short name.
    ASSERT_EQ(painter.texts.size(), 7u);
    // dayTexts is ordered Monday first, so under this locale the first drawn label is dayTexts[0].
    EXPECT_EQ(painter.texts[0].text, view().dayTexts[0]);
}

TEST_F(MondayFirst, CirclesFillByShareOfTheGoalAndConnectorsJoinDaysWithProgress)
{
    // Goal 10: below it a day is half accent, at or above it full accent, so the days read half,
    // full, full, empty, half, half, full.
    view().setData(week({ 5, 10, 25, 0, 5, 5, 12 }), 10);
    RecordingPainter painter;
    view().draw(painter);
    const auto& palette = StreakProgressView::palette(UserInterfaceStyle::Light);
    const auto circles = circleFills(painter);
    // Only days with words get a fill; the fourth day (0) stays an outline, which leaves six.
    ASSERT_EQ(circles.size(), 6u); // day 3 has no words
    const std::vector<Rgba> expected { palette.halfAccent, palette.fullAccent, palette.fullAccent, palette.halfAccent,
        palette.halfAccent, palette.fullAccent };
    for (size_t i = 0; i < circles.size(); ++i)
        EXPECT_EQ(circles[i].color, expected[i]) << i;

    const double r = StreakProgressView::radius();
    const double cy = r + 16;
    // Straight connectors: full between the two complete days, half between the two partial ones.
    std::vector<std::pair<double, Rgba>> lines;
    // Straight connectors are strokes with zero bounding height; the y of each is kept to check
    // that it runs through the circle centres.
    for (const auto& s : painter.strokes)
        if (std::abs(s.path.boundingBox().height()) < 0.01)
            lines.emplace_back(s.path.boundingBox().y(), s.color);
    // One line between days 1 and 2 (both complete, full accent) and one between days 4 and 5
    // (both partial, half accent).
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, palette.fullAccent);
    EXPECT_EQ(lines[1].second, palette.halfAccent);
    // Gradients: half to full into a complete day, on the same 2-point band as the lines.
    std::vector<RecordingPainter::Fill> gradients;
    for (const auto& f : painter.fills)
        if (!f.gradientColors.empty())
            gradients.push_back(f);
    // Gradients lead from a partial day into a complete one: day 0 to 1 and day 5 to 6. Day 2 to 3
    // and day 3 to 4 get nothing because day 3 is empty.
    ASSERT_EQ(gradients.size(), 2u);
    for (const auto& g : gradients) {
        EXPECT_EQ(g.gradientColors, (std::vector<Rgba> { palette.halfAccent, palette.fullAccent }));
        // Each band is 2 points tall, centred on cy, the same height at which the straight lines
        // run.
        EXPECT_NEAR(g.box.minY(), cy - 1, 1e-6);
        EXPECT_NEAR(g.box.maxY(), cy + 1, 1e-6);
    }
    for (const auto& line : lines)
        EXPECT_NEAR(line.first, cy, 1e-6);
}

TEST_F(MondayFirst, ACompleteDayFollowedByAPartialOneFadesOut)
{
    // A complete day (10) followed by a partial one (5) gives a single gradient running full to
    // half; the empty days after it get no connector.
    view().setData(week({ 10, 5, 0, 0, 0, 0, 0 }), 10);
    RecordingPainter painter;
    view().draw(painter);
    const auto& palette = StreakProgressView::palette(UserInterfaceStyle::Light);
    std::vector<RecordingPainter::Fill> gradients;
    for (const auto& f : painter.fills)
        if (!f.gradientColors.empty())
            gradients.push_back(f);
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].gradientColors, (std::vector<Rgba> { palette.fullAccent, palette.halfAccent }));
}

TEST_F(MondayFirst, DarkStyleDrawsDarkColoursAfterLight)
{
    // The same view is drawn into painters of both styles, so the colour must be resolved on each
    // draw rather than kept from the first one.
    view().setData(week({ 10, 10, 0, 0, 0, 0, 0 }), 10);
    RecordingPainter light(UserInterfaceStyle::Light);
    view().draw(light);
    RecordingPainter dark(UserInterfaceStyle::Dark);
    view().draw(dark);
    const Rgba darkAccent = ColorScheme::mainAccent().resolved(UserInterfaceStyle::Dark);
    ASSERT_FALSE(circleFills(dark).empty());
    EXPECT_EQ(circleFills(dark)[0].color, darkAccent);
    EXPECT_EQ(circleFills(light)[0].color, ColorScheme::mainAccent().resolved(UserInterfaceStyle::Light));
}

TEST_F(MondayFirst, AWeekWithoutSevenDatedDaysStaysBlank)
{
    auto values = week({ 1, 1, 1, 1, 1, 1, 1 });
    // Removing one day's date removes that day from days(), which leaves six.
    values[4].periodStart.reset();
    view().setData(values, 1);
    EXPECT_EQ(view().days().size(), 6u);
    RecordingPainter painter;
    view().draw(painter);
    // With fewer than seven days, the view draws no fill, stroke or text at all.
    EXPECT_TRUE(painter.fills.empty() && painter.strokes.empty() && painter.texts.empty());
}

class SundayFirst : public StreakTest {
protected:
    // US locale in New York: the week starts on Sunday, so week() begins on 9 March.
    platform::TimeZoneOverride zone { "America/New_York", "en-US" };
};

TEST_F(SundayFirst, TheFirstCircleIsSunday)
{
    view().setData(week({ 0, 0, 0, 0, 0, 0, 0 }), 5);
    RecordingPainter painter;
    view().draw(painter);
    ASSERT_EQ(painter.texts.size(), 7u);
    // dayNum 6 on the first circle means days are numbered Monday 0 to Sunday 6, whatever the
    // display order.
    EXPECT_EQ(view().days()[0].dayNum, 6);
    EXPECT_EQ(painter.texts[0].text, view().dayTexts[6]);
    // The second circle, Monday, takes dayTexts[0].
    EXPECT_EQ(painter.texts[1].text, view().dayTexts[0]);
}

TEST_F(MondayFirst, PaintedCirclesAreFilledOrOutlined)
{
    view().setData(week({ 10, 0, 0, 0, 0, 0, 0 }), 10);
    // Snapshot at scale 2, so point coordinates are doubled to find pixels.
    Image image = view().snapshot(2);
    const double r = StreakProgressView::radius();
    const double cy = r + 16;
    const double step = (390 - 2 * cy) / 6;
    auto px = [&](double x, double y) { return image.pixel(int(x * 2), int(y * 2)); };
    const Rgba accent = ColorScheme::mainAccent().resolved(UserInterfaceStyle::Light);
    // Circle 0 is filled: a point between its label and its edge has the accent.
    const Rgba filled = px(cy - r + 3, cy);
    EXPECT_NEAR(filled.r, accent.r, 0.05);
    EXPECT_NEAR(filled.g, accent.g, 0.05);
    // Circle 1 is an outline: its rim is drawn, its inside is clear.
    EXPECT_GT(px(cy + step - r, cy).a, 0.5f);
    EXPECT_LT(px(cy + step - r + 4, cy).a, 0.1f);
}

TEST_F(MondayFirst, TheRowShowsBothStreaksInWords)
{
    StreakProgressViewAdapterDelegate delegate;
    auto* cell = static_cast<StreakProgressViewAdapterDelegateCell*>(window.addSubview(delegate.makeCell()));
    cell->setFrame({ 0, 100, 390, 160 });
    struct Case {
        int64_t current, best;
    };
    // The cases cover 0, 1 and more than 1 for both counts; the "in a row" wording is used only
    // for counts above 1.
    for (auto c : std::vector<Case> { { 0, 1 }, { 1, 2 }, { 2, 30 } }) {
        // Item arguments: id, the week's values, {current, best} streak, and the goal.
        StreakProgressViewAdapterDelegate::Item item("streak", week({ 1, 1, 1, 1, 1, 1, 1 }), { c.current, c.best }, 5);
        delegate.bind(*cell, item, false);
        EXPECT_EQ(cell->currentDays->text(), std::to_string(c.current));
        EXPECT_EQ(cell->currentInARow->text(), localizedFormat(c.current > 1 ? "stats_streak_days_in_row" : "stats_streak_days", c.current));
        EXPECT_EQ(cell->recordInARow->text(), localizedFormat(c.best > 1 ? "stats_streak_days_in_row" : "stats_streak_days", c.best));
        EXPECT_EQ(cell->currentTitle->text(), localized("stats_current_streak"));
        EXPECT_EQ(cell->recordTitle->text(), localized("stats_best_streak"));
    }
    StreakProgressViewAdapterDelegate::Item a("streak", week({ 1, 2, 3, 4, 5, 6, 7 }), { 2, 3 }, 5);
    // Content comparison takes in the goal and every day's count: dropping the goal or changing
    // one count gives different content.
    EXPECT_TRUE(a.isContentTheSame(StreakProgressViewAdapterDelegate::Item("streak", week({ 1, 2, 3, 4, 5, 6, 7 }), { 2, 3 }, 5)));
    EXPECT_FALSE(a.isContentTheSame(StreakProgressViewAdapterDelegate::Item("streak", week({ 1, 2, 3, 4, 5, 6, 7 }), { 2, 3 }, std::nullopt)));
    EXPECT_FALSE(a.isContentTheSame(StreakProgressViewAdapterDelegate::Item("streak", week({ 1, 2, 3, 4, 5, 6, 8 }), { 2, 3 }, 5)));
}

// Rows made in another interface language, or for another day, are other content, so the list draws
// them again; a cell shows its item's texts, not the language of the moment it is bound in.
TEST_F(MondayFirst, StatisticsRowsCarryTheirLanguageAndTheirDay)
{
    using Streak = StreakProgressViewAdapterDelegate::Item;
    using Goal = GoalProgressAdapterDelegate::Item;
    using Legend = StatsLegendAdapterDelegate::Item;
    // Items built after this call capture the chosen language's texts.
    auto setLanguage = [this](const char* code) { prefs.standard().setString("ui_language", code); };
    setLanguage("en");
    const auto days = week({ 1, 1, 1, 1, 1, 1, 1 });
    const Streak streak("streak", days, { 1, 2 }, 5);
    const Goal goal("daily_goal", 3, 0);
    const Legend legend("stats_legend", "7", {});
    setLanguage("ru");
    // The same data built under "ru" compares as different content for all three row kinds.
    const Streak russianStreak("streak", days, { 1, 2 }, 5);
    const Goal russianGoal("daily_goal", 3, 0);
    const Legend russianLegend("stats_legend", "7", {});
    EXPECT_FALSE(streak.isContentTheSame(russianStreak));
    EXPECT_FALSE(goal.isContentTheSame(russianGoal));
    EXPECT_FALSE(legend.isContentTheSame(russianLegend));
    // Russian texts are captured while "ru" is still set, so they can be compared after switching
    // back.
    const auto russianWeekdays = StringHelper::localizedArray("stats_weekdays_short");
    const std::string russianTitle = localized("stats_current_streak");

    setLanguage("en");
    // Back under "en", fresh items match the originals again, so the comparison depends on the
    // captured language and not on the language at the time of comparison.
    EXPECT_TRUE(streak.isContentTheSame(Streak("streak", days, { 1, 2 }, 5)));
    EXPECT_TRUE(goal.isContentTheSame(Goal("daily_goal", 3, 0)));
    EXPECT_TRUE(legend.isContentTheSame(Legend("stats_legend", "7", {})));
    StreakProgressViewAdapterDelegate delegate;
    auto* cell = static_cast<StreakProgressViewAdapterDelegateCell*>(window.addSubview(delegate.makeCell()));
    // Binding the Russian item while "en" is active still shows Russian texts. The final check
    // proves that the two titles really differ, so the comparison is not empty.
    delegate.bind(*cell, russianStreak, false);
    EXPECT_EQ(cell->currentTitle->text(), russianTitle);
    EXPECT_EQ(cell->streakProgressView->dayTexts, russianWeekdays);
    EXPECT_NE(russianTitle, localized("stats_current_streak"));

    // A minute after midnight: the streak row marks another day; the others show no day.
    auto calendar = platform::Calendar::current();
    // One minute past midnight moves "now" to Thursday 13 March.
    time.clock().setWall(double(*calendar->date(2025, 3, 13, 0, 1)));
    const Streak thursday("streak", days, { 1, 2 }, 5);
    // The streak item took its "today" when it was built, so a Thursday item differs; the goal
    // item carries no day and still matches.
    EXPECT_FALSE(streak.isContentTheSame(thursday));
    EXPECT_TRUE(goal.isContentTheSame(Goal("daily_goal", 3, 0)));
    // Each bound item keeps its own today: the Wednesday item marks index 2, and the Thursday item
    // marks index 3 and leaves Wednesday as Past.
    delegate.bind(*cell, streak, false);
    EXPECT_EQ(cell->streakProgressView->days()[2].type, StreakProgressView::DayType::Today);
    delegate.bind(*cell, thursday, false);
    EXPECT_EQ(cell->streakProgressView->days()[2].type, StreakProgressView::DayType::Past);
    EXPECT_EQ(cell->streakProgressView->days()[3].type, StreakProgressView::DayType::Today);
}

// Goal ring ----------------------------------------------------------------------------------------------

std::vector<GoalProgressView::Arc> ring(int64_t value, int64_t maxValue)
{
    // A throwaway view outside any window, used only to compute the arcs for value out of
    // maxValue.
    GoalProgressView view;
    view.setValue(value);
    view.setMaxValue(maxValue);
    return view.arcs();
}

TEST(GoalRingTest, SectionsByGoalSize)
{
    struct Case {
        const char* what;
        int64_t value, goal;
        size_t arcs;
        double share;     // of each section; 0 for the two-arc form
        size_t highlighted;
    };
    // Goals from 1 to 20 give one section per goal unit, and each section fills a share of its
    // 2π/goal slot that shrinks as the goal grows (0.95 at goal 1 down to 0.5 from goal 16). Above
    // 20 the ring is two arcs, and a zero or negative goal gives a single arc.
    const std::vector<Case> cases {
        { "no goal", 3, 0, 1, 0, 0 },
        { "a goal below zero is none", 3, -5, 1, 0, 0 },
        { "goal 1", 1, 1, 1, 0.95, 1 },
        { "goal 2", 0, 2, 2, 0.9, 0 },
        { "goal 3", 2, 3, 3, 0.8, 2 },
        { "goal 5", 5, 5, 5, 0.7, 5 },
        { "goal 10, 3 learned", 3, 10, 10, 0.55, 3 },
        { "goal 16", 1, 16, 16, 0.5, 1 },
        { "goal 20 still in sections", 20, 20, 20, 0.5, 20 },
        { "goal 21 in two arcs", 7, 21, 2, 0, 1 },
        { "goal 999 in two arcs", 998, 999, 2, 0, 1 },
    };
    for (const auto& c : cases) {
        // The lit count equals the value in the section form; in the two-arc form one arc is lit.
        auto arcs = ring(c.value, c.goal);
        ASSERT_EQ(arcs.size(), c.arcs) << c.what;
        size_t lit = 0;
        for (const auto& a : arcs)
            lit += a.highlighted;
        EXPECT_EQ(lit, c.highlighted) << c.what;
        if (c.share > 0) {
            // Slot s = 2π/goal. The first section spans s·share and starts 1.5·(1 − share) past
            // π/2. For goal 10 that is 1.5 × 0.45 = 0.675, the figure the last check repeats.
            const double s = 2 * kPi / double(c.goal);
            EXPECT_NEAR(arcs[0].end - arcs[0].start, s * c.share, 1e-9) << c.what;
            EXPECT_NEAR(arcs[0].start, kPi / 2 + 1.5 * (1 - c.share), 1e-9) << c.what;
            // Sections get round caps; the single no-goal arc and the two-arc form get square
            // caps.
            EXPECT_EQ(arcs[0].cap, LineCap::Round) << c.what;
        } else {
            EXPECT_EQ(arcs[0].cap, LineCap::Square) << c.what;
        }
    }
    // Goal 10: the first arc starts 0.675 radians past the bottom.
    EXPECT_NEAR(ring(3, 10)[0].start - kPi / 2, 0.675, 1e-9);
}

TEST(GoalRingTest, LargeGoalsSplitTheRingAtTheReachedShare)
{
    // Nothing reached: a single unlit full circle.
    auto none = ring(0, 30);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0].highlighted);
    EXPECT_NEAR(none[0].end - none[0].start, 2 * kPi, 1e-9);

    auto half = ring(15, 30);
    ASSERT_EQ(half.size(), 2u);
    // The rest first, from the top round the right side back to the bottom; then the reached left half.
    EXPECT_FALSE(half[0].highlighted);
    // 15 of 30 splits the ring at π: the reached arc runs from π/2 to 3π/2, and the rest from 3π/2
    // to 5π/2, which is π/2 plus one full turn.
    EXPECT_NEAR(half[0].start, 3 * kPi / 2, 1e-9);
    EXPECT_NEAR(half[0].end, 5 * kPi / 2, 1e-9);
    EXPECT_TRUE(half[1].highlighted);
    EXPECT_NEAR(half[1].start, kPi / 2, 1e-9);
    EXPECT_NEAR(half[1].end, 3 * kPi / 2, 1e-9);

    // Everything reached: a single lit full circle rather than an empty second arc.
    auto full = ring(30, 30);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_TRUE(full[0].highlighted);
    EXPECT_NEAR(full[0].end - full[0].start, 2 * kPi, 1e-9);
}

// The fixture is its own edit listener and counts taps in edits.
class GoalRowTest : public RowFixture, public GoalProgressAdapterDelegateListener {
protected:
    GoalRowTest()
    {
        // Added to the window so that layout and taps reach the cell; the window holds it for the
        // rest of the test.
        cell = static_cast<GoalProgressAdapterDelegateCell*>(window.addSubview(delegate->makeCell()));
        cell->setFrame({ 0, 100, 390, 88 });
    }
    void onEditGoalClicked() override { ++edits; }
    // Binds a fresh item, then forces layout so that texts, images and constraints are settled
    // before the checks.
    void bind(int64_t value, int64_t goal)
    {
        delegate->bind(*cell, GoalProgressAdapterDelegate::Item("daily_goal", value, goal), false);
        cell->layoutIfNeeded();
    }
    // Held in a shared_ptr so a test can release it and check that the cell stops reaching the
    // listener.
    std::shared_ptr<GoalProgressAdapterDelegate> delegate = std::make_shared<GoalProgressAdapterDelegate>(this);
    GoalProgressAdapterDelegateCell* cell = nullptr;
    int edits = 0;
};

TEST_F(GoalRowTest, TextsAndButtonFollowTheGoal)
{
    struct Case {
        const char* what;
        int64_t value, goal;
        std::string subtitle;
        int64_t ringValue, ringGoal;
        bool setGoalTitle;
    };
    // Zero or negative goal: "∞" in the subtitle, ring 0 of 0, a set-goal text on the button and
    // no image. A real goal: value/goal, ring value capped at the goal (14 of 10 → 10), an image
    // with no text, and an alignment of 4 instead of 0.
    const std::vector<Case> cases {
        { "no goal", 3, 0, "3/∞", 0, 0, true },
        { "a goal below zero from an old database", 3, -4, "3/∞", 0, 0, true },
        { "three of ten", 3, 10, "3/10", 3, 10, false },
        { "over the goal", 14, 10, "14/10", 10, 10, false },
        { "a million without grouping", 1'000'000, 0, "1000000/∞", 0, 0, true },
    };
    for (const auto& c : cases) {
        bind(c.value, c.goal);
        EXPECT_EQ(cell->subtitleView->text(), c.subtitle) << c.what;
        EXPECT_EQ(cell->goalProgressView->value(), c.ringValue) << c.what;
        EXPECT_EQ(cell->goalProgressView->maxValue(), c.ringGoal) << c.what;
        EXPECT_EQ(cell->btnEdit->accessibilityText(), c.setGoalTitle ? localized("stats_set_goal") : "") << c.what;
        EXPECT_EQ(cell->btnEdit->currentImage().isNull(), c.setGoalTitle) << c.what;
        EXPECT_EQ(cell->buttonAlignmentConstraint, c.setGoalTitle ? 0 : 4) << c.what;
        EXPECT_EQ(cell->titleView->text(), localized("stats_learned_today")) << c.what;
    }
    // The count in the text colour, the rest lighter in the card-word font.
    bind(3, 10);
    // Two runs, the count and "/10"; only the second is checked for the lighter colour.
    const auto& runs = cell->subtitleView->attributedText().runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "/10");
    EXPECT_EQ(runs[1].attributes.color, ColorScheme::textLighter());
}

TEST_F(GoalRowTest, TheButtonReachesTheListenerInBothForms)
{
    bind(3, 0);
    // One tap in the no-goal form and one in the goal form.
    driver.tap(*cell->btnEdit);
    bind(3, 10);
    driver.tap(*cell->btnEdit);
    EXPECT_EQ(edits, 2);
    // Once the delegate is gone, the cell's closure does nothing.
    delegate.reset();
    cell->btnEditClicked();
    EXPECT_EQ(edits, 2);
}

TEST_F(GoalRowTest, LitSectionsArePaintedInTheHighlightColour)
{
    // 2 of 4: four sections, of which the first two are lit.
    bind(2, 4);
    GoalProgressView& view = *cell->goalProgressView;
    Image image = view.snapshot(2);
    const Rect b = view.bounds();
    // Samples are taken arcWidth inside half the shorter side, a radius the test takes to fall on
    // the drawn arcs.
    const double radius = std::min(b.width(), b.height()) / 2 - GoalProgressView::arcWidth;
    // Reads the pixel at an arc's middle angle, at scale 2.
    auto colourAt = [&](const GoalProgressView::Arc& arc) {
        const double mid = (arc.start + arc.end) / 2;
        const Point p { b.midX() + radius * std::cos(mid), b.midY() + radius * std::sin(mid) };
        return image.pixel(int(p.x * 2), int(p.y * 2));
    };
    const auto arcs = view.arcs();
    ASSERT_EQ(arcs.size(), 4u);
    const Rgba lit = ColorScheme::chartCategoryWordNewInProgress().resolved(UserInterfaceStyle::Light);
    const Rgba unlit = ColorScheme::chartCategoryWordNew().resolved(UserInterfaceStyle::Light);
    for (size_t i = 0; i < 4; ++i) {
        const Rgba c = colourAt(arcs[i]);
        // Sections 0 and 1 are lit because the value is 2.
        const Rgba want = i < 2 ? lit : unlit;
        EXPECT_NEAR(c.r, want.r, 0.06) << i;
        EXPECT_NEAR(c.g, want.g, 0.06) << i;
        EXPECT_NEAR(c.b, want.b, 0.06) << i;
    }
}

TEST(GoalItemTest, ContentComparison)
{
    GoalProgressAdapterDelegate::Item a("daily_goal", 3, 10);
    EXPECT_TRUE(a.isContentTheSame(GoalProgressAdapterDelegate::Item("daily_goal", 3, 10)));
    // Both the value and the goal take part in the comparison.
    EXPECT_FALSE(a.isContentTheSame(GoalProgressAdapterDelegate::Item("daily_goal", 4, 10)));
    EXPECT_FALSE(a.isContentTheSame(GoalProgressAdapterDelegate::Item("daily_goal", 3, 0)));
}

} // namespace
