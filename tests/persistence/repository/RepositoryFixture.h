#pragma once

#include "persistence/Category.h"
#include "persistence/Log.h"
#include "persistence/Word.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "core/BaseDefaults.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A fresh database with the current schema on the shared connection, an in-memory preference
// store with Russian as native language, a virtual clock, a fixed time zone and random draws that
// are all 0 until a test scripts them.
class RepositoryTest : public ::testing::Test {
public:
    // 2026-05-05 12:00 in Europe/Berlin.
    static constexpr double kNow = 1777975200.0;

protected:

    RepositoryTest();
    ~RepositoryTest() override;

    void setSetting(const std::string& key, const std::string& value);
    // The next random draws (each taken modulo its range), then 0s.
    void scriptDraws(std::vector<int64_t> draws);

    Category addCategory(const std::string& id, const std::optional<std::string>& nameRus, bool selected = true, bool custom = false,
                         const std::optional<std::string>& nameEng = std::nullopt);
    // A translated word linked to the categories.
    Word addWord(const std::string& text, const std::vector<std::string>& categories, const std::optional<std::string>& rus = "перевод",
                 int64_t qRec = 0, int64_t qRep = 0);
    void setSchedule(int64_t wordId, std::optional<int64_t> tRec, std::optional<int64_t> iRec, std::optional<int64_t> tRep,
                     std::optional<int64_t> iRep);
    void addLog(int64_t wordId, const std::string& day, int64_t mode, int64_t queue, int64_t nqueue, int64_t flags = 0,
                std::optional<int64_t> timestamp = std::nullopt);
    int64_t count(const std::string& sql);
    std::optional<Word> word(int64_t id);

    platform::VirtualClock clock { kNow };
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    std::shared_ptr<platform::PreferenceStore> previousStore;
    std::unique_ptr<platform::ScriptedRandom> random;
    BaseDefaults settings;
    DataRepository repository { settings };
};

// Subscribes and returns the one value; fails the test on an error.
template <class T>
T valueOf(const rx::Single<T>& single)
{
    std::optional<T> value;
    std::string error;
    auto subscription = single.subscribe([&](const T& v) { value = v; }, [&](const rx::Error& e) { error = e.message(); });
    if (!value)
        throw std::runtime_error("no value, error: " + error);
    return *value;
}

template <class T>
std::string errorOf(const rx::Single<T>& single)
{
    std::string error = "<no error>";
    auto subscription = single.subscribe([](const T&) {}, [&](const rx::Error& e) { error = e.message(); });
    return error;
}

// "" when completed, else the error message.
std::string outcomeOf(const rx::Completable& completable);
