#pragma once

// What the benchmark programs share: timing and memory readings, the lazily made fixture of a
// program, and its main().

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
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
