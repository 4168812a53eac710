/*
 * Tests SettingsDefaults against two stores kept side by side. The first is the platform
 * preference store, which the getters read. The second is the SQL settings table, reached through
 * SettingsRepository, which the setters mirror into and reloadFromSettingsTable merges from. The
 * tests cover defaults on an empty store, fallbacks for values of the wrong type or text, each
 * setter's written form in both places, the one-time copy of the region capability, delivery of
 * the interface-language subject on the main thread, reload merging per kind of key including
 * failing transactions, and persistence across reopened files.
 */
#include "SettingsFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"
#include "settings/SettingsKeys.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

#include <thread>

using Settings = SettingsTest;

namespace {

// The preference value of a key as text, so that one table can describe texts, Bools, numbers.
std::string preference(platform::PreferenceStore& store, std::string_view key)
{
    // An absent key is reported first, so later branches only see stored values.
    auto value = store.object(key);
    if (!value)
        return "<absent>";
    // Probing getString first means any text value is tagged "text:", whatever it spells. Only
    // values that are not text reach the type switch.
    if (auto text = store.getString(key))
        return "text:" + *text;
    switch (value->type()) {
    case platform::PreferenceValue::Type::Bool:
        return *store.getBool(key) ? "bool:1" : "bool:0";
    case platform::PreferenceValue::Type::Int:
        return "int:" + std::to_string(*store.getInt64(key));
    case platform::PreferenceValue::Type::Double:
        // std::to_string prints six decimals, so 0.5f appears as "float:0.500000".
        return "float:" + std::to_string(*store.getFloat(key));
    default:
        // Any other stored type reads as "<other>", so a type mismatch is visible in the failure
        // message.
        return "<other>";
    }
}

} // namespace

TEST_F(Settings, EmptyStoreGivesEveryDefault)
{
    // removeAll also drops the fixture's "en" interface language, so every getter below reports
    // its own fallback, including SYSTEM.
    store().removeAll();
    EXPECT_EQ(settings.nightMode(), NightMode::Auto);
    EXPECT_EQ(settings.uiLanguage(), UiLanguage::SYSTEM);
    EXPECT_EQ(settings.nativeLanguage(), NativeLanguage::None);
    EXPECT_EQ(settings.region(), std::nullopt);
    EXPECT_EQ(settings.wordsKeyboardInput(), ExerciseLangOption::Foreign);
    EXPECT_EQ(settings.guessingGame(), ExerciseLangOption::Foreign);
    EXPECT_EQ(settings.newWordsCardMode(), NewWordsCardMode::Recognition);
    EXPECT_EQ(settings.learningWordCardMode(), LearningWordCardMode::Reproduction);
    EXPECT_EQ(settings.reviewWordCardMode(), LearningWordCardMode::Reproduction);
    EXPECT_EQ(settings.reviewIntervalCompletelyLearnedDays(), 60);
    EXPECT_TRUE(settings.showTranscription());
    EXPECT_TRUE(settings.showKanji());
    EXPECT_EQ(settings.showKanaAlongWithKanji(), ShowKanaAlongWithKanji::Show);
    EXPECT_EQ(settings.pictureDisplayStrategy(), PictureDisplayStrategy::ShowWithTranslation);
    EXPECT_EQ(settings.dailyGoal(), std::nullopt);
    EXPECT_EQ(settings.reviewWordsFromCategories(), ReviewWordsFromCategoriesValue::Selected);
    EXPECT_FALSE(settings.invertedSwipes());
    EXPECT_TRUE(settings.notificationsEnabled());
    // The default sleep mode is enabled and runs from 22:00 to 08:00, the same times the parsing
    // fallbacks use.
    EXPECT_EQ(settings.notificationsSleepMode(), NotificationsSleepMode(true, "22:00", "08:00"));
    EXPECT_EQ(settings.notificationsThrottle(), NotificationsThrottle::Val120);
    EXPECT_FALSE(settings.autoTts());
    EXPECT_EQ(settings.ttsSpeed(), 0.5f);
    EXPECT_EQ(settings.backupReminderPeriod(), BackupReminderPeriod::Weekly);
}

TEST_F(Settings, ValuesOfAnotherTypeOrNamingNoCaseReadAsTheFallback)
{
    struct Case {
        std::string_view key;
        std::string stored;
        std::function<bool(const SettingsDefaults&)> check;
    };
    // Enumeration keys fall back when the text names no case exactly, for example "EN", "Both" or
    // "Monthly". The interval, the speech rate and Bool keys fall back when given any text,
    // because their values are stored as native numbers or Bools.
    const Case cases[] = {
        { "night_mode", "2", [](auto& s) { return s.nightMode() == NightMode::Auto; } },
        { "ui_language", "EN", [](auto& s) { return s.uiLanguage() == UiLanguage::SYSTEM; } },
        { "native_language", "rus", [](auto& s) { return s.nativeLanguage() == NativeLanguage::None; } },
        { "enable_words_keyboard_input", "yes", [](auto& s) { return s.wordsKeyboardInput() == ExerciseLangOption::Foreign; } },
        { "enable_guessing_game", "Both", [](auto& s) { return s.guessingGame() == ExerciseLangOption::Foreign; } },
        { "new_words_card_mode", "x", [](auto& s) { return s.newWordsCardMode() == NewWordsCardMode::Recognition; } },
        // A text naming no mode reads as Recognition here, not as the default.
        { "word_learning_card_mode", "x", [](auto& s) { return s.learningWordCardMode() == LearningWordCardMode::Recognition; } },
        { "word_review_card_mode", "x", [](auto& s) { return s.reviewWordCardMode() == LearningWordCardMode::Reproduction; } },
        { "show_kana_along_with_kanji", "x", [](auto& s) { return s.showKanaAlongWithKanji() == ShowKanaAlongWithKanji::Show; } },
        { "picture_display_strategy", "x",
          [](auto& s) { return s.pictureDisplayStrategy() == PictureDisplayStrategy::ShowWithTranslation; } },
        { "review_words_from_categories", "All",
          [](auto& s) { return s.reviewWordsFromCategories() == ReviewWordsFromCategoriesValue::Selected; } },
        { "notifications_throttle", "90", [](auto& s) { return s.notificationsThrottle() == NotificationsThrottle::Val120; } },
        { "backup_reminder_period", "Monthly", [](auto& s) { return s.backupReminderPeriod() == BackupReminderPeriod::Weekly; } },
        { "show_kanji", "0", [](auto& s) { return s.showKanji(); } }, // a text is no Bool
        { "word_review_interval_completely_learned_days", "15",
          [](auto& s) { return s.reviewIntervalCompletelyLearnedDays() == 60; } },
        { "ios_tts_speed", "0.7", [](auto& s) { return s.ttsSpeed() == 0.5f; } },
    };
    // Cases write into the same store without clearing it, so each check depends only on its own
    // key.
    for (const auto& c : cases) {
        store().setString(c.key, c.stored);
        EXPECT_TRUE(c.check(settings)) << c.key << " = " << c.stored;
    }
    store().setInt64("daily_goal", 15); // a number is not the stored text form
    EXPECT_EQ(settings.dailyGoal(), std::nullopt);
    // Once the key is absent, learningWordCardMode returns its real default, Reproduction, unlike
    // the unreadable-text case above.
    store().remove("word_learning_card_mode");
    EXPECT_EQ(settings.learningWordCardMode(), LearningWordCardMode::Reproduction);
}

TEST_F(Settings, DailyGoalTexts)
{
    struct Case {
        const char* stored;
        std::optional<int64_t> goal;
    };
    // An accepted text is a decimal int64 with an optional plus sign, so "+15" → 15 and
    // "9223372036854775807" → INT64_MAX, while one more overflows to no goal. "none", a leading
    // space, a fraction and the empty text also mean no goal.
    const Case cases[] = {
        { "none", std::nullopt }, { "15", 15 }, { "+15", 15 }, { "0", 0 }, { "abc", std::nullopt }, { "1.5", std::nullopt },
        { " 15", std::nullopt }, { "", std::nullopt }, { "9223372036854775807", INT64_MAX },
        { "9223372036854775808", std::nullopt }, { "99999999999999999999999999", std::nullopt },
    };
    for (const auto& c : cases) {
        store().setString("daily_goal", c.stored);
        EXPECT_EQ(settings.dailyGoal(), c.goal) << c.stored;
    }
    // Clearing the goal stores the text "none" in both places rather than removing the key.
    settings.setDailyGoal(std::nullopt);
    EXPECT_EQ(store().getString("daily_goal"), "none");
    EXPECT_EQ(rowText("daily_goal"), "none");
    settings.setDailyGoal(20);
    EXPECT_EQ(store().getString("daily_goal"), "20");
    EXPECT_EQ(rowText("daily_goal"), "20");
    EXPECT_EQ(settings.dailyGoal(), 20);
}

TEST_F(Settings, SettersWriteThePreferenceStoreAndTheTableRow)
{
    struct Case {
        std::function<void(SettingsDefaults&)> set;
        std::string_view key;
        std::string preference;
        std::string table;
    };
    // Enumerations and text values are stored as their raw strings, while Bools, the interval and
    // the speech rate are stored as native types. The table always holds text: "1" or "0" for
    // Bools, and the shortest decimal for the rate, so 0.1f becomes "0.1". Setting a None language
    // or region writes the empty string.
    const Case cases[] = {
        { [](auto& s) { s.setNightMode(NightMode::On); }, "night_mode", "text:1", "1" },
        { [](auto& s) { s.setNightMode(NightMode::Off); }, "night_mode", "text:0", "0" },
        { [](auto& s) { s.setUiLanguage(UiLanguage::ES_419); }, "ui_language", "text:es-419", "es-419" },
        { [](auto& s) { s.setNativeLanguage(NativeLanguage::Turkish); }, "native_language", "text:TUR", "TUR" },
        { [](auto& s) { s.setNativeLanguage(NativeLanguage::None); }, "native_language", "text:", "" },
        { [](auto& s) { s.setRegion(Region::None); }, "region", "text:", "" },
        { [](auto& s) { s.setWordsKeyboardInput(ExerciseLangOption::Both); }, "enable_words_keyboard_input", "text:both", "both" },
        { [](auto& s) { s.setGuessingGame(ExerciseLangOption::Disabled); }, "enable_guessing_game", "text:disabled", "disabled" },
        { [](auto& s) { s.setNewWordsCardMode(NewWordsCardMode::Random); }, "new_words_card_mode", "text:random", "random" },
        { [](auto& s) { s.setLearningWordCardMode(LearningWordCardMode::RecognitionOrReproduction); }, "word_learning_card_mode",
          "text:recognition_or_reproduction", "recognition_or_reproduction" },
        { [](auto& s) { s.setReviewWordCardMode(LearningWordCardMode::Recognition); }, "word_review_card_mode", "text:recognition",
          "recognition" },
        { [](auto& s) { s.setReviewIntervalCompletelyLearnedDays(90); }, "word_review_interval_completely_learned_days", "int:90", "90" },
        { [](auto& s) { s.setShowTranscription(false); }, "show_transcription", "bool:0", "0" },
        { [](auto& s) { s.setShowKanji(true); }, "show_kanji", "bool:1", "1" },
        { [](auto& s) { s.setShowKanaAlongWithKanji(ShowKanaAlongWithKanji::Hide); }, "show_kana_along_with_kanji", "text:hide", "hide" },
        { [](auto& s) { s.setPictureDisplayStrategy(PictureDisplayStrategy::ShowWithTranslation); }, "picture_display_strategy",
          "text:hide_for_foreign_word", "hide_for_foreign_word" },
        { [](auto& s) { s.setReviewWordsFromCategories(ReviewWordsFromCategoriesValue::All); }, "review_words_from_categories", "text:all",
          "all" },
        { [](auto& s) { s.setInvertedSwipes(true); }, "inverted_swipes", "bool:1", "1" },
        { [](auto& s) { s.setNotificationsEnabled(false); }, "enable_notifications", "bool:0", "0" },
        { [](auto& s) { s.setNotificationsThrottle(NotificationsThrottle::None); }, "notifications_throttle", "text:none", "none" },
        { [](auto& s) { s.setAutoTts(true); }, "enable_auto_tts", "bool:1", "1" },
        { [](auto& s) { s.setTtsSpeed(0.5f); }, "ios_tts_speed", "float:0.500000", "0.5" },
        { [](auto& s) { s.setTtsSpeed(0.1f); }, "ios_tts_speed", "float:0.100000", "0.1" },
        { [](auto& s) { s.setBackupReminderPeriod(BackupReminderPeriod::Never); }, "backup_reminder_period", "text:never", "never" },
    };
    // Cases run in order on one object, so a later case for a key overwrites an earlier one. Both
    // places are checked after every setter.
    for (const auto& c : cases) {
        c.set(settings);
        EXPECT_EQ(preference(store(), c.key), c.preference) << c.key;
        EXPECT_EQ(rowText(std::string(c.key)), c.table) << c.key;
    }

    // Sleep mode spans three keys. A disabled mode still writes its times exactly as given, "7:5"
    // included, and reads back equal.
    settings.setNotificationsSleepMode(NotificationsSleepMode(false, "23:15", "7:5"));
    EXPECT_EQ(preference(store(), "notifications_sleep_mode_enabled"), "bool:0");
    EXPECT_EQ(rowText("notifications_sleep_mode_enabled"), "0");
    EXPECT_EQ(rowText("notifications_sleep_mode_start"), "23:15");
    EXPECT_EQ(rowText("notifications_sleep_mode_end"), "7:5");
    EXPECT_EQ(settings.notificationsSleepMode(), NotificationsSleepMode(false, "23:15", "7:5"));

    // No language at all removes the key and leaves a NULL row.
    settings.setNativeLanguage(std::nullopt);
    // The getter then falls back to NativeLanguage::None, the same value an empty language text
    // produces.
    EXPECT_FALSE(store().has("native_language"));
    EXPECT_EQ(rowText("native_language"), "<NULL>");
    EXPECT_EQ(settings.nativeLanguage(), NativeLanguage::None);
}

TEST_F(Settings, RegionsComeFromTheTableOnce)
{
    // The fixture starts with an empty region capability in both places, so no regions are
    // reported.
    EXPECT_FALSE(settings.hasRegions());
    EXPECT_EQ(store().getString("capability_regions"), "");
    EXPECT_EQ(rowText("capability_regions"), "");

    // With the preference key removed, the next hasRegions copies the row into the store. Clearing
    // the row afterwards shows that the copy is not repeated.
    store().remove("capability_regions");
    setRow("capability_regions", std::string("x,"));
    EXPECT_TRUE(settings.hasRegions());
    EXPECT_EQ(store().getString("capability_regions"), "x,");
    setRow("capability_regions", std::nullopt); // the preference store now answers alone
    EXPECT_TRUE(settings.hasRegions());

    // The stored region counts only when the capability list names it: "x," lists "x" and "".
    EXPECT_EQ(settings.region(), Region::None);
    // A region missing from the list reads as nullopt. An empty capability text lists nothing, so
    // even the empty region is then unlisted.
    store().setString("region", "y");
    EXPECT_EQ(settings.region(), std::nullopt);
    store().setString("capability_regions", "");
    store().setString("region", "");
    EXPECT_EQ(settings.region(), std::nullopt);
}

TEST_F(Settings, InterfaceLanguageSubject)
{
    settings.setUiLanguage(UiLanguage::DE);
    std::vector<UiLanguage> received;
    // Subscribing emits the current language at once, so DE arrives before any further set.
    auto subscription = settings.uiLanguageSubject().asObservable().subscribe([&](UiLanguage l) { received.push_back(l); });
    EXPECT_EQ(received, std::vector<UiLanguage> { UiLanguage::DE }); // the current language at once

    settings.setUiLanguage(UiLanguage::DE); // unchanged, still emitted, and at once on the main thread
    settings.setUiLanguage(UiLanguage::JA);
    EXPECT_EQ(received, (std::vector<UiLanguage> { UiLanguage::DE, UiLanguage::DE, UiLanguage::JA }));

    // From another thread the language reaches subscribers on the main loop.
    std::thread([&] { settings.setUiLanguage(UiLanguage::FR); }).join();
    // The worker thread's set is queued for the main loop, so nothing new arrives until
    // runUntilIdle drains the loop.
    EXPECT_EQ(received.size(), 3u);
    time.runUntilIdle();
    EXPECT_EQ(received.back(), UiLanguage::FR);
    EXPECT_EQ(settings.uiLanguage(), UiLanguage::FR);
    subscription.dispose();
}

// One case per kind of key, each with its row present, NULL, absent and unreadable.
TEST_F(Settings, ReloadTakesTheTableWhereItHoldsAValue)
{
    // Each case names a key, prepares the preference store, optionally writes a row, and states
    // both expected results after the reload.
    struct Case {
        std::string_view key;
        std::function<void(platform::PreferenceStore&)> before; // the preference store before the reload
        std::optional<std::optional<std::string>> row;          // absent, NULL or a text
        std::string preference;                                 // afterwards
        std::string table;
    };
    using Row = std::optional<std::optional<std::string>>;
    const Row absent;
    const Row null { std::optional<std::string>() };
    auto text = [](const char* t) { return Row(std::optional<std::string>(t)); };
    // Each helper returns a closure so that a case can describe the store's state before the
    // reload as data.
    auto setText = [](std::string_view key, const char* value) { return [=](platform::PreferenceStore& s) { s.setString(key, value); }; };
    auto setBool = [](std::string_view key, bool value) { return [=](platform::PreferenceStore& s) { s.setBool(key, value); }; };
    auto setInt = [](std::string_view key, int64_t value) { return [=](platform::PreferenceStore& s) { s.setInt64(key, value); }; };
    auto setFloat = [](std::string_view key, float value) { return [=](platform::PreferenceStore& s) { s.setFloat(key, value); }; };
    auto nothing = [](platform::PreferenceStore&) {};
    // A row holding text wins and is copied to the store unchanged, even when it names no case, as
    // with night_mode "2". A NULL or missing row makes the getter's value, normalized, the result
    // for both places. For example, daily_goal "+12" with a NULL row ends as "12".
    const Case cases[] = {
        // Text and enumeration keys: the row's text unchanged, else the getter's value.
        { "night_mode", setText("night_mode", "1"), text("0"), "text:0", "0" },
        { "night_mode", setText("night_mode", "1"), null, "text:1", "1" },
        { "night_mode", nothing, absent, "text:auto", "auto" },
        { "night_mode", setText("night_mode", "1"), text("2"), "text:2", "2" },
        { "night_mode", setText("night_mode", "7"), absent, "text:auto", "auto" },
        { "word_learning_card_mode", setText("word_learning_card_mode", "bad"), absent, "text:recognition", "recognition" },
        { "daily_goal", setText("daily_goal", "12"), text("15"), "text:15", "15" },
        { "daily_goal", setText("daily_goal", "+12"), null, "text:12", "12" },
        { "daily_goal", setText("daily_goal", "99999999999999999999"), absent, "text:none", "none" },
        { "notifications_sleep_mode_start", setText("notifications_sleep_mode_start", "25:00"), absent, "text:22:00", "22:00" },
        { "notifications_sleep_mode_end", nothing, text("7:5"), "text:7:5", "7:5" },
        { "notifications_throttle", setText("notifications_throttle", "60"), text("fast"), "text:fast", "fast" },
        { "native_language", nothing, absent, "text:", "" },
        // Capability texts and the region: the table only.
        { "capability_regions", setText("capability_regions", "x"), absent, "text:", "" },
        { "capability_pronunciation_variants", setText("capability_pronunciation_variants", "x"), text("a,b"), "text:a,b", "a,b" },
        { "region", setText("region", "x"), null, "text:", "" },
        // Bools: anything but "0" is true.
        { "show_kanji", setBool("show_kanji", false), text("yes"), "bool:1", "1" },
        { "show_kanji", setBool("show_kanji", true), text("0"), "bool:0", "0" },
        { "show_kanji", setBool("show_kanji", false), text(""), "bool:1", "1" },
        { "show_kanji", setBool("show_kanji", false), null, "bool:0", "0" },
        { "inverted_swipes", nothing, absent, "bool:0", "0" },
        // The interval: a decimal 64-bit integer, else the current value.
        { "word_review_interval_completely_learned_days", setInt("word_review_interval_completely_learned_days", 30), text("+15"), "int:15",
          "15" },
        { "word_review_interval_completely_learned_days", setInt("word_review_interval_completely_learned_days", 30), text("abc"),
          "int:30", "30" },
        { "word_review_interval_completely_learned_days", nothing, text("99999999999999999999"), "int:60", "60" },
        { "word_review_interval_completely_learned_days", setInt("word_review_interval_completely_learned_days", 30), null, "int:30", "30" },
        // The speech rate: a finite single-precision number, else the current value.
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text("0.7"), "float:0.700000", "0.7" },
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text(" 0.7"), "float:0.250000", "0.25" },
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text("nan"), "float:0.250000", "0.25" },
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text("inf"), "float:0.250000", "0.25" },
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text("1e39"), "float:0.250000", "0.25" },
        { "ios_tts_speed", setFloat("ios_tts_speed", 0.25f), text(""), "float:0.250000", "0.25" },
        { "ios_tts_speed", nothing, absent, "float:0.500000", "0.5" },
    };
    // Each case starts with its key absent and an empty table, so only its own setup counts. The
    // reload must succeed, and afterwards the store and the row are compared.
    for (const auto& c : cases) {
        const std::string key(c.key);
        store().remove(c.key);
        SQLiteBase::shared().execute("DELETE FROM settings");
        c.before(store());
        if (c.row)
            setRow(key, *c.row);
        EXPECT_TRUE(settings.reloadFromSettingsTable());
        EXPECT_EQ(preference(store(), c.key), c.preference) << c.key << " row " << (c.row ? c.row->value_or("<NULL>") : "<absent>");
        EXPECT_EQ(rowText(key), c.table) << c.key << " row " << (c.row ? c.row->value_or("<NULL>") : "<absent>");
    }
}

TEST_F(Settings, ReloadWithoutRowsWritesEveryKeyToBothPlaces)
{
    // With an empty table, the reload writes one row per key, 27 in all. The capability and region
    // keys take the empty text even though the store held "x", while show_transcription keeps the
    // store's false as "0".
    SQLiteBase::shared().execute("DELETE FROM settings");
    store().removeAll();
    store().setString("capability_regions", "x");
    store().setString("region", "x");
    store().setBool("show_transcription", false);
    EXPECT_TRUE(settings.reloadFromSettingsTable());
    EXPECT_EQ(rowCount(), 27);
    for (auto key : SettingsKeys::kAll)
        EXPECT_TRUE(store().has(key)) << key;
    EXPECT_EQ(rowText("capability_regions"), "");
    EXPECT_EQ(rowText("capability_pronunciation_variants"), "");
    EXPECT_EQ(rowText("region"), "");
    EXPECT_EQ(store().getString("region"), "");
    EXPECT_EQ(rowText("show_transcription"), "0");
    // The "en" language was removed above, so the default SYSTEM is stored as the empty text.
    EXPECT_EQ(rowText("ui_language"), "");
    EXPECT_EQ(rowText("daily_goal"), "none");
    EXPECT_EQ(rowText("notifications_throttle"), "120");
    EXPECT_EQ(rowText("backup_reminder_period"), "weekly");
    EXPECT_EQ(rowText("ios_tts_speed"), "0.5");
    EXPECT_EQ(rowText("word_review_interval_completely_learned_days"), "60");
    EXPECT_EQ(rowText("notifications_sleep_mode_start"), "22:00");
}

// The reload tells its caller whether the table holds its rows: a transaction that cannot start
// leaves each row to its own statement, one whose commit is refused leaves the table as it was.
TEST_F(Settings, ReloadReportsWhetherTheTableRowsWereWritten)
{
    auto& db = SQLiteBase::shared();
    struct Case {
        const char* name;
        std::vector<const char*> before; // statements that set up the failure
        std::vector<const char*> after;  // and take it away again
        bool written;
    };
    const std::vector<Case> cases = {
        {"an open transaction", {"BEGIN TRANSACTION"}, {"COMMIT TRANSACTION"}, true},
        // A deferred foreign key lets every statement pass and makes COMMIT refuse.
        {"a refused commit",
         {"PRAGMA foreign_keys = ON", "CREATE TEMP TABLE parent (id INTEGER PRIMARY KEY)",
          "CREATE TEMP TABLE child (parent_id INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)",
          "CREATE TEMP TRIGGER dangling AFTER INSERT ON main.settings BEGIN INSERT INTO child VALUES (7); END"},
         {"DROP TRIGGER dangling", "DROP TABLE child", "DROP TABLE parent", "PRAGMA foreign_keys = OFF"}, false},
    };
    for (const auto& c : cases) {
        db.execute("DELETE FROM settings");
        // ASSERT stops the test when a setup statement reports 0, since the case would otherwise
        // test nothing.
        for (const char* sql : c.before)
            ASSERT_NE(db.execute(sql), 0) << c.name << ": " << sql;
        platform::LogCapture log;
        EXPECT_EQ(settings.reloadFromSettingsTable(), c.written) << c.name;
        // The after statements undo the setup before counting, ending the open transaction or
        // removing the trigger and its tables.
        for (const char* sql : c.after)
            ASSERT_NE(db.execute(sql), 0) << c.name << ": " << sql;
        // 27 rows mean every key was written; 0 means the refused commit rolled all of them back.
        EXPECT_EQ(rowCount(), c.written ? 27 : 0) << c.name;
        EXPECT_EQ(store().getString("region"), "") << c.name << ": the preference store holds the result either way";
    }
}

TEST_F(Settings, ReloadOnARestoreThreadEmitsTheLanguageOnceOnTheMainThread)
{
    std::vector<std::pair<UiLanguage, bool>> received; // language, on the test's (main) thread
    const auto mainThread = std::this_thread::get_id();
    auto subscription = settings.uiLanguageSubject().asObservable().subscribe(
        [&](UiLanguage l) { received.emplace_back(l, std::this_thread::get_id() == mainThread); });
    // clear drops the language emitted at subscription, so only the reload's emissions are
    // counted.
    received.clear();
    setRow("ui_language", std::string("ru"));
    setRow("night_mode", std::string("1"));
    // Reloading on another thread changes night mode at once but queues the language emission.
    // Exactly one emission arrives, on the main thread, once the loop runs.
    std::thread([&] { EXPECT_TRUE(settings.reloadFromSettingsTable()); }).join();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(settings.nightMode(), NightMode::On);
    time.runUntilIdle();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front(), std::make_pair(UiLanguage::RU, true));
    subscription.dispose();
}

// A restored table may hold anything; every key ends with a readable value and both places agree.
TEST_F(Settings, ReloadOfARestoredTableOfBadValues)
{
    // Every key first gets "+15x", which no enumeration, number or time accepts. Then show_kanji
    // becomes NULL, daily_goal overflows int64, and night_mode names no mode.
    for (auto key : SettingsKeys::kAll)
        setRow(std::string(key), std::string("+15x"));
    setRow("show_kanji", std::nullopt);
    setRow("daily_goal", std::string("184467440737095516160"));
    setRow("night_mode", std::string("2"));
    EXPECT_TRUE(settings.reloadFromSettingsTable());
    EXPECT_EQ(settings.nightMode(), NightMode::Auto);
    EXPECT_EQ(settings.uiLanguage(), UiLanguage::SYSTEM);
    EXPECT_EQ(settings.nativeLanguage(), NativeLanguage::None);
    EXPECT_EQ(settings.region(), std::nullopt);
    EXPECT_EQ(settings.wordsKeyboardInput(), ExerciseLangOption::Foreign);
    EXPECT_EQ(settings.learningWordCardMode(), LearningWordCardMode::Recognition);
    EXPECT_EQ(settings.reviewWordCardMode(), LearningWordCardMode::Reproduction);
    EXPECT_EQ(settings.reviewIntervalCompletelyLearnedDays(), 60);
    EXPECT_TRUE(settings.showKanji());
    EXPECT_TRUE(settings.invertedSwipes()); // "+15x" is not "0"
    EXPECT_EQ(settings.dailyGoal(), std::nullopt);
    EXPECT_EQ(settings.pictureDisplayStrategy(), PictureDisplayStrategy::ShowWithTranslation);
    EXPECT_EQ(settings.reviewWordsFromCategories(), ReviewWordsFromCategoriesValue::Selected);
    EXPECT_EQ(settings.notificationsSleepMode(), NotificationsSleepMode(true, "22:00", "08:00"));
    EXPECT_EQ(settings.notificationsThrottle(), NotificationsThrottle::Val120);
    EXPECT_EQ(settings.ttsSpeed(), 0.5f);
    EXPECT_EQ(settings.backupReminderPeriod(), BackupReminderPeriod::Weekly);
    // For keys stored as text, the preference and the row must match exactly. Bool and number keys
    // are checked by their row text below.
    for (auto key : SettingsKeys::kAll) {
        auto stored = store().getString(key);
        if (stored) {
            EXPECT_EQ(rowText(std::string(key)), *stored) << key;
        }
    }
    // The NULL show_kanji row keeps the default true as "1", and the rejected interval text is
    // replaced by the default 60.
    EXPECT_EQ(rowText("show_kanji"), "1");
    EXPECT_EQ(rowText("word_review_interval_completely_learned_days"), "60");
}

TEST_F(Settings, SettingsSurviveARestart)
{
    // A per-process folder keeps parallel runs from sharing files, and the folder is removed at
    // the end.
    const auto folder = std::filesystem::temp_directory_path() / ("lexafy-settings-restart-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto preferences = folder / "preferences.json";
    const auto database = (folder / "words.db").string();
    auto& db = SQLiteBase::shared();
    {
        // The block writes through one preference store and database file, then closes the
        // database. Both are reopened from the same files, so the second object sees only what was
        // persisted.
        platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>(preferences));
        ASSERT_TRUE(db.open(database));
        // Schema::create runs only on the new file; the reopened database relies on the tables
        // written here.
        ASSERT_TRUE(Schema::create(db));
        SettingsDefaults before(&SettingsRepository::shared());
        before.setDailyGoal(12);
        before.setNightMode(NightMode::On);
        before.setTtsSpeed(0.7f);
        before.setNotificationsSleepMode(NotificationsSleepMode(true, "23:00", "06:30"));
        db.close();
    }
    platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>(preferences));
    ASSERT_TRUE(db.open(database));
    SettingsDefaults after(&SettingsRepository::shared());
    EXPECT_EQ(after.dailyGoal(), 12);
    EXPECT_EQ(after.nightMode(), NightMode::On);
    EXPECT_EQ(after.ttsSpeed(), 0.7f);
    EXPECT_EQ(after.notificationsSleepMode().description(), "23:00 - 06:30");
    // The table keeps the rate as the text "0.7" and the end time exactly as it was set.
    EXPECT_EQ(rowText("ios_tts_speed"), "0.7");
    EXPECT_EQ(rowText("notifications_sleep_mode_end"), "06:30");
    db.close();
    std::filesystem::remove_all(folder);
}
