/*
 * Microbenchmarks for the platform base utilities: regex replacement, lowercasing with diacritic
 * folding, grapheme counting, day formatting, preference reads and writes, and a serial queue's
 * synchronous round trip. Objects are built outside the timed loop, and each result goes through
 * DoNotOptimize so the call is kept.
 */
#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/TaskQueue.h"
#include "platform/base/Text.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;

static void ArticleRegexReplaceAll(benchmark::State& state)
{
    // The lookahead leaves the next word's first character outside the match, so replaceAll
    // removes only the article and its spacing.
    const text::Regex article("^(?i:der|die|das)\\s+(?=[\\p{L}(])");
    for (auto _ : state)
        benchmark::DoNotOptimize(article.replaceAll("Die Straßenbahnhaltestelle", ""));
}
BENCHMARK(ArticleRegexReplaceAll);

static void LowercaseAndFold(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(text::foldDiacritics(text::lowercase("Größenwahnsinnige Ärztin", "de")));
}
BENCHMARK(LowercaseAndFold);

static void GraphemeCount(benchmark::State& state)
{
    // Mixes multi-codepoint clusters such as the emoji with a skin-tone modifier, so graphemes and
    // code points differ.
    const std::string word = "Bäre\xCC\x81nfänger 👍🏽 Ёлка";
    for (auto _ : state)
        benchmark::DoNotOptimize(text::graphemeCount(word));
}
BENCHMARK(GraphemeCount);

static void FormatDay(benchmark::State& state)
{
    Calendar calendar("Europe/Berlin", "de-DE");
    int64_t t = 1774785600;
    // Incrementing by one second per iteration gives every call a different timestamp.
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar.formatDay(t++));
}
BENCHMARK(FormatDay);

static void PreferenceRead(benchmark::State& state)
{
    PreferenceStore store;
    store.setInt64("daily_goal", 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getInt64("daily_goal"));
}
BENCHMARK(PreferenceRead);

// One write = whole file rewritten, flushed and renamed; the store holds `range(0)` keys.
static void PreferenceWriteThrough(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "lexafy-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the string's buffer in place; if it fails, the benchmark
    // returns without running any iteration.
    if (!::mkdtemp(folder.data()))
        return;
    {
        // The inner scope destroys the store before remove_all deletes its folder.
        PreferenceStore store(std::filesystem::path(folder) / "prefs.json");
        for (int64_t i = 0; i < state.range(0); ++i)
            store.setString("key" + std::to_string(i), "value");
        int64_t n = 0;
        for (auto _ : state)
            store.setInt64("last_rate_alert", n++);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(PreferenceWriteThrough)->Arg(30)->Arg(300);

static void SerialQueueSyncRoundTrip(benchmark::State& state)
{
    SerialQueue queue("bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.sync([] { return 1; }));
}
BENCHMARK(SerialQueueSyncRoundTrip);
