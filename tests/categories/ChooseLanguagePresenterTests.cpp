/*
 * Tests ChooseLanguagePresenter by attaching a recording view and using the repository, settings,
 * preferences, analytics and time objects that the CategoriesTest fixture supplies. Each test
 * calls one presenter entry point and runs time until idle so that queued work completes. It then
 * checks the exact sequence of view callbacks, the stored preferences and rows, and the analytics
 * output. Comparing whole call lists means any extra or missing screen update fails a test.
 */
#include "CategoriesFixture.h"

#include "categories/ChooseLanguagePresenter.h"

#include <algorithm>

namespace {

// Records what the presenter asks of the screen.
class RecordingView : public ChooseLanguageView {
public:
    // One label per callback in arrival order, so tests can assert both which updates happened and
    // their order.
    std::vector<std::string> calls;
    std::vector<NativeLanguage> languages;
    std::vector<std::string> categoryIds;
    std::optional<int64_t> goal;
    std::string saveFailure;

    void showLanguages(const std::vector<NativeLanguage>& list) override
    {
        calls.push_back("languages");
        languages = list;
    }
    void showRegions(const std::vector<Region>&) override { calls.push_back("regions"); }
    void showCategories(const std::vector<Category>& list) override
    {
        calls.push_back("categories");
        // Cleared first so only the latest list is kept; a category without an id is recorded as
        // an empty string.
        categoryIds.clear();
        for (const auto& c : list)
            categoryIds.push_back(c.id.value_or(""));
    }
    void showDailyGoal(std::optional<int64_t> value) override
    {
        calls.push_back("goal");
        goal = value;
    }
    void showCategoriesNotSaved(const std::string& message) override
    {
        calls.push_back("not saved");
        saveFailure = message;
    }
    void openMainScreen() override { calls.push_back("main"); }
};

class ChooseLanguagePresenterTest : public CategoriesTest {
protected:
    // Both members are constructed before this body runs, so every test's presenter reports to
    // view from the start.
    ChooseLanguagePresenterTest() { presenter.attach(view); }

    // Builds a Category with only its id set, enough to name rows in saveCategories calls.
    Category stored(const std::string& id)
    {
        Category c;
        c.id = id;
        return c;
    }

    RecordingView view;
    // The base class is constructed before this member, so repository and settings already exist
    // here.
    ChooseLanguagePresenter presenter { *repository, *settings };
};

} // namespace

TEST_F(ChooseLanguagePresenterTest, StartWithLanguageStepLoadsLanguagesAndIsBusyUntilThey)
{
    presenter.start(true);
    // Right after start the presenter is busy and the view is untouched, so loading completes only
    // once time runs.
    EXPECT_TRUE(presenter.busy());
    EXPECT_TRUE(view.calls.empty());
    time.runUntilIdle();
    EXPECT_FALSE(presenter.busy());
    EXPECT_EQ(view.calls, std::vector<std::string> { "languages" });
    auto sorted = view.languages;
    // Sorted because only the set of languages is asserted, not their order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<NativeLanguage> { NativeLanguage::Russian, NativeLanguage::English }));
}

TEST_F(ChooseLanguagePresenterTest, StartWithoutLanguageStepLoadsTheCategoriesOfTheStoredLanguage)
{
    settings->setNativeLanguage(NativeLanguage::English);
    presenter.start(false);
    time.runUntilIdle();
    EXPECT_EQ(view.calls, std::vector<std::string> { "categories" });
    auto ids = view.categoryIds;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "animals_basic", "empty_one", "eng_only", "top100" }));
    // Loading for English also sets the native_language user property to "ENG".
    EXPECT_EQ(analytics.userProperties().at("native_language"), "ENG");
    EXPECT_FALSE(presenter.busy());
}

TEST_F(ChooseLanguagePresenterTest, AStoredTextThatIsNoLanguageCountsAsNone)
{
    // An unrecognised code written straight to preferences yields an empty category list and an
    // empty user property.
    prefs.standard().setString("native_language", "XYZ");
    presenter.loadCategories();
    time.runUntilIdle();
    EXPECT_EQ(view.calls, std::vector<std::string> { "categories" });
    EXPECT_TRUE(view.categoryIds.empty());
    EXPECT_EQ(analytics.userProperties().at("native_language"), "");
}

TEST_F(ChooseLanguagePresenterTest, SaveSelectsExactlyTheGivenCategoriesAndOpensTheGoalWithTen)
{
    // A stored goal of 40 is set first, yet the goal screen is still opened with 10.
    settings->setDailyGoal(40);
    presenter.saveCategories({ stored("animals_basic"), stored("empty_one"), stored("top100") });
    EXPECT_TRUE(presenter.busy());
    // A second save while the first runs is ignored.
    presenter.saveCategories({ stored("eng_only") });
    time.runUntilIdle();
    EXPECT_FALSE(presenter.busy());
    EXPECT_EQ(view.calls, std::vector<std::string> { "goal" });
    EXPECT_EQ(view.goal, 10);
    // Exactly the three given ids end up selected, with one selection event for each and none for
    // eng_only.
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "animals_basic", "empty_one", "top100" }));
    EXPECT_EQ(selectedEventIds(), (std::vector<std::string> { "animals_basic", "empty_one", "top100" }));
}

TEST_F(ChooseLanguagePresenterTest, AFailedSaveIsReportedWithoutEventsOrGoal)
{
    // The trigger aborts every category update, forcing the save to fail.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    presenter.saveCategories({ stored("animals_basic") });
    time.runUntilIdle();
    EXPECT_EQ(view.calls, std::vector<std::string> { "not saved" });
    EXPECT_FALSE(view.saveFailure.empty());
    EXPECT_TRUE(selectedEventIds().empty());
    // The fixture's original selection, custom and top100, is left unchanged.
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "custom", "top100" }));
    EXPECT_FALSE(presenter.busy());
}

TEST_F(ChooseLanguagePresenterTest, FinishStoresTheGoalOnceAndOpensTheMainScreenOnce)
{
    struct Case {
        const char* name;
        std::optional<int64_t> goal;
        std::string stored;
        platform::AnalyticsValue logged;
    };
    // Numeric goals are stored as their decimal text and logged as int64, while no goal is stored
    // and logged as the string "none".
    const Case cases[] = {
        { "preset", 15, "15", int64_t(15) },
        { "typed", 125, "125", int64_t(125) },
        { "no goal", std::nullopt, "none", std::string("none") },
    };
    for (const auto& c : cases) {
        RecordingView fresh;
        // A fresh presenter and view per case so the second finish(7) can be checked as ignored:
        // one "main" call and the first goal kept.
        ChooseLanguagePresenter other(*repository, *settings);
        other.attach(fresh);
        other.finish(c.goal);
        other.finish(7);
        EXPECT_EQ(fresh.calls, std::vector<std::string> { "main" }) << c.name;
        EXPECT_EQ(preference("daily_goal"), c.stored) << c.name;
        EXPECT_EQ(rowText("daily_goal"), c.stored) << c.name;
        const auto events = analytics.events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, "onboarding_choose_daily_goal");
        EXPECT_EQ(events.back().parameters, (platform::AnalyticsParameters { { "goal", c.logged } })) << c.name;
    }
}

TEST_F(ChooseLanguagePresenterTest, ConfiguredRegionsWithNoneOfferedGoOnToTheCategories)
{
    // With regions enabled but none offered for Russian, no regions call is made and the
    // categories follow directly.
    prefs.standard().setString("capability_regions", "1");
    settings->setNativeLanguage(NativeLanguage::Russian);
    presenter.start(false);
    time.runUntilIdle();
    EXPECT_EQ(view.calls, std::vector<std::string> { "categories" });
}

TEST_F(ChooseLanguagePresenterTest, AnEmptyCategoryListIsStillShown)
{
    // With every category deleted, the view still receives an empty list rather than no callback.
    execute("DELETE FROM category");
    settings->setNativeLanguage(NativeLanguage::Russian);
    presenter.loadCategories();
    time.runUntilIdle();
    EXPECT_EQ(view.calls, std::vector<std::string> { "categories" });
    EXPECT_TRUE(view.categoryIds.empty());
}
