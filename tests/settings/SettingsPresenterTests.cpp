/*
 * Tests SettingsPresenter by attaching it to a fake screen that records every call, against the
 * fixture's in-memory database, its preference store and a recording analytics client. The tests
 * check the sections it builds, the control each row opens, and what each choice writes, logs and
 * applies. Some work ends only when virtual time runs, so a test calls attach() or settle() before
 * it reads the fake's state. Database failures are forced with SQLite triggers that abort an
 * update or insert. Such a test then checks that progress still ends, that the screen shows one
 * error, and what the stored value is.
 */
#include "SettingsFixture.h"

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "persistence/repository/DataRepository.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "settings/ui/SettingsPresenter.h"
#include "ui/ButtonRows.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// Records what the presenter asks of the screen.
class FakeSettingsView : public SettingsView {
public:
    std::string title;
    // Holds only the newest list, because each updateSections call replaces it, so a check always
    // sees the latest build.
    std::vector<SectionItem> sections;
    std::vector<bool> updates; // animated flag of each list update
    // Records one name per show call, in call order; tests clear it before a click to check that
    // the click opened exactly one control.
    std::vector<std::string> opened;
    // Keeps the last options of the pickers whose options the tests inspect; the other show calls
    // only add their name to opened.
    std::optional<PickerOptions<NightMode>> nightPicker;
    std::optional<PickerOptions<NativeLanguage>> nativePicker;
    std::optional<PickerOptions<ExerciseLangOption>> exercisePicker;
    std::optional<PickerOptions<LearningWordCardMode>> cardModePicker;
    std::optional<PickerOptions<NotificationsThrottle>> throttlePicker;
    std::optional<int64_t> intervalDays;
    std::optional<NotificationsSleepMode> sleepMode;
    std::vector<NightMode> appliedModes;
    // Holds "show" and "hide" in call order, so a progress that never ends shows up as a lone
    // "show".
    std::vector<std::string> progress;
    std::vector<std::string> errors;

    void setScreenTitle(const std::string& t) override { title = t; }
    void updateSections(std::vector<SectionItem> s, bool animated) override
    {
        sections = std::move(s);
        updates.push_back(animated);
    }
    // The comma operator keeps the options and records the name in one expression.
    void showNightModePicker(const PickerOptions<NightMode>& o) override { nightPicker = o, opened.push_back("night_mode"); }
    void showUiLanguagePicker(const PickerOptions<UiLanguage>&) override { opened.push_back("ui_language"); }
    void showNativeLanguagePicker(const PickerOptions<NativeLanguage>& o) override { nativePicker = o, opened.push_back("native_language"); }
    void showRegionPicker(const PickerOptions<Region>&) override { opened.push_back("region"); }
    void showKeyboardInputPicker(const PickerOptions<ExerciseLangOption>& o) override { exercisePicker = o, opened.push_back("keyboard"); }
    void showGuessingGamePicker(const PickerOptions<ExerciseLangOption>& o) override { exercisePicker = o, opened.push_back("guessing"); }
    void showNewWordsCardModePicker(const PickerOptions<NewWordsCardMode>&) override { opened.push_back("new_words"); }
    void showLearningCardModePicker(const PickerOptions<LearningWordCardMode>& o) override { cardModePicker = o, opened.push_back("learning"); }
    void showReviewCardModePicker(const PickerOptions<LearningWordCardMode>& o) override { cardModePicker = o, opened.push_back("review"); }
    void showReviewIntervalDialog(int64_t days) override { intervalDays = days, opened.push_back("interval"); }
    void showKanaPicker(const PickerOptions<ShowKanaAlongWithKanji>&) override { opened.push_back("kana"); }
    void showPictureDisplayStrategyPicker(const PickerOptions<PictureDisplayStrategy>&) override { opened.push_back("picture"); }
    void showReviewWordsFromPicker(const PickerOptions<ReviewWordsFromCategoriesValue>&) override { opened.push_back("review_from"); }
    void showSleepModePicker(const NotificationsSleepMode& m) override { sleepMode = m, opened.push_back("sleep"); }
    void showThrottlePicker(const PickerOptions<NotificationsThrottle>& o) override { throttlePicker = o, opened.push_back("throttle"); }
    void showDailyGoalDialog() override { opened.push_back("goal"); }
    void applyNightMode(NightMode mode) override { appliedModes.push_back(mode); }
    void showError(const std::string& text) override { errors.push_back(text); }
    void showProgress() override { progress.push_back("show"); }
    void hideProgress() override { progress.push_back("hide"); }

    // Searches every section in order and returns the first item with the id, or nullptr when none
    // has it.
    const ListItem* row(const std::string& id) const
    {
        for (const auto& section : sections)
            for (const auto& item : section.items)
                if (item->id == id)
                    return item.get();
        return nullptr;
    }
    // A missing row, or a row that is not a select row, fails the check but returns a shared
    // placeholder, so the caller can still read its fields and the test goes on.
    const SelectAdapterDelegate::Item& select(const std::string& id) const
    {
        auto* item = dynamic_cast<const SelectAdapterDelegate::Item*>(row(id));
        EXPECT_TRUE(item) << id;
        static const SelectAdapterDelegate::Item kMissing("missing", "", "");
        return item ? *item : kMissing;
    }
    // Joins the item ids of every section with this id; gives an empty list when no section
    // matches.
    std::vector<std::string> ids(const std::string& sectionId) const
    {
        std::vector<std::string> out;
        for (const auto& section : sections)
            if (section.id == sectionId)
                for (const auto& item : section.items)
                    out.push_back(item->id);
        return out;
    }
};

class SettingsPresenterTest : public SettingsTest {
protected:
    // The analytics client is installed before the presenter does anything, so every event lands
    // in the recorder. An English native language gives the language-dependent titles text to
    // show, as in "English → German".
    SettingsPresenterTest()
    {
        platform::setAnalyticsClient(&analytics);
        store().setString("native_language", "ENG");
        SQLiteBase::shared().execute("INSERT INTO category (id, name_rus, name_eng) VALUES ('c', 'к', 'c')");
    }
    ~SettingsPresenterTest() override
    {
        // Members go in reverse order, so the view dies before the presenter; detaching first
        // keeps the presenter from calling a destroyed view.
        presenter.detach();
        platform::setAnalyticsClient(nullptr);
    }
    void attach()
    {
        presenter.attach(view);
        // Running virtual time until idle lets the first list reach the view before the test reads
        // it.
        time.runUntilIdle();
    }
    void settle() { time.runUntilIdle(); }
    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : analytics.events())
            names.push_back(e.name);
        return names;
    }
    std::string lastValue() const
    {
        auto events = analytics.events();
        if (events.empty() || !events.back().parameters || events.back().parameters->empty())
            return "<none>";
        const auto& v = events.back().parameters->front().second;
        if (auto* s = std::get_if<std::string>(&v))
            return *s;
        if (auto* b = std::get_if<bool>(&v))
            return *b ? "true" : "false";
        return std::to_string(std::get<int64_t>(v));
    }

    rx::BackgroundOnMainLoop background;
    platform::RecordingAnalyticsClient analytics;
    // The repository is built from the base fixture's settings and the presenter from both, so
    // this member order is also their construction order.
    DataRepository repository { settings };
    SettingsPresenter presenter { repository, settings };
    FakeSettingsView view;
};

// With nothing stored but the native language, the rows show their defaults: no daily goal, 60
// days, a sleep window of 22:00 - 08:00.
TEST_F(SettingsPresenterTest, TheListHasFourSectionsWithTheRowsInOrder)
{
    attach();
    EXPECT_EQ(view.title, "Settings");
    ASSERT_EQ(view.sections.size(), 4u);
    EXPECT_EQ(view.sections[0].id, "section_appearance");
    EXPECT_EQ(view.sections[3].id, "section_notifications");
    EXPECT_EQ(view.ids("section_appearance"), (std::vector<std::string> { "night_mode", "ui_language" }));
    EXPECT_EQ(view.ids("section_general"),
        (std::vector<std::string> { "native_language", "keyboard_input_ex", "selection_ex", "new_words_card_mode",
            "word_learning_card_mode", "word_review_card_mode", "word_review_interval_completely_learned", "picture_display_strategy",
            "daily_goal", "review_words_from", "inverted_swipes" }));
    EXPECT_EQ(view.ids("section_pronunciation"), (std::vector<std::string> { "auto_tts", "tts_speed" }));
    EXPECT_EQ(view.ids("section_notifications"),
        (std::vector<std::string> { "enable_notifications", "notifications_sleep_mode", "notifications_throttle" }));
    EXPECT_EQ(view.select("night_mode").subtitle, "Like the system");
    EXPECT_EQ(view.select("native_language").subtitle, "English");
    EXPECT_EQ(view.select("word_learning_card_mode").subtitle, "English → German");
    EXPECT_EQ(view.select("daily_goal").subtitle, "No goal");
    EXPECT_EQ(view.select("word_review_interval_completely_learned").subtitle, "60 days");
    EXPECT_EQ(view.select("notifications_sleep_mode").subtitle, "22:00 - 08:00");
}

TEST_F(SettingsPresenterTest, RegionAndTranscriptionRowsFollowTheData)
{
    attach();
    EXPECT_EQ(view.row("region"), nullptr);
    EXPECT_EQ(view.row("show_transcription"), nullptr);
    EXPECT_EQ(view.row("show_kanji"), nullptr);

    // A word with a transcription, plus a database row that lists one region, are what make the
    // region and transcription rows appear.
    SQLiteBase::shared().execute("INSERT INTO word (word, eng, transcription) VALUES ('Haus', 'house', 'haʊs')");
    setRow("capability_regions", "[\"x\"]");
    // Dropping the preference of the same name leaves the database row as the only place where
    // this value is set.
    store().remove("capability_regions");
    // load() rebuilds the list while the presenter stays attached; settle() then delivers the
    // result.
    presenter.load();
    settle();
    auto general = view.ids("section_general");
    // Gives a row's position in the general section, or the section's size when the row is absent,
    // so a missing row fails the order checks.
    auto at = [&](const std::string& id) { return std::find(general.begin(), general.end(), id) - general.begin(); };
    EXPECT_EQ(at("region"), at("native_language") + 1);
    EXPECT_EQ(view.select("region").title, "");
    EXPECT_EQ(view.select("region").subtitle, "");
    ASSERT_NE(view.row("show_transcription"), nullptr);
    EXPECT_EQ(at("show_transcription"), at("word_review_interval_completely_learned") + 1);
    EXPECT_EQ(at("picture_display_strategy"), at("show_transcription") + 1);
}

TEST_F(SettingsPresenterTest, ValuesOutsideTheListsShowTheFallbackOrNothing)
{
    struct Case {
        const char* name;
        std::function<void(platform::PreferenceStore&)> arrange;
        const char* rowId;
        std::string expected;
    };
    // A stored value outside the list does not always fall back to the default: an unknown
    // learning mode shows "German → English", while an absent one shows "English → German".
    const std::vector<Case> cases {
        { "learning mode naming nothing shows Recognition", [](auto& p) { p.setString("word_learning_card_mode", "bogus"); },
            "word_learning_card_mode", "German → English" },
        { "review mode naming nothing shows Reproduction", [](auto& p) { p.setString("word_review_card_mode", "bogus"); },
            "word_review_card_mode", "English → German" },
        { "night mode naming nothing shows the first title", [](auto& p) { p.setString("night_mode", "x"); }, "night_mode",
            "Like the system" },
        { "native language not offered shows nothing", [](auto& p) { p.setString("native_language", "TUR"); },
            "native_language", "" },
        { "no native language leaves the card-mode titles empty", [](auto& p) { p.remove("native_language"); },
            "keyboard_input_ex", "" },
        { "spacing naming nothing shows two hours", [](auto& p) { p.setString("notifications_throttle", "7"); },
            "notifications_throttle", "At least 2 hours apart" },
    };
    // Each case first restores the English native language, so the case that removes it does not
    // leak. It then rebuilds the list by detaching and attaching again, and finally removes the
    // keys the other cases set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setString("native_language", "ENG");
        c.arrange(store());
        presenter.detach();
        attach();
        EXPECT_EQ(view.select(c.rowId).subtitle, c.expected);
        store().remove("word_learning_card_mode");
        store().remove("word_review_card_mode");
        store().remove("night_mode");
        store().remove("notifications_throttle");
    }
}

TEST_F(SettingsPresenterTest, PickersOfUnofferedValuesOpenWithNothingMarkedAndATitlePerValue)
{
    // Without a native language, the keyboard picker still lists three choices and marks Foreign.
    // The native-language picker marks nothing but still has one title per value.
    store().remove("native_language");
    attach();
    presenter.onItemClick(view.select("keyboard_input_ex"));
    ASSERT_TRUE(view.exercisePicker);
    EXPECT_EQ(view.exercisePicker->titles.size(), 3u);
    EXPECT_EQ(view.exercisePicker->selected, ExerciseLangOption::Foreign);

    presenter.onItemClick(view.select("native_language"));
    ASSERT_TRUE(view.nativePicker);
    EXPECT_EQ(view.nativePicker->selected, std::nullopt);
    EXPECT_EQ(view.nativePicker->values.size(), view.nativePicker->titles.size());
}

TEST_F(SettingsPresenterTest, RowsAreEnabledByTheirSwitches)
{
    // With reminders off, their rows are disabled but still show their times; a click on the
    // switch row turns them back on.
    store().setBool("enable_notifications", false);
    attach();
    EXPECT_FALSE(view.select("notifications_sleep_mode").enabled);
    EXPECT_FALSE(view.select("notifications_throttle").enabled);
    EXPECT_EQ(view.select("notifications_sleep_mode").subtitle, "22:00 - 08:00");

    presenter.onItemClick(*view.row("enable_notifications"));
    settle();
    EXPECT_TRUE(view.select("notifications_sleep_mode").enabled);
    // The switch is stored as "1" and logged with the bool true.
    EXPECT_EQ(rowText("enable_notifications"), "1");
    EXPECT_EQ(eventNames().back(), "settings_change_enable_notifications");
    EXPECT_EQ(lastValue(), "true");
}

TEST_F(SettingsPresenterTest, SpacingTitles)
{
    attach();
    const auto& titles = presenter.notificationsThrottleTitles;
    // Ten spacing choices; the first sets no limit, and the others run from 30 minutes to 8 hours.
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[0], "No limit");
    EXPECT_EQ(titles[1], "At least 30 minutes apart");
    EXPECT_EQ(titles[2], "At least 1 hour apart");
    EXPECT_EQ(titles[9], "At least 8 hours apart");
}

TEST_F(SettingsPresenterTest, SpeechRatePositions)
{
    // The values run from 0 to 1 in steps of a tenth, while each name reads 0.5 higher: the first
    // value is 0.0 and is named "0.5", the last is 1.0 and is named "1.5".
    auto values = SettingsPresenter::speechRateValues(0, 1, 0.5f);
    ASSERT_EQ(values.size(), 11u);
    EXPECT_EQ(values.front().name, "0.5");
    EXPECT_EQ(values[5].name, "1.0");
    EXPECT_EQ(values.back().name, "1.5");
    EXPECT_EQ(values.back().value, 1.0f);
    // 0.5 lies exactly on index 5, the stop whose name is "1.0".
    EXPECT_EQ(SettingsPresenter::nearestIndex(values, 0.5f), 5);
    EXPECT_EQ(SettingsPresenter::nearestIndex(values, 0.05f), 0); // halfway: the earlier one
    // A rate beyond the last stop maps to the last index, 10.
    EXPECT_EQ(SettingsPresenter::nearestIndex(values, 7.0f), 10);

    attach();
    auto* slider = dynamic_cast<const SliderAdapterDelegate::Item*>(view.row("tts_speed"));
    ASSERT_TRUE(slider);
    // The slider starts at the stop named "1.0", the default rate.
    EXPECT_EQ(slider->values[size_t(slider->initialValueIndex)].name, "1.0");
    presenter.onTtsSpeedChanged(*slider, values[8].value);
    settle();
    EXPECT_FLOAT_EQ(settings.ttsSpeed(), values[8].value);
    EXPECT_EQ(eventNames().back(), "settings_change_tts_speed");
    // The change rebuilt the list and the old one was replaced, so the slider row is looked up
    // again.
    slider = dynamic_cast<const SliderAdapterDelegate::Item*>(view.row("tts_speed"));
    EXPECT_EQ(slider->initialValueIndex, 8);
}

TEST_F(SettingsPresenterTest, EachRowOpensItsControl)
{
    attach();
    const std::vector<std::pair<std::string, std::string>> rows { { "night_mode", "night_mode" }, { "ui_language", "ui_language" },
        { "native_language", "native_language" }, { "keyboard_input_ex", "keyboard" }, { "selection_ex", "guessing" },
        { "new_words_card_mode", "new_words" }, { "word_learning_card_mode", "learning" }, { "word_review_card_mode", "review" },
        { "word_review_interval_completely_learned", "interval" }, { "picture_display_strategy", "picture" }, { "daily_goal", "goal" },
        { "review_words_from", "review_from" }, { "notifications_sleep_mode", "sleep" }, { "notifications_throttle", "throttle" } };
    // Each row must open exactly its own control and nothing else; opened is cleared before each
    // click.
    for (const auto& [rowId, control] : rows) {
        view.opened.clear();
        presenter.onItemClick(*view.row(rowId));
        EXPECT_EQ(view.opened, std::vector<std::string> { control }) << rowId;
    }
    // Each picker receives the current value: 60 days, the system-following night mode, and the
    // default spacing.
    EXPECT_EQ(view.intervalDays, 60);
    EXPECT_EQ(view.nightPicker->selected, NightMode::Auto);
    EXPECT_EQ(view.throttlePicker->selected, NotificationsThrottle::Val120);

    view.opened.clear();
    // A click on the speech-rate row opens nothing, and a detached presenter ignores clicks; the
    // single empty check below covers both.
    presenter.onItemClick(*view.row("tts_speed"));
    presenter.detach();
    presenter.onItemClick(SelectAdapterDelegate::Item("night_mode", "", ""));
    EXPECT_TRUE(view.opened.empty());
}

TEST_F(SettingsPresenterTest, PickerChoicesWriteLogAndApply)
{
    attach();
    // The night mode is stored, logged and passed to the view at once, with no settle in between.
    presenter.onNightModeChanged(NightMode::On);
    EXPECT_EQ(rowText("night_mode"), "1");
    EXPECT_EQ(eventNames().back(), "settings_change_night_mode");
    EXPECT_EQ(lastValue(), "1");
    EXPECT_EQ(view.appliedModes, std::vector<NightMode> { NightMode::On });

    presenter.onKeyboardInputChanged(ExerciseLangOption::Both);
    EXPECT_EQ(rowText("enable_words_keyboard_input"), "both");
    EXPECT_EQ(lastValue(), "both");

    const size_t before = analytics.events().size();
    presenter.onThrottleChanged(NotificationsThrottle::Val120); // the one already chosen: written again, no event
    EXPECT_EQ(rowText("notifications_throttle"), "120");
    EXPECT_EQ(analytics.events().size(), before);

    // The list is rebuilt with load() before the sleep-mode subtitle is read.
    presenter.onSleepModeChanged(NotificationsSleepMode(true, "23:30", "08:00"));
    presenter.load();
    settle();
    EXPECT_EQ(view.select("notifications_sleep_mode").subtitle, "23:30 - 08:00");

    // No load() is needed here: after settle the interval change has reached both the stored value
    // and the row.
    presenter.onReviewIntervalChanged(45);
    settle();
    EXPECT_EQ(rowText("word_review_interval_completely_learned_days"), "45");
    EXPECT_EQ(view.select("word_review_interval_completely_learned").subtitle, "45 days");
}

// Speech takes its voice from the setting each time it speaks, so a change has nothing to reset
// and nothing to complain about.
TEST_F(SettingsPresenterTest, ANativeLanguageChangeIsStoredWithoutAWarning)
{
    attach();
    // LogCapture gathers log lines from here on, and the test needs it to stay empty through the
    // change.
    platform::LogCapture log;
    presenter.onNativeLanguageChanged(NativeLanguage::Turkish);
    EXPECT_EQ(settings.nativeLanguage(), NativeLanguage::Turkish);
    EXPECT_EQ(eventNames().back(), "settings_change_native_language");
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(SettingsPresenterTest, AnInterfaceLanguageChangeRebuildsWithoutAnimationOnce)
{
    attach();
    // The first rebuild after an interface-language change is not animated and shows the German
    // title; the next rebuild is animated again.
    presenter.onUiLanguageChanged(UiLanguage::DE);
    presenter.load();
    settle();
    EXPECT_EQ(view.updates.back(), false);
    EXPECT_EQ(view.title, "Einstellungen");
    presenter.load();
    settle();
    EXPECT_EQ(view.updates.back(), true);
}

TEST_F(SettingsPresenterTest, CardModeChangesMergeOnlyIntoASharedSchedule)
{
    // The word starts with different values for its two directions (q_rec 1, q_rep 2), so a merge
    // is visible as the two becoming equal.
    SQLiteBase::shared().execute("INSERT INTO word (word, eng, q_rec, q_rep, t_rec, t_rep, i_rec, i_rep) VALUES ('Haus', 'house', 1, 2, 100, 200, 10, 20)");
    store().setString("word_learning_card_mode", "recognition_or_reproduction");
    attach();
    presenter.onWordLearningCardModeChanged(LearningWordCardMode::Random);
    // Progress shows and the new mode is written before the merge ends; "hide" arrives only after
    // settle.
    EXPECT_EQ(view.progress, std::vector<std::string> { "show" });
    EXPECT_EQ(rowText("word_learning_card_mode"), "random");
    settle();
    EXPECT_EQ(view.progress, (std::vector<std::string> { "show", "hide" }));
    auto rows = SQLiteBase::shared().query("SELECT q_rec, q_rep FROM word");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("q_rec"), rows[0].at("q_rep"));
    EXPECT_EQ(eventNames().back(), "settings_change_word_learning_card_mode");
    EXPECT_EQ(lastValue(), "random");

    // After the values are made different again, a switch back to a separate schedule leaves them
    // apart. Progress is still shown and hidden, so the list reaches four entries.
    SQLiteBase::shared().execute("UPDATE word SET q_rec = 1, q_rep = 3");
    presenter.onWordLearningCardModeChanged(LearningWordCardMode::RecognitionOrReproduction);
    settle();
    rows = SQLiteBase::shared().query("SELECT q_rec, q_rep FROM word");
    EXPECT_NE(rows[0].at("q_rec"), rows[0].at("q_rep"));
    EXPECT_EQ(view.progress.size(), 4u);
}

// The mode is kept, but a merge the database refused is not passed off as done.
TEST_F(SettingsPresenterTest, ACardModeMergeThatFailsEndsTheProgressAndSaysSo)
{
    SQLiteBase::shared().execute("INSERT INTO word (word, eng, q_rec, q_rep, t_rec, t_rep, i_rec, i_rep) VALUES ('Haus', 'house', 1, 2, 100, 200, 10, 20)");
    store().setString("word_learning_card_mode", "recognition_or_reproduction");
    attach();
    // The trigger is created after attach, so only updates made after it are refused, the merge
    // among them.
    SQLiteBase::shared().execute("CREATE TRIGGER no_merge BEFORE UPDATE ON word BEGIN SELECT RAISE(ABORT, 'refused'); END");
    platform::LogCapture log;
    presenter.onWordLearningCardModeChanged(LearningWordCardMode::Random);
    settle();
    EXPECT_EQ(view.progress, (std::vector<std::string> { "show", "hide" }));
    EXPECT_EQ(view.errors, std::vector<std::string> { localized("error_try_again") });
    // The mode stays written even though the merge failed, while the word keeps its different
    // values.
    EXPECT_EQ(rowText("word_learning_card_mode"), "random");
    auto rows = SQLiteBase::shared().query("SELECT q_rec, q_rep FROM word");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].at("q_rec"), rows[0].at("q_rep"));
}

TEST_F(SettingsPresenterTest, ADailyGoalIsStoredOnlyOnceTodaysRowIsWritten)
{
    attach();
    // Storing 25 writes the setting, the row and the event, and leaves one row in the daily_goal
    // table.
    presenter.onDailyGoalChanged(25);
    settle();
    EXPECT_EQ(rowText("daily_goal"), "25");
    EXPECT_EQ(view.select("daily_goal").subtitle, "25");
    EXPECT_EQ(lastValue(), "25");
    auto goals = SQLiteBase::shared().query("SELECT goal, adjusted_goal FROM daily_goal");
    ASSERT_EQ(goals.size(), 1u);

    // No goal is stored as the text "none" and shown as "No goal".
    presenter.onDailyGoalChanged(std::nullopt);
    settle();
    EXPECT_EQ(rowText("daily_goal"), "none");
    EXPECT_EQ(view.select("daily_goal").subtitle, "No goal");
    EXPECT_EQ(lastValue(), "none");

    // A refused update leaves the setting and the list as they were.
    SQLiteBase::shared().execute("CREATE TRIGGER no_goal BEFORE UPDATE ON daily_goal BEGIN SELECT RAISE(ABORT, 'refused'); END");
    presenter.onDailyGoalChanged(40);
    settle();
    EXPECT_EQ(rowText("daily_goal"), "none");
    EXPECT_EQ(view.select("daily_goal").subtitle, "No goal");
    // Only one error in total: the two changes before the trigger succeeded.
    EXPECT_EQ(view.errors, std::vector<std::string> { "Your daily goal could not be saved. It stays as it was." });
}

// Today's row cannot be made (a new day, the insert refused): the update then changes no row, and
// the goal must not pass for stored.
TEST_F(SettingsPresenterTest, ADailyGoalIsNotStoredWhenTodaysRowCannotBeCreated)
{
    attach();
    // Deleting every row removes today's row, and the insert trigger keeps it from being made
    // again, so the goal's update changes nothing.
    SQLiteBase::shared().execute("DELETE FROM daily_goal");
    SQLiteBase::shared().execute("CREATE TRIGGER no_new_day BEFORE INSERT ON daily_goal BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Whatever the setting held before is kept and compared after the attempt.
    const auto before = rowText("daily_goal");
    platform::LogCapture log;
    presenter.onDailyGoalChanged(35);
    settle();
    EXPECT_EQ(rowText("daily_goal"), before);
    EXPECT_NE(view.select("daily_goal").subtitle, "35");
    EXPECT_TRUE(SQLiteBase::shared().query("SELECT * FROM daily_goal").empty());
    EXPECT_EQ(view.errors, std::vector<std::string> { "Your daily goal could not be saved. It stays as it was." });
}

} // namespace
