#pragma once

#include "learning/ScreenStates.h"
#include "platform/rx/Single.h"

#include <cstdint>
#include <functional>
#include <optional>

class DataRepository;

// Today's goal information as the study screens see it.
using DailyGoalInfo = DailyProgressInfo;

// Loads today's goal row (made on first use from the "daily_goal" setting), the words learnt today
// and the next due review as one value. The goal setting comes through `dailyGoalSetting` (the
// settings layer sits above this library). Stateless apart from its two references; any thread.
class DailyGoalInfoProvider {
public:
    using DailyGoalSetting = std::function<std::optional<std::int64_t>()>;

    DailyGoalInfoProvider(const DataRepository& repository, DailyGoalSetting dailyGoalSetting);

    // Runs when subscribed, on the subscriber's scheduler; a failing query reaches it as the error.
    rx::Single<DailyGoalInfo> load() const;
    // The same, synchronously.
    DailyGoalInfo loadNow() const;

private:
    const DataRepository& m_repository;
    DailyGoalSetting m_dailyGoalSetting;
};
