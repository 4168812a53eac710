#include "learning/DailyGoalInfoProvider.h"

#include "persistence/repository/DataRepository.h"

DailyGoalInfoProvider::DailyGoalInfoProvider(const DataRepository& repository, DailyGoalSetting dailyGoalSetting)
    : m_repository(repository)
    , m_dailyGoalSetting(std::move(dailyGoalSetting))
{
}

namespace {

DailyGoalInfo loadInfo(const DataRepository& repository, const DailyGoalInfoProvider::DailyGoalSetting& setting)
{
    const std::optional<std::int64_t> goal = setting ? setting() : std::nullopt;
    DailyGoal today = repository.getOrCreateTodayGoal(goal);
    const auto learnedToday = repository.countMemorizedWords({ .eitherDirection = false, .todayOnly = true });
    return DailyGoalInfo(std::move(today), int(learnedToday), repository.getNextReviewTs());
}

} // namespace

DailyGoalInfo DailyGoalInfoProvider::loadNow() const { return loadInfo(m_repository, m_dailyGoalSetting); }

rx::Single<DailyGoalInfo> DailyGoalInfoProvider::load() const
{
    // The repository is the process's one (or a test's, kept past its subscriptions); the provider
    // itself may go before the load runs, so the body holds copies, not `this`.
    return rx::Single<DailyGoalInfo>::fromCallable(
        [repository = &m_repository, setting = m_dailyGoalSetting] { return loadInfo(*repository, setting); });
}
