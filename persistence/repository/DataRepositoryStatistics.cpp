#include "persistence/repository/DataRepository.h"

#include "persistence/SQLiteBase.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

namespace {

constexpr int64_t kDeleted = 1;

int64_t now()
{
    return platform::currentClock().unixSeconds();
}

} // namespace

int64_t DataRepository::countWordsWithTransitions(const TransitionPairs& pairs, LearningWordCardMode cardMode, std::optional<int64_t> from,
                                                  std::optional<int64_t> to, bool distinct, bool excludeAuto) const
{
    std::optional<std::string> F;
    std::optional<std::string> T;
    if (from)
        F = formatDay(*from);
    if (to)
        T = formatDay(*to);
    std::string sql;
    SQLParams params;
    if (cardMode == LearningWordCardMode::Random) {
        sql = std::string("SELECT ") + (distinct ? "COUNT(DISTINCT lrec.word_id)" : "COUNT(*)")
            + " FROM log lrec INNER JOIN log lrep ON lrep.word_id = lrec.word_id AND lrep.queue = lrec.queue AND lrep.nqueue = lrec.nqueue"
              " AND lrep.mode = 2 AND (lrep.flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (lrep.flags & 2) = 0";
        sql += " WHERE " + statusTransitionFilter(pairs, "lrec.") + " AND lrec.mode = 1 AND (lrec.flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (lrec.flags & 2) = 0";
        if (F) {
            sql += " AND MAX(lrec.local_date, lrep.local_date) >= ?";
            params.emplace_back(*F);
        }
        if (T) {
            sql += " AND MAX(lrec.local_date, lrep.local_date) < ?";
            params.emplace_back(*T);
        }
    } else {
        sql = std::string("SELECT ") + (distinct ? "COUNT(DISTINCT word_id)" : "COUNT(id)") + " FROM log WHERE 1";
        if (F) {
            sql += " AND local_date >= ?";
            params.emplace_back(*F);
        }
        if (T) {
            sql += " AND local_date < ?";
            params.emplace_back(*T);
        }
        std::string modeCondition = cardMode == LearningWordCardMode::Recognition ? "MODE = 1"
            : cardMode == LearningWordCardMode::Reproduction                      ? "MODE = 2"
                                                                                  : "1";
        sql += " AND " + modeCondition + " AND " + statusTransitionFilter(pairs, "") + " AND (flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (flags & 2) = 0";
    }
    return queryCount(sql, params);
}

int64_t DataRepository::countReviewedWords(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    SQLParams params;
    std::string bounds;
    std::string pairBounds;
    SQLParams pairParams;
    if (from) {
        bounds += " AND local_date >= ?";
        params.emplace_back(formatDay(*from));
        pairBounds += " AND MAX(lrec.local_date, lrep.local_date) >= ?";
        pairParams.emplace_back(formatDay(*from));
    }
    if (to) {
        bounds += " AND local_date < ?";
        params.emplace_back(formatDay(*to));
        pairBounds += " AND MAX(lrec.local_date, lrep.local_date) < ?";
        pairParams.emplace_back(formatDay(*to));
    }
    std::string sql = "SELECT COUNT(DISTINCT word_id) FROM log WHERE "
        + statusTransitionFilter({{WordStatus::LEARNED, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "")
        + bounds + " AND (flags & 1) = 0 AND (flags & 2) = 0 AND word_id NOT IN (SELECT DISTINCT lrec.word_id FROM log lrec"
          " INNER JOIN log lrep ON lrep.word_id = lrec.word_id AND lrep.queue = lrec.queue AND lrep.nqueue = lrec.nqueue"
          " AND lrep.mode = 2 AND (lrep.flags & 1) = 0 WHERE "
        + statusTransitionFilter({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "lrec.") + " AND lrec.mode = 1 AND (lrec.flags & 1) = 0"
        + pairBounds + ")";
    params.insert(params.end(), pairParams.begin(), pairParams.end());
    return queryCount(sql, params);
}

DataRepository::StatValue DataRepository::getPeriodStat(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    StatValue value;
    value.memorized = countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}}, LearningWordCardMode::Random,
                                                from, to, true, false);
    value.reviewed = countReviewedWords(from, to);
    value.learnedCompletely = countWordsWithTransitions({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
                                                        LearningWordCardMode::Random, from, to, true, false);
    value.alreadyKnown = countWordsWithTransitions({{WordStatus::NEW, WordStatus::ALREADY_KNOWN},
                                                    {WordStatus::ALREADY_KNOWN, WordStatus::ALREADY_KNOWN}},
                                                   LearningWordCardMode::RecognitionOrReproduction, from, to, true, false);
    value.periodStart = from;
    if (to)
        value.periodEnd = *to - 1;
    return value;
}

rx::Single<DataRepository::CombinedStatValue> DataRepository::getCombinedStat(int64_t from, int64_t to) const
{
    return rx::Single<CombinedStatValue>::fromCallable([this, from, to] {
        CombinedStatValue value;
        value.memorizingNow = countWordsInLearning(std::nullopt, nativeLanguage());
        value.statAllTime = getPeriodStat(std::nullopt, std::nullopt);
        value.statPeriod = getPeriodStat(from, to);
        return value;
    });
}

rx::Single<std::vector<DataRepository::StatValue>> DataRepository::getStatTimeline(StatGroupBy groupBy, int64_t start, int64_t end) const
{
    return rx::Single<std::vector<StatValue>>::fromCallable([this, groupBy, start, end] {
        auto calendar = platform::Calendar::current();
        std::vector<StatValue> values;
        if (groupBy == StatGroupBy::DAY) {
            for (int64_t d = start; d < end; d = calendar->addDays(d, 1))
                values.push_back(getPeriodStat(d, calendar->addDays(d, 1)));
            return values;
        }
        auto after = [&](int64_t c) {
            if (groupBy == StatGroupBy::WEEK)
                return calendar->addDays(c, 7);
            auto parts = calendar->parts(c);
            auto first = calendar->date(parts.year, parts.month, 1).value_or(c);
            return calendar->addMonths(first, 1);
        };
        int64_t cursor = start;
        int64_t next = after(cursor);
        do {
            values.push_back(getPeriodStat(cursor, next));
            cursor = next;
            next = after(cursor);
        } while (cursor < end);
        return values;
    });
}

rx::Single<std::vector<DataRepository::StatValue>> DataRepository::getWeekStats() const
{
    return rx::Single<std::vector<StatValue>>::fromCallable([this] {
        auto calendar = platform::Calendar::current();
        auto weekStart = calendar->startOfWeek(now());
        std::vector<StatValue> values;
        for (int i = 0; i < 7; ++i) {
            auto d = calendar->addDays(weekStart, i);
            auto next = calendar->addDays(d, 1);
            StatValue value;
            value.memorized = countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}},
                                                        LearningWordCardMode::Random, d, next, true, false);
            value.periodStart = d;
            value.periodEnd = next;
            values.push_back(value);
        }
        return values;
    });
}

DataRepository::StreakData DataRepository::getStreakData() const
{
    auto calendar = platform::Calendar::current();
    auto rows = SQLiteBase::shared().query(
        "SELECT COUNT(*) AS _count, MAX(lrec.local_date, lrep.local_date) AS _date FROM log lrec"
        " INNER JOIN log lrep ON lrep.word_id = lrec.word_id AND lrep.queue = 1 AND lrep.nqueue = 2 AND lrep.mode = 2"
        " WHERE lrec.queue = 1 AND lrec.nqueue = 2 AND lrec.mode = 1 GROUP BY _date ORDER BY _date");
    auto t = now();
    auto today = calendar->formatDay(t);
    auto yesterday = calendar->formatDay(calendar->addDays(t, -1));
    StreakData data;
    int64_t run = 0;
    std::optional<int64_t> previous;
    for (const auto& row : rows) {
        const auto* dateText = rowText(row, "_date");
        if (!dateText)
            continue;
        auto date = calendar->parseDay(*dateText);
        if (!date)
            continue; // a day the log never writes; it neither extends nor breaks a run
        if (!previous) {
            run = 1;
        } else if (calendar->formatDay(calendar->addDays(*previous, 1)) == *dateText) {
            ++run;
        } else {
            data.bestStreak = std::max(data.bestStreak, run);
            run = 1;
        }
        if (*dateText == yesterday || *dateText == today)
            data.currentStreak = std::max(data.currentStreak, run);
        previous = date;
    }
    data.bestStreak = std::max(data.bestStreak, run);
    return data;
}

rx::Single<DataRepository::StreakData> DataRepository::getStreakDataSingle() const
{
    return rx::Single<StreakData>::fromCallable([this] { return getStreakData(); });
}

int64_t DataRepository::countMemorizedWords(bool eitherDirection, bool todayOnly) const
{
    std::optional<int64_t> from;
    std::optional<int64_t> to;
    if (todayOnly) {
        auto calendar = platform::Calendar::current();
        from = calendar->startOfDay(now());
        to = calendar->addDays(*from, 1);
    }
    return countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}},
                                     eitherDirection ? LearningWordCardMode::RecognitionOrReproduction : LearningWordCardMode::Random,
                                     from, to, true, false);
}

rx::Single<int64_t> DataRepository::countMemorizedWordsSingle(bool eitherDirection, bool todayOnly) const
{
    return rx::Single<int64_t>::fromCallable([=, this] { return countMemorizedWords(eitherDirection, todayOnly); });
}

int64_t DataRepository::countReviewAnswersToday() const
{
    auto calendar = platform::Calendar::current();
    auto from = calendar->startOfDay(now());
    return countWordsWithTransitions({{WordStatus::LEARNED, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
                                     LearningWordCardMode::RecognitionOrReproduction, from, calendar->addDays(from, 1), false, true);
}

int64_t DataRepository::getFirstActivityYear() const
{
    auto y = platform::Calendar::current()->year(now());
    auto rows = SQLiteBase::shared().query("SELECT COALESCE(strftime('%Y', MIN(TIMESTAMP), 'unixepoch', 'localtime'), "
                                           + std::to_string(y) + ") AS YEAR FROM LOG WHERE (flags & " + std::to_string(kDeleted) + ") = 0");
    if (rows.empty())
        return y;
    if (const auto* text = rowText(rows.front(), "YEAR")) {
        if (auto number = platform::text::parseInteger(*text))
            return *number;
    }
    return y;
}

rx::Single<int64_t> DataRepository::getFirstActivityYearSingle() const
{
    return rx::Single<int64_t>::fromCallable([this] { return getFirstActivityYear(); });
}

std::vector<int> DataRepository::getMostActiveHours(int days, bool allTime) const
{
    int64_t since = 0;
    if (!allTime) {
        auto calendar = platform::Calendar::current();
        since = calendar->addDays(calendar->startOfDay(now()), -days);
    }
    auto rows = SQLiteBase::shared().query("SELECT h, COUNT(h) AS cnt FROM (SELECT strftime('%H', timestamp, 'unixepoch', 'localtime') AS h"
                                           " FROM log WHERE timestamp >= " + std::to_string(since) + ") tmp GROUP BY h ORDER BY cnt DESC LIMIT 5");
    std::vector<int> hours;
    for (const auto& row : rows) {
        if (const auto* text = rowText(row, "h")) {
            if (auto number = platform::text::parseInteger(*text))
                hours.push_back(static_cast<int>(*number));
        }
    }
    return hours;
}
