// The settings store and the reminder scheduler on the large learning database (1,000,000 log
// rows): a whole scheduling run as the window goes to the background, a getter, a setter that writes
// the preference file and the table row, a reload of every setting from the table, and the quiet-
// hours and spacing computation with 50 stored times.

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "platform/services/RecordingLocalNotifications.h"
#include "settings/NotificationsScheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>

namespace {

// Members are built in declaration order before the constructor body runs. So database, settings,
// centre and scheduler exist before the body installs the preference store and the random source.
struct Fixture {
    Fixture()
    {
        Localization::setBundleDirectory(LEXAFY_BENCH_BUNDLE);
        // The preference store on disk, as the application keeps it.
        preferencesFile = std::filesystem::temp_directory_path() / ("bench_settings_" + std::to_string(::getpid()) + ".json");
        // Any file left over from an earlier process with the same id is removed, so the store
        // starts empty.
        std::filesystem::remove(preferencesFile);
        platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>(preferencesFile));
        auto& store = platform::PreferenceStore::standard();
        // The store gets a native language and an interface language before the daily goal is
        // written.
        store.setString("native_language", "RUS");
        store.setString("ui_language", "en");
        settings.setDailyGoal(20);
        // The seeded source with seed 7 makes each scheduling run draw the same random values.
        platform::setRandomSource(&random);
    }
    ~Fixture()
    {
        // The destructor body runs before the members are destroyed, so the global source stops
        // pointing at `random` before `random` goes away.
        platform::setRandomSource(nullptr);
        platform::PreferenceStore::setStandard(nullptr);
        std::filesystem::remove(preferencesFile);
    }

    LearningDatabase database { "bench_settings", "BENCH_SETTINGS_KEEP_DB" };
    std::filesystem::path preferencesFile;
    platform::SeededRandom random { 7 };
    SettingsDefaults settings { &SettingsRepository::shared() };
    platform::RecordingLocalNotifications centre;
    // The scheduler is declared last because it refers to settings, the database's repository and
    // centre, and all three must be built before it.
    NotificationsScheduler scheduler { settings, *database.repository, centre };
};

Fixture& fixture()
{
    // One fixture serves every benchmark in the process and is destroyed at exit.
    static Fixture f;
    return f;
}

void BM_ScheduleNotifications(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        // Clearing the pending requests first means each run schedules onto an empty centre, so
        // the count reported after the loop is what one run produces.
        f.centre.removeAllPending();
        f.scheduler.scheduleNotifications();
        benchmark::DoNotOptimize(f.centre.pendingRequests().size());
    }
    state.counters["requests"] = double(f.centre.pendingRequests().size());
}

// The four reads of a run, one by one.
void BM_RunQueries(benchmark::State& state)
{
    auto& f = fixture();
    auto& repository = *f.database.repository;
    auto calendar = platform::Calendar::current();
    const int64_t today = calendar->startOfDay(LearningDatabase::kNow);
    for (auto _ : state) {
        // DenseRange(0, 3) passes 0 to 3. Any value other than 0, 1 or 2 falls through to the
        // most-active-hours query.
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(repository.getWordsForReviewNotification(5));
            break;
        case 1:
            benchmark::DoNotOptimize(repository.countWordsWithTransitions({ { WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED } },
                LearningWordCardMode::Random, today, calendar->addDays(today, 1), {.distinct = true, .excludeAuto = false}));
            break;
        case 2:
            benchmark::DoNotOptimize(repository.getStreakData());
            break;
        default:
            benchmark::DoNotOptimize(repository.getMostActiveHours(14, false));
            break;
        }
    }
}

void BM_Getter(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.settings.notificationsThrottle());
}

void BM_Setter(benchmark::State& state)
{
    auto& f = fixture();
    // goal++ % 50 runs 10, 11, …, 49, 0, 1, …, so two calls in a row never store the same value.
    int64_t goal = 10;
    for (auto _ : state)
        f.settings.setDailyGoal(goal++ % 50);
}

// A restore whose table differs from the preference store in every key (two tables in turn).
void BM_ReloadFromSettingsTable(benchmark::State& state)
{
    auto& f = fixture();
    // Each key has two values: index 0 is the first table and index 1 is the second. The two
    // values always differ, so switching tables changes every key.
    const std::vector<std::pair<const char*, std::array<const char*, 2>>> rows {
        { "capability_regions", { "", "x" } }, { "capability_pronunciation_variants", { "", "a" } }, { "night_mode", { "auto", "1" } },
        { "ui_language", { "en", "de" } }, { "native_language", { "RUS", "ENG" } }, { "region", { "", "x" } },
        { "enable_words_keyboard_input", { "foreign", "both" } }, { "enable_guessing_game", { "foreign", "disabled" } },
        { "new_words_card_mode", { "recognition", "random" } }, { "word_learning_card_mode", { "reproduction", "random" } },
        { "word_review_card_mode", { "reproduction", "recognition" } }, { "word_review_interval_completely_learned_days", { "60", "90" } },
        { "show_transcription", { "1", "0" } }, { "show_kanji", { "1", "0" } }, { "show_kana_along_with_kanji", { "show", "hide" } },
        { "picture_display_strategy", { "hide_for_foreign_word", "disable" } }, { "daily_goal", { "20", "none" } },
        { "review_words_from_categories", { "selected", "all" } }, { "inverted_swipes", { "0", "1" } },
        { "enable_notifications", { "1", "0" } }, { "notifications_sleep_mode_enabled", { "1", "0" } },
        { "notifications_sleep_mode_start", { "22:00", "23:00" } }, { "notifications_sleep_mode_end", { "08:00", "07:00" } },
        { "notifications_throttle", { "120", "60" } }, { "enable_auto_tts", { "0", "1" } }, { "ios_tts_speed", { "0.5", "0.6" } },
        { "backup_reminder_period", { "weekly", "monthly" } },
    };
    auto restore = [&](size_t table) {
        for (const auto& [name, values] : rows)
            SettingsRepository::shared().save(name, std::string(values[table]));
    };
    size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // ++turn % 2 gives table 1 on the first iteration, then 0, then 1, and so on. Each reload
        // therefore finds every row changed since the previous reload.
        restore(++turn % 2);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.settings.reloadFromSettingsTable());
    }
    // Back to the first table for the benchmarks after this one.
    restore(0);
    // The final reload also checks that the first table went back in. If it fails, the result is
    // marked as an error.
    if (!f.settings.reloadFromSettingsTable())
        state.SkipWithError("the settings table could not be written");
}

void BM_FirstAllowedTime(benchmark::State& state)
{
    // Called only for its setup: localization, the preference store and the seeded random source.
    fixture();
    // The quiet hours run from 22:00 to 08:00 and cross midnight.
    const NotificationsSleepMode sleepMode(true, "22:00", "08:00");
    std::vector<int64_t> stored;
    for (int i = 0; i < 50; ++i)
        stored.push_back(LearningDatabase::kNow - 3 * 3600 + i * 600);
    int64_t t = LearningDatabase::kNow + 11 * 3600; // late in the evening, inside the quiet hours
    for (auto _ : state)
        benchmark::DoNotOptimize(NotificationsScheduler::firstAllowedTime(t, stored, sleepMode, NotificationsThrottle::Val120));
}

} // namespace

BENCHMARK(BM_ScheduleNotifications)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// 0 review words, 1 learnt today, 2 streak, 3 most active hours.
BENCHMARK(BM_RunQueries)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Getter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Setter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReloadFromSettingsTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// This one and the getter report in microseconds because each call is far below a millisecond.
BENCHMARK(BM_FirstAllowedTime)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
