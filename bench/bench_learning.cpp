// Typed-answer checking speed: scoring a typed answer of up to 40 characters against up to five
// accepted answers (goal: median under 50 µs) and building a hint (goal: under 100 µs).

#include "bench/BenchSupport.h"
#include "learning/rules/WordInputChecker.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const WordInputChecker::WordInputOptions& fiveAnswers()
{
    static const WordInputChecker::WordInputOptions options{
        "",
        {"sich freuen (über, auf)", "der Hund, die Hündin", "groß, hoch, gewaltig", "die Straße (Straßen)",
         "etwas vorhaben"},
        "deu"};
    return options;
}

// 40 characters, with umlauts, a wrong letter and a letter alternative.
constexpr const char* kTyped = "sich freuen uber etwas, die Strasse, Hx";

// Worst case: no matcher cached and no reading cached, so every automaton is built and run.
void BM_ScoreCold(benchmark::State& state)
{
    for (auto _ : state) {
        WordInputChecker::clearMatcherCache();
        benchmark::DoNotOptimize(WordInputChecker::score(kTyped, fiveAnswers()));
    }
}
BENCHMARK(BM_ScoreCold)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The usual case on a card: the matchers exist, the typed text is new.
void BM_ScoreNewText(benchmark::State& state)
{
    WordInputChecker::clearMatcherCache();
    std::string typed = kTyped;
    typed.resize(34);
    long counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto text = typed + std::to_string(counter++ % 1000000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WordInputChecker::score(text, fiveAnswers()));
    }
    bench::goal(state, bench::kTimePerIteration, 50);
}
BENCHMARK(BM_ScoreNewText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HintCold(benchmark::State& state)
{
    for (auto _ : state) {
        WordInputChecker::clearMatcherCache();
        benchmark::DoNotOptimize(WordInputChecker::hint("sich freuen ub", fiveAnswers()));
    }
}
BENCHMARK(BM_HintCold)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A hint on a card whose matchers exist, for a newly typed text.
void BM_HintNewText(benchmark::State& state)
{
    WordInputChecker::clearMatcherCache();
    long counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto text = "sich freuen " + std::to_string(counter++ % 1000000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WordInputChecker::hint(text, fiveAnswers()));
    }
    bench::goal(state, bench::kTimePerIteration, 100);
}
BENCHMARK(BM_HintNewText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
