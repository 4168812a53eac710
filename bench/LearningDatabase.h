#pragma once

// A large learning database for the repository benchmarks: by default 50,000 words in 100 categories
// and about 1,000,000 log rows over two years (about 20 rows per word at any size), in a file on
// disk, with a repository over it. The clock stands at kNow in the Europe/Berlin time zone while it
// exists.

#include "core/BaseDefaults.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

class LearningDatabase {
public:
    static constexpr int kWords = 50000; // the default size
    static constexpr int kLargeWords = 200000; // the scale case: about 4,000,000 log rows
    static constexpr int kCategories = 100;
    static constexpr int64_t kNow = 1777975200; // 2026-05-05 10:00 UTC

    // A made-up word of letters a–z and umlauts, capitalised.
    static std::string randomWord(std::mt19937& rng, int minLength, int maxLength);

    // `name` names the file in the temporary folder; setting the environment variable `keepVariable`
    // keeps it after the run. The connection gets the application's settings. `words` words, about 20
    // log rows each.
    LearningDatabase(const std::string& name, const char* keepVariable, int words = kWords);
    ~LearningDatabase();

    platform::VirtualClock clock { double(kNow) };
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    std::filesystem::path path;
    BaseDefaults settings;
    std::vector<std::string> categoryIds;
    std::unique_ptr<DataRepository> repository;
    int words = kWords;

private:
    void generate();
    const char* m_keepVariable;
};

// The value of a repository call that completes on the calling thread; an error stops the run.
template <class T>
T runSingle(const rx::Single<T>& single)
{
    std::optional<T> value;
    // The repository's streams complete on subscription, so the subscription has ended on return.
    const auto subscription = single.subscribe([&](const T& v) { value = v; }, [](const rx::Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message().c_str());
        std::abort();
    });
    return *value;
}
