#include "persistence/repository/DataRepository.h"

#include "persistence/SQLiteBase.h"
#include "persistence/SQLiteCursor.h"
#include "persistence/Schema.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int64_t kDeleted = 1;

int64_t now()
{
    return platform::currentClock().unixSeconds();
}

// Whether the review figures that the log's triggers keep can be read; until a file from an older
// build has them, the counts are read from the log itself.
bool reviewFiguresKept()
{
    return Schema::isKept(SQLiteBase::shared(), Schema::Kept::ReviewFigures);
}

// The optional bounds of a period as the log's day texts: the lower one includes its day, the upper
// one excludes it.
struct DayBounds {
    std::optional<std::string> from;
    std::optional<std::string> to;

    DayBounds(std::optional<int64_t> start, std::optional<int64_t> end)
    {
        auto calendar = platform::Calendar::current();
        if (start)
            from = calendar->formatDay(*start);
        if (end)
            to = calendar->formatDay(*end);
    }

    // " AND day >= ? AND day < ?" for the bounds there are, their texts added to `params`.
    std::string within(const std::string& day, SQLParams& params) const
    {
        std::string sql;
        if (from) {
            sql += " AND " + day + " >= ?";
            params.emplace_back(*from);
        }
        return sql + before(day, params);
    }

    std::string before(const std::string& day, SQLParams& params) const
    {
        if (!to)
            return {};
        params.emplace_back(*to);
        return " AND " + day + " < ?";
    }
};

// A log row of a word's memorising step (new in progress to learned) that counts: either direction,
// not deleted.
std::string memorizingCondition()
{
    return "queue = " + std::to_string(rawValue(WordStatus::NEW_IN_PROGRESS)) + " AND nqueue = " + std::to_string(rawValue(WordStatus::LEARNED))
        + " AND mode IN (1, 2) AND (flags & 1) = 0";
}

// A condition on the log's queue and nqueue columns with the pairs grouped by queue
// ("(queue = 2 AND nqueue IN (2, 4))"), so that one queue's transitions are one range of the
// transition index instead of one look-up per pair. No pair gives "0".
std::string transitionFilter(const DataRepository::TransitionPairs& pairs, const std::string& prefix)
{
    std::vector<std::pair<int, std::string>> groups;
    for (auto [from, to] : pairs) {
        const int queue = rawValue(from);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == queue; });
        if (group == groups.end()) {
            groups.emplace_back(queue, std::to_string(rawValue(to)));
        } else {
            group->second += ", " + std::to_string(rawValue(to));
        }
    }
    if (groups.empty())
        return "0";
    std::string out;
    for (const auto& [queue, targets] : groups) {
        out += out.empty() ? "(" : " OR ";
        out += "(" + prefix + "queue = " + std::to_string(queue) + " AND " + prefix + "nqueue IN (" + targets + "))";
    }
    return out + ")";
}

// Words whose two directions both made one of the transitions, the later of the two rows falling
// in [from, to): rows of `c` (either direction) in the period whose other direction has a row of
// the same transition before `to`. Taking the later row of a pair as `c`, this holds exactly for
// the words of those pairs, so it counts the same words as joining every recognition row with every
// reproduction row, while it only reads the period's rows and looks up the other direction by word.
std::string pairedTransitionCondition(const DataRepository::TransitionPairs& pairs, const DayBounds& bounds, bool excludeAuto,
                                      SQLParams& params)
{
    // Parameters are added in the order of their placeholders, so the pieces are appended one by one.
    const std::string flagMask = excludeAuto ? "3" : "1";
    std::string sql = transitionFilter(pairs, "c.") + " AND c.mode IN (1, 2) AND (c.flags & " + flagMask + ") = 0";
    sql += bounds.within("c.local_date", params);
    sql += " AND EXISTS (SELECT 1 FROM log o WHERE o.word_id = c.word_id AND o.queue = c.queue AND o.nqueue = c.nqueue"
           " AND o.mode = 3 - c.mode AND (o.flags & " + flagMask + ") = 0";
    sql += bounds.before("o.local_date", params);
    return sql + ")";
}

// The words with a day of a figure of days per word in the period, one day each, the first of the
// period (its previous day lies before the period or there is none), by that figure's `gap` table
// (its days counted by day and previous day, '' for none). Appends its parameters to `params`.
std::string wordsWithFirstDayIn(const std::string& gap, const DayBounds& bounds, SQLParams& params)
{
    std::string sql = "SELECT IFNULL(SUM(words), 0) FROM " + gap + " WHERE ";
    if (bounds.from) {
        sql += "day >= ?";
        params.emplace_back(*bounds.from);
        sql += bounds.before("day", params);
        sql += " AND prev_day < ?";
        params.emplace_back(*bounds.from);
    } else {
        sql += "prev_day = ''";
        sql += bounds.before("day", params);
    }
    return sql;
}

// The words that completed learning in both directions in a period, as groups of their completion
// rows in it: a word counts when its rows there hold both directions, or when the other direction
// has a row before the period's end (`hi`). `self` says that one of its rows in the period is a
// counted review itself (not automatic), so that the word has a review day there without a look-up.
// Grouping by word first looks up the other direction and the review days once per word instead of
// once per row, and not at all for a word whose rows decide it.
const char* const kCompletedGroupColumns = "c.word_id AS w, MIN(c.mode) AS m, MIN(c.mode) != MAX(c.mode) AS both, MIN(c.flags & 2) = 0 AS self";

std::string completedRowFilter()
{
    return transitionFilter({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "c.") + " AND c.mode IN (1, 2) AND (c.flags & 1) = 0";
}

std::string otherDirectionBefore(const std::string& hiCondition)
{
    return "(both OR EXISTS (SELECT 1 FROM log o WHERE o.word_id = w AND " + transitionFilter({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "o.")
        + " AND o.mode = 3 - m AND (o.flags & 1) = 0" + hiCondition + "))";
}

// 1 for a completed word with a counted review day in the period, by `self` or else by its days.
std::string reviewedToo(const std::string& dayConditions)
{
    return "CASE WHEN self THEN 1 WHEN EXISTS (SELECT 1 FROM stat_review_day r WHERE r.word_id = w" + dayConditions + ") THEN 1 ELSE 0 END";
}

// n: the words completed in both directions in the period (its start given); x: those of them with a
// counted review day in it. Appends its parameters to `params`.
std::string completedInPeriod(const DayBounds& bounds, SQLParams& params)
{
    std::string sql = "SELECT COUNT(*) AS n, IFNULL(SUM(" + reviewedToo(bounds.within("r.day", params)) + "), 0) AS x FROM (SELECT "
        + kCompletedGroupColumns + " FROM log c WHERE " + completedRowFilter();
    sql += bounds.within("c.local_date", params);
    sql += " GROUP BY c.word_id) WHERE ";
    return sql + otherDirectionBefore(bounds.before("o.local_date", params));
}


// What the reads of the log in day order keep of one word: which directions of its memorising and
// its completion steps it has answered so far, and the last period in which it was counted as
// memorised and as reviewed, so that it counts once per period.
struct WordMarks {
    int32_t memorized { -1 };
    int32_t reviewed { -1 };
    uint8_t memorizingModes { 0 };
    uint8_t completingModes { 0 };
    bool hasCompletion { false }; // a completion row in one of the periods
    // Counted over the whole span of the periods.
    bool memorizedInSpan { false };
    bool completedInSpan { false };
    bool reviewedInSpan { false };
    bool knownInSpan { false };
};

// The marks of every word of the log: by id in one array while the ids lie close together, as
// they do, or else by look-up.
class WordMarksTable {
public:
    static constexpr int64_t kDenseSpan = int64_t(1) << 21;

    WordMarksTable(int64_t first, int64_t last)
        : m_first(first)
    {
        if (last >= first && last - first < kDenseSpan)
            m_dense.resize(size_t(last - first + 1));
    }

    WordMarks& operator[](int64_t wordId)
    {
        if (!m_dense.empty() && wordId >= m_first && wordId - m_first < int64_t(m_dense.size()))
            return m_dense[size_t(wordId - m_first)];
        return m_sparse[wordId];
    }

    template <class Visit>
    void forEach(const Visit& visit) const
    {
        for (const auto& marks : m_dense)
            visit(marks);
        for (const auto& [id, marks] : m_sparse)
            visit(marks);
    }

private:
    int64_t m_first;
    std::vector<WordMarks> m_dense;
    std::unordered_map<int64_t, WordMarks> m_sparse;
};

} // namespace

int64_t DataRepository::countWordsWithTransitions(const TransitionPairs& pairs, LearningWordCardMode cardMode, std::optional<int64_t> from,
                                                  std::optional<int64_t> to, TransitionCountOptions options) const
{
    const auto [distinct, excludeAuto] = options;
    const DayBounds bounds(from, to);
    std::string sql;
    SQLParams params;
    if (cardMode == LearningWordCardMode::Random && distinct && !from && !to) {
        // Without bounds a word counts when one transition has rows in both directions: one pass over
        // those rows grouped by word and transition, instead of a look-up of the other direction per row.
        // The rows are read as the transition's ranges of log_transition: left to itself the planner
        // skips through log_word_transition word by word, which costs a seek per word of the log.
        const std::string rows = "FROM log INDEXED BY log_transition WHERE " + transitionFilter(pairs, "")
            + " AND mode IN (1, 2) AND (flags & " + (excludeAuto ? "3" : "1") + ") = 0";
        if (pairs.size() == 1)
            sql = "SELECT COUNT(*) FROM (SELECT word_id " + rows + " GROUP BY word_id HAVING MIN(mode) != MAX(mode))";
        else
            sql = "SELECT COUNT(DISTINCT word_id) FROM (SELECT word_id " + rows + " GROUP BY word_id, queue, nqueue HAVING MIN(mode) != MAX(mode))";
    } else if (cardMode == LearningWordCardMode::Random && distinct) {
        sql = "SELECT COUNT(DISTINCT c.word_id) FROM log c WHERE " + pairedTransitionCondition(pairs, bounds, excludeAuto, params);
    } else if (cardMode == LearningWordCardMode::Random) {
        // The number of (recognition, reproduction) row pairs.
        sql = "SELECT COUNT(*) FROM log lrec INNER JOIN log lrep ON lrep.word_id = lrec.word_id AND lrep.queue = lrec.queue"
              " AND lrep.nqueue = lrec.nqueue AND lrep.mode = 2 AND (lrep.flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (lrep.flags & 2) = 0";
        sql += " WHERE " + statusTransitionFilter(pairs, "lrec.") + " AND lrec.mode = 1 AND (lrec.flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (lrec.flags & 2) = 0";
        sql += bounds.within("MAX(lrec.local_date, lrep.local_date)", params);
    } else {
        sql = std::string("SELECT ") + (distinct ? "COUNT(DISTINCT word_id)" : "COUNT(id)") + " FROM log WHERE 1"
            + bounds.within("local_date", params);
        std::string modeCondition = cardMode == LearningWordCardMode::Recognition ? "MODE = 1"
            : cardMode == LearningWordCardMode::Reproduction                      ? "MODE = 2"
                                                                                  : "1";
        sql += " AND " + modeCondition + " AND " + transitionFilter(pairs, "") + " AND (flags & 1) = 0";
        if (excludeAuto)
            sql += " AND (flags & 2) = 0";
    }
    return queryCount(sql, params);
}

int64_t DataRepository::countReviewedWords(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    const DayBounds bounds(from, to);
    SQLParams params;
    if (!reviewFiguresKept()) {
        // The distinct reviewed words of the period, less those that completed learning in both
        // directions in it.
        std::string sql = "SELECT COUNT(*) FROM (SELECT DISTINCT word_id FROM log WHERE "
            + transitionFilter({{WordStatus::LEARNED, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "");
        sql += bounds.within("local_date", params);
        sql += " AND (flags & 3) = 0) WHERE word_id NOT IN (SELECT c.word_id FROM log c WHERE "
            + pairedTransitionCondition({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, bounds, false, params) + ")";
        return queryCount(sql, params);
    }
    if (bounds.from) {
        // The period's completed words from its own completion rows: a statement that grows with the
        // period, not with the log before it.
        std::string sql = "SELECT (" + wordsWithFirstDayIn("stat_review_gap", bounds, params) + ") - (SELECT x FROM (";
        sql += completedInPeriod(bounds, params) + ")) AS n";
        return queryCount(sql, params);
    }
    // The words with a counted review day in the period: one day each, the first of the period (its
    // previous day lies before the period or there is none).
    std::string sql = "SELECT (" + wordsWithFirstDayIn("stat_review_gap", bounds, params);
    // Less those that completed learning in both directions in the period: the words whose rows of
    // that transition before its end hold both directions and one row in the period, grouped by word.
    // The transition's rows are read as its range of log_transition: left to itself the planner skips
    // through log_word_transition word by word.
    sql += ") - (SELECT COUNT(*) FROM (SELECT word_id FROM log INDEXED BY log_transition WHERE "
        + transitionFilter({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, "") + " AND mode IN (1, 2) AND (flags & 1) = 0";
    sql += bounds.before("local_date", params);
    sql += " GROUP BY word_id HAVING MIN(mode) != MAX(mode)";
    if (bounds.from) {
        sql += " AND MAX(local_date) >= ?";
        params.emplace_back(*bounds.from);
    }
    sql += ") AS w WHERE EXISTS (SELECT 1 FROM stat_review_day r WHERE r.word_id = w.word_id";
    sql += bounds.within("r.day", params);
    sql += ")) AS n";
    return queryCount(sql, params);
}

int64_t DataRepository::countMemorizedWordsIn(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    if (!reviewFiguresKept())
        return countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}}, LearningWordCardMode::Random, from, to,
                                         {.distinct = true, .excludeAuto = false});
    // The words memorised in both directions with a memorising row in the period, by their memorised
    // days that the log's triggers keep.
    SQLParams params;
    const std::string sql = wordsWithFirstDayIn("stat_memorized_gap", DayBounds(from, to), params);
    return queryCount(sql, params);
}

std::vector<DataRepository::StatValue> DataRepository::statsFromLog(const std::vector<OpenPeriod>& periods, StatValue* span) const
{
    std::vector<StatValue> values(periods.size());
    for (size_t i = 0; i < periods.size(); ++i) {
        values[i].periodStart = periods[i].first;
        if (periods[i].second)
            values[i].periodEnd = *periods[i].second - 1;
    }
    if (periods.empty())
        return values;
    // The periods' bounds as the log's day texts: a row of day d lies in period i when lo[i] <= d < hi[i].
    std::vector<DayBounds> bounds;
    bounds.reserve(periods.size());
    for (const auto& [from, to] : periods)
        bounds.emplace_back(from, to);
    // One read needs periods in day order, none overlapping the next: only the first may lack its
    // start and the last its end. Any others are counted one by one.
    bool ordered = true;
    for (size_t i = 0; i + 1 < bounds.size() && ordered; ++i)
        ordered = bounds[i].to && bounds[i + 1].from && *bounds[i].to <= *bounds[i + 1].from;
    if (!ordered) {
        for (size_t i = 0; i < periods.size(); ++i)
            values[i] = statsFromLog({ periods[i] }).front();
        if (span)
            *span = statsFromLog({ { periods.front().first, periods.back().second } }).front();
        return values;
    }
    const auto& first = bounds.front().from;
    const auto& last = bounds.back().to;
    auto& db = SQLiteBase::shared();

    // Each kind of row is read as its range of the transition index, in day order: the period of a
    // row is found by moving on from that of the row before. `at` is the first period whose end lies
    // after the row's day; the row lies in it unless its day comes before the period's start.
    // `inSpan`: the row lies in the span from the first period's start to the last one's end.
    struct Rows {
        std::unique_ptr<SQLiteCursor> cursor;
        const std::vector<DayBounds>& bounds;
        int dayColumn;
        size_t at = 0;
        bool inside = false;
        bool inSpan = false;

        bool next()
        {
            if (!cursor->advance())
                return false;
            const std::string_view day = cursor->textAt(dayColumn);
            while (at < bounds.size() && bounds[at].to && day >= *bounds[at].to)
                ++at;
            inside = at < bounds.size() && (!bounds[at].from || day >= *bounds[at].from);
            inSpan = inside || (at > 0 && at < bounds.size());
            return true;
        }
    };
    // The rows of one transition: those before the last period's end, or those of the periods.
    auto read = [&](const std::string& columns, const std::string& condition, bool fromLogStart) {
        SQLParams params;
        std::string sql = "SELECT " + columns + " FROM log WHERE " + condition;
        if (first && !fromLogStart) {
            sql += " AND local_date >= ?";
            params.emplace_back(*first);
        }
        if (last) {
            sql += " AND local_date < ?";
            params.emplace_back(*last);
        }
        sql += " ORDER BY local_date";
        return Rows { db.cursor(sql, params), bounds, 2 };
    };
    using Pair = std::pair<int32_t, int64_t>; // a period and a word counted in it
    auto ids = db.query("SELECT (SELECT MIN(word_id) FROM log) AS first, (SELECT MAX(word_id) FROM log) AS last");
    WordMarksTable words(ids.empty() ? 0 : rowInt(ids.front(), "first").value_or(0), ids.empty() ? -1 : rowInt(ids.front(), "last").value_or(-1));
    const auto direction = [](int64_t mode) -> uint8_t { return mode == 1 ? 1 : mode == 2 ? 2 : 0; };

    // Memorised words: a word memorised in a period has a memorising answer there and one of its
    // other direction before the period's end, that is a row of the period after which both
    // directions have answered, the rows coming in day order.
    for (auto rows = read("word_id, mode, local_date", memorizingCondition(), true); rows.next();) {
        WordMarks& marks = words[rows.cursor->integerAt(0)];
        marks.memorizingModes |= direction(rows.cursor->integerAt(1));
        marks.memorizedInSpan = marks.memorizedInSpan || (rows.inSpan && marks.memorizingModes == 3);
        if (rows.inside && marks.memorizingModes == 3 && marks.memorized != int32_t(rows.at)) {
            marks.memorized = int32_t(rows.at);
            ++values[rows.at].memorized;
        }
    }
    // Completed words, as the memorised ones by their completion rows; those rows that are not
    // automatic are review answers too.
    std::set<Pair> completed;
    std::set<Pair> completionReviews;
    for (auto rows = read("word_id, mode, local_date, flags", "queue = 2 AND nqueue = 4 AND (flags & 1) = 0", true); rows.next();) {
        const int64_t wordId = rows.cursor->integerAt(0);
        WordMarks& marks = words[wordId];
        marks.completingModes |= direction(rows.cursor->integerAt(1));
        if (rows.inSpan) {
            marks.completedInSpan = marks.completedInSpan || (marks.completingModes == 3 && direction(rows.cursor->integerAt(1)));
            marks.reviewedInSpan = marks.reviewedInSpan || (rows.cursor->integerAt(3) & 2) == 0;
        }
        if (!rows.inside)
            continue;
        marks.hasCompletion = true;
        if (marks.completingModes == 3 && direction(rows.cursor->integerAt(1)) && completed.emplace(int32_t(rows.at), wordId).second)
            ++values[rows.at].learnedCompletely;
        if ((rows.cursor->integerAt(3) & 2) == 0)
            completionReviews.emplace(int32_t(rows.at), wordId);
    }
    // Reviewed words, less those that completed learning in the period: the other review answers
    // (by far the most rows of the log) counted once per word and period, then the completion rows'.
    for (auto rows = read("word_id, 0, local_date", "queue = 2 AND nqueue = 2 AND (flags & 3) = 0", false); rows.next();) {
        const int64_t wordId = rows.cursor->integerAt(0);
        WordMarks& marks = words[wordId];
        marks.reviewedInSpan = true;
        if (!rows.inside || marks.reviewed == int32_t(rows.at))
            continue;
        marks.reviewed = int32_t(rows.at);
        const Pair pair { int32_t(rows.at), wordId };
        if (marks.hasCompletion && (completionReviews.contains(pair) || completed.contains(pair)))
            continue; // counted below, or not at all
        ++values[rows.at].reviewed;
    }
    for (const Pair& pair : completionReviews)
        if (!completed.contains(pair))
            ++values[size_t(pair.first)].reviewed;
    // Words marked as known, once per period.
    std::set<Pair> known;
    for (const char* transition : { "queue = 0 AND nqueue = 3", "queue = 3 AND nqueue = 3" })
        for (auto rows = read("word_id, 0, local_date", std::string(transition) + " AND (flags & 1) = 0", false); rows.next();) {
            const int64_t wordId = rows.cursor->integerAt(0);
            words[wordId].knownInSpan = true;
            if (rows.inside && known.emplace(int32_t(rows.at), wordId).second)
                ++values[rows.at].alreadyKnown;
        }
    if (span) {
        *span = StatValue {};
        span->periodStart = periods.front().first;
        if (periods.back().second)
            span->periodEnd = *periods.back().second - 1;
        words.forEach([&](const WordMarks& marks) {
            span->memorized += marks.memorizedInSpan;
            span->learnedCompletely += marks.completedInSpan;
            span->reviewed += marks.reviewedInSpan && !marks.completedInSpan;
            span->alreadyKnown += marks.knownInSpan;
        });
    }
    return values;
}

DataRepository::StatValue DataRepository::getPeriodStat(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    StatValue value;
    value.memorized = countMemorizedWordsIn(from, to);
    if (from && reviewFiguresKept()) {
        // The completed words of the period and the reviewed words less those of them, in one statement.
        const DayBounds bounds(from, to);
        SQLParams params;
        std::string sql = "SELECT (" + wordsWithFirstDayIn("stat_review_gap", bounds, params) + ") AS days, n, x FROM (";
        sql += completedInPeriod(bounds, params) + ")";
        auto rows = SQLiteBase::shared().query(sql, params);
        if (!rows.empty()) {
            value.learnedCompletely = rowInt(rows.front(), "n").value_or(0);
            value.reviewed = rowInt(rows.front(), "days").value_or(0) - rowInt(rows.front(), "x").value_or(0);
        }
    } else {
        value.reviewed = countReviewedWords(from, to);
        value.learnedCompletely = countWordsWithTransitions({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
                                                            LearningWordCardMode::Random, from, to, {.distinct = true, .excludeAuto = false});
    }
    value.alreadyKnown = countWordsWithTransitions({{WordStatus::NEW, WordStatus::ALREADY_KNOWN},
                                                    {WordStatus::ALREADY_KNOWN, WordStatus::ALREADY_KNOWN}},
                                                   LearningWordCardMode::RecognitionOrReproduction, from, to, {.distinct = true, .excludeAuto = false});
    value.periodStart = from;
    if (to)
        value.periodEnd = *to - 1;
    return value;
}

struct DataRepository::PeriodStatMemo {
    // The counts depend on the log alone, so one content version keeps all of them. A period is keyed
    // by its days: two moments of one day bound the same rows.
    using Key = std::pair<std::optional<std::string>, std::optional<std::string>>;
    static constexpr size_t kLimit = 4096; // far more than the periods the start tab shows

    // A chart by its grouping, its bounds and their days.
    using TimelineKey = std::tuple<int, int64_t, int64_t, std::string, std::string>;

    std::mutex mutex;
    std::optional<SQLiteBase::ContentVersion> version;
    std::map<Key, StatValue> values;
    std::map<TimelineKey, std::vector<StatValue>> timelines;

    // Starts keeping the counts of `now` (the caller holds the lock).
    void keepFor(const SQLiteBase::ContentVersion& now)
    {
        if (version != now || values.size() >= kLimit || timelines.size() >= kLimit) {
            values.clear();
            timelines.clear();
            version = now;
        }
    }
};

std::shared_ptr<DataRepository::PeriodStatMemo> DataRepository::makePeriodStatMemo()
{
    return std::make_shared<PeriodStatMemo>();
}

DataRepository::StatValue DataRepository::getPeriodStatKept(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    auto& db = SQLiteBase::shared();
    const DayBounds bounds(from, to);
    const PeriodStatMemo::Key key { bounds.from, bounds.to };
    auto withBounds = [&](StatValue value) {
        value.periodStart = from;
        value.periodEnd = to ? std::optional<int64_t>(*to - 1) : std::nullopt;
        return value;
    };
    const auto before = db.contentVersion();
    if (before) {
        std::lock_guard lock(m_periodStatMemo->mutex);
        if (m_periodStatMemo->version == before) {
            if (auto found = m_periodStatMemo->values.find(key); found != m_periodStatMemo->values.end())
                return withBounds(found->second);
        }
    }
    auto value = getPeriodStat(from, to);
    // Kept only when nothing changed while counting, so the value is that of the version it is kept with.
    const auto after = db.contentVersion();
    if (before && after == before) {
        std::lock_guard lock(m_periodStatMemo->mutex);
        auto& memo = *m_periodStatMemo;
        memo.keepFor(*before);
        memo.values[key] = value;
    }
    return value;
}

void DataRepository::keepPeriodStatsAcross(const TransactionOutcome& outcome, const std::optional<std::string>& earliestDay) const
{
    if (!outcome.committed() || !outcome.versionBefore || !outcome.versionAfter)
        return;
    std::lock_guard lock(m_periodStatMemo->mutex);
    auto& memo = *m_periodStatMemo;
    if (memo.version != outcome.versionBefore)
        return;
    // A period's counts read its own rows and, for the other direction, earlier ones: never a row of
    // its end day or later. Periods ending after the first changed day are counted anew.
    if (earliestDay)
        std::erase_if(memo.values, [&](const auto& entry) { return !entry.first.second || *entry.first.second > *earliestDay; });
    // A chart's last bar may reach past its end: every chart is counted anew.
    memo.timelines.clear();
    memo.version = outcome.versionAfter;
}

DataRepository::StatValue DataRepository::getAllTimeStat() const
{
    return getPeriodStatKept(std::nullopt, std::nullopt);
}

bool DataRepository::periodCoversWholeLog(std::optional<int64_t> from, std::optional<int64_t> to) const
{
    const DayBounds bounds(from, to);
    // Both ends come from the log_local_date index, one look-up each: MIN and MAX in one SELECT would
    // read the whole log. An empty log gives NULLs and is covered.
    auto rows = SQLiteBase::shared().query("SELECT (SELECT MIN(local_date) FROM log) AS first, (SELECT MAX(local_date) FROM log) AS last");
    if (rows.empty())
        return false;
    const auto* first = rowText(rows.front(), "first");
    const auto* last = rowText(rows.front(), "last");
    if (!first || !last)
        return true;
    return (!bounds.from || *bounds.from <= *first) && (!bounds.to || *last < *bounds.to);
}

rx::Single<DataRepository::CombinedStatValue> DataRepository::getCombinedStat(int64_t from, int64_t to) const
{
    return rx::Single<CombinedStatValue>::fromCallable([this, from, to] {
        CombinedStatValue value;
        value.memorizingNow = countWordsInLearning(std::nullopt, nativeLanguage());
        value.statAllTime = getAllTimeStat();
        if (periodCoversWholeLog(from, to)) {
            // Every log row lies inside the period, so every bound of its counts holds for every row
            // and the counts are the all-time ones (the all-time period starting with the first year).
            value.statPeriod = value.statAllTime;
            value.statPeriod.periodStart = from;
            value.statPeriod.periodEnd = to - 1;
        } else {
            value.statPeriod = getPeriodStatKept(from, to);
        }
        return value;
    });
}

rx::Single<std::vector<DataRepository::StatValue>> DataRepository::getStatTimeline(StatGroupBy groupBy, int64_t start, int64_t end) const
{
    return rx::Single<std::vector<StatValue>>::fromCallable([this, groupBy, start, end] {
        auto calendar = platform::Calendar::current();
        // Kept while the database content stays the same, as the periods' counts are: the start tab
        // switches between its charts back and forth.
        auto& db = SQLiteBase::shared();
        const PeriodStatMemo::TimelineKey key { int(groupBy), start, end, calendar->formatDay(start), calendar->formatDay(end) };
        const auto before = db.contentVersion();
        if (before) {
            std::lock_guard lock(m_periodStatMemo->mutex);
            if (m_periodStatMemo->version == before) {
                if (auto found = m_periodStatMemo->timelines.find(key); found != m_periodStatMemo->timelines.end())
                    return found->second;
            }
        }
        // The bars' periods: days from `start` while before `end`; weeks or calendar months (the first
        // one from `start`) up to the one that holds `end`.
        std::vector<std::pair<int64_t, int64_t>> periods;
        if (groupBy == StatGroupBy::DAY) {
            for (int64_t d = start; d < end; d = calendar->addDays(d, 1))
                periods.emplace_back(d, calendar->addDays(d, 1));
        } else {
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
                periods.emplace_back(cursor, next);
                cursor = next;
                next = after(cursor);
            } while (cursor < end);
        }
        auto values = statTimeline(periods, groupBy == StatGroupBy::MONTH);
        // Kept only when nothing changed while counting.
        if (before && db.contentVersion() == before) {
            std::lock_guard lock(m_periodStatMemo->mutex);
            m_periodStatMemo->keepFor(*before);
            m_periodStatMemo->timelines[key] = values;
        }
        return values;
    });
}

std::vector<DataRepository::StatValue> DataRepository::statTimeline(const std::vector<std::pair<int64_t, int64_t>>& periods, bool months) const
{
    std::vector<StatValue> values(periods.size());
    if (periods.empty())
        return values;
    if (!reviewFiguresKept()) {
        // Every bar from one read of the log, which counts the period of all the bars as well: kept
        // for the period's values read beside the chart, and for the all-time ones when the bars
        // hold every row of the log.
        auto& db = SQLiteBase::shared();
        const auto before = db.contentVersion();
        StatValue span;
        auto values = statsFromLog(std::vector<OpenPeriod>(periods.begin(), periods.end()), &span);
        const bool allTime = before && periodCoversWholeLog(periods.front().first, periods.back().second);
        if (before && db.contentVersion() == before) {
            const DayBounds bounds(periods.front().first, periods.back().second);
            std::lock_guard lock(m_periodStatMemo->mutex);
            m_periodStatMemo->keepFor(*before);
            m_periodStatMemo->values[{ bounds.from, bounds.to }] = span;
            if (allTime) {
                span.periodStart.reset();
                span.periodEnd.reset();
                m_periodStatMemo->values[PeriodStatMemo::Key {}] = span;
            }
        }
        return values;
    }
    auto calendar = platform::Calendar::current();
    // The periods as a table of their day bounds, [lo, hi).
    SQLParams params;
    // Each part of the statement reads the table as its own co-routine: materialised once for all,
    // its rows' estimate leads the planner to full scans of the log.
    std::string sql = "WITH b(i, lo, hi) AS NOT MATERIALIZED (VALUES ";
    bool wholeMonths = months;
    for (size_t i = 0; i < periods.size(); ++i) {
        auto lo = calendar->formatDay(periods[i].first);
        wholeMonths = wholeMonths && lo.size() == 10 && lo.compare(7, 3, "-01") == 0;
        sql += i ? ", (?, ?, ?)" : "(?, ?, ?)";
        params.emplace_back(int64_t(i));
        params.emplace_back(std::move(lo));
        params.emplace_back(calendar->formatDay(periods[i].second));
        values[i].periodStart = periods[i].first;
        values[i].periodEnd = periods[i].second - 1;
    }
    sql += ")";
    enum Series { Memorized, Reviewed, LearnedCompletely, AlreadyKnown };
    // Memorised words: those with a memorised day in the period, counted by the first of them there.
    sql += " SELECT 0 AS s, b.i AS i, SUM(m.words) AS n, 0 AS x FROM b CROSS JOIN stat_memorized_gap m WHERE m.day >= b.lo AND m.day < b.hi"
           " AND m.prev_day < b.lo GROUP BY b.i";
    // Reviewed words: those with a counted review day in the period, less those that completed
    // learning in it (the completed ones with such a day, `x` of the completed).
    if (wholeMonths)
        sql += " UNION ALL SELECT 1, b.i, m.words, 0 FROM b CROSS JOIN stat_review_month m WHERE m.month = substr(b.lo, 1, 7)";
    else
        sql += " UNION ALL SELECT 1, b.i, SUM(r.words), 0 FROM b CROSS JOIN stat_review_gap r WHERE r.day >= b.lo AND r.day < b.hi"
               " AND r.prev_day < b.lo GROUP BY b.i";
    // Completed words, and in `x` those of them with a counted review day in the period: the period's
    // completion rows grouped by word.
    sql += " UNION ALL SELECT " + std::to_string(int(LearnedCompletely)) + ", i, COUNT(*), SUM(" + reviewedToo(" AND r.day >= lo AND r.day < hi")
        + ") FROM (SELECT b.i AS i, b.lo AS lo, b.hi AS hi, " + kCompletedGroupColumns + " FROM b CROSS JOIN log c WHERE " + completedRowFilter()
        + " AND c.local_date >= b.lo AND c.local_date < b.hi GROUP BY b.i, c.word_id) WHERE " + otherDirectionBefore(" AND o.local_date < hi")
        + " GROUP BY i";
    // New or known words marked as known: one queue range each, both leading to the known queue.
    sql += " UNION ALL SELECT 3, b.i, COUNT(DISTINCT c.word_id), 0 FROM b CROSS JOIN log c WHERE c.queue IN ("
        + std::to_string(rawValue(WordStatus::NEW)) + ", " + std::to_string(rawValue(WordStatus::ALREADY_KNOWN)) + ") AND c.nqueue = "
        + std::to_string(rawValue(WordStatus::ALREADY_KNOWN)) + " AND c.local_date >= b.lo AND c.local_date < b.hi AND (c.flags & 1) = 0 GROUP BY b.i";
    for (const auto& row : SQLiteBase::shared().query(sql, params)) {
        const auto series = rowInt(row, "s");
        const auto index = rowInt(row, "i");
        const auto count = rowInt(row, "n").value_or(0);
        if (!series || !index || *index < 0 || size_t(*index) >= values.size())
            continue;
        auto& value = values[size_t(*index)];
        switch (*series) {
        case Memorized: value.memorized = count; break;
        case Reviewed: value.reviewed += count; break;
        case LearnedCompletely:
            value.learnedCompletely = count;
            value.reviewed -= rowInt(row, "x").value_or(0);
            break;
        case AlreadyKnown: value.alreadyKnown = count; break;
        default: break;
        }
    }
    return values;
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
            value.memorized = countMemorizedWordsIn(d, next);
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
    // The days on which some word completed memorising in both directions: the later day of each
    // (recognition, reproduction) pair of its rows. A row's day is such a day when the other
    // direction has a row on or before it. The index gives the rows in day order, so DISTINCT can
    // move on to the next day once one row of a day qualifies. The unary + keeps the inner search
    // on the word's own rows: without the planner's statistics (a file not analysed yet) it would
    // otherwise walk every earlier transition of the whole log for each row.
    auto rows = SQLiteBase::shared().query(
        "SELECT DISTINCT l.local_date AS _date FROM log l WHERE l.queue = 1 AND l.nqueue = 2 AND l.mode IN (1, 2)"
        " AND EXISTS (SELECT 1 FROM log o WHERE o.word_id = l.word_id AND o.queue = 1 AND o.nqueue = 2 AND o.mode = 3 - l.mode"
        " AND +o.local_date <= l.local_date) ORDER BY _date");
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

int64_t DataRepository::countMemorizedWords(MemorizedWordsOptions options) const
{
    const auto [eitherDirection, todayOnly] = options;
    std::optional<int64_t> from;
    std::optional<int64_t> to;
    if (todayOnly) {
        auto calendar = platform::Calendar::current();
        from = calendar->startOfDay(now());
        to = calendar->addDays(*from, 1);
    }
    return countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}},
                                     eitherDirection ? LearningWordCardMode::RecognitionOrReproduction : LearningWordCardMode::Random,
                                     from, to, {.distinct = true, .excludeAuto = false});
}

rx::Single<int64_t> DataRepository::countMemorizedWordsSingle(MemorizedWordsOptions options) const
{
    return rx::Single<int64_t>::fromCallable([=, this] { return countMemorizedWords(options); });
}

int64_t DataRepository::countReviewAnswersToday() const
{
    auto calendar = platform::Calendar::current();
    auto from = calendar->startOfDay(now());
    return countWordsWithTransitions({{WordStatus::LEARNED, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
                                     LearningWordCardMode::RecognitionOrReproduction, from, calendar->addDays(from, 1), {.distinct = false, .excludeAuto = true});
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
