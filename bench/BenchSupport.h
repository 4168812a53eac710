#pragma once

// What the benchmark programs share: timing and memory readings, goals, the lazily made fixture of
// a program, and its main().
//
// Goals. A benchmark states the bound a figure of its run must stay below, and `make bench` (the
// runner bench/BenchTable.cpp) reads it from the program's JSON output and prints it in its table:
//   bench::reportTimes(state, times, { .medianMs = 25, .p95Ms = 40 }); // samples: median, p95, goals
//   bench::goal(state, "rss_growth_kb", 2048);                         // a counter of its own
//   bench::goal(state, bench::kTimePerIteration, 50);                  // the time per iteration, in
//                                                                      // the benchmark's own unit
// A goal travels as the counter "goal_<figure>". With repetitions the runner takes the median
// aggregate; without, the time per iteration is the run's mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The value below which the fraction `p` (0…1) of `values` lies; 0 for none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Wall time of `work` in milliseconds.
inline double millisecondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The figure name under which a goal bounds the time per iteration instead of a counter.
inline constexpr const char* kTimePerIteration = "time";

// Declares that the figure `figure` (a counter of this benchmark, or kTimePerIteration) must stay
// below `limit`.
inline void goal(benchmark::State& state, const std::string& figure, double limit)
{
    state.counters["goal_" + figure] = limit;
}

// Goals of a benchmark that gathers its own samples, in milliseconds.
struct TimeGoals {
    std::optional<double> medianMs;
    std::optional<double> p95Ms;
};

// Reports the samples' median ("median_ms") and 95th percentile ("p95_ms"), and the goals on them.
inline void reportTimes(benchmark::State& state, const std::vector<double>& samplesMs, TimeGoals goals = {})
{
    state.counters["median_ms"] = percentile(samplesMs, 0.5);
    state.counters["p95_ms"] = percentile(samplesMs, 0.95);
    state.counters["samples"] = double(samplesMs.size());
    if (goals.medianMs)
        goal(state, "median_ms", *goals.medianMs);
    if (goals.p95Ms)
        goal(state, "p95_ms", *goals.p95Ms);
}

// Resident memory of this process in kilobytes.
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// A program's fixture, made on first use; `runBenchmarks` destroys it at the end of main, before the
// process's other statics go.
template <class Fixture>
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

template <class Fixture>
Fixture& fixture()
{
    auto& slot = fixtureSlot<Fixture>();
    if (!slot)
        slot = std::make_unique<Fixture>();
    return *slot;
}

// main() of a benchmark program whose fixture is `Fixture`.
template <class Fixture>
int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    fixtureSlot<Fixture>().reset();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
