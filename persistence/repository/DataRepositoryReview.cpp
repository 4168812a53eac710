#include "persistence/repository/DataRepository.h"

#include "core/BaseDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace {

// Due within a minute after `dueNow`, when that is given.
std::optional<std::string> dueBound(const std::optional<int64_t>& dueNow)
{
    if (!dueNow)
        return std::nullopt;
    return std::to_string(*dueNow) + " + 60";
}

std::string recognitionExpression(bool offered, const std::optional<int64_t>& dueNow)
{
    return reviewDirectionCondition("rec", "rep", offered, dueBound(dueNow));
}

std::string reproductionExpression(bool offered, const std::optional<int64_t>& dueNow)
{
    return reviewDirectionCondition("rep", "rec", offered, dueBound(dueNow));
}

std::string combined(LearningWordCardMode mode, const std::optional<int64_t>& dueNow)
{
    auto rec = recognitionExpression(true, dueNow);
    auto rep = reproductionExpression(true, dueNow);
    if (offersRecognition(mode) && offersReproduction(mode))
        return "(" + rec + " OR " + rep + ")";
    return offersRecognition(mode) ? rec : rep;
}

// The CASE giving the earliest due time of the offered review directions (time form).
std::string earliestCase(LearningWordCardMode mode)
{
    auto rec = recognitionExpression(offersRecognition(mode), std::nullopt);
    auto rep = reproductionExpression(offersReproduction(mode), std::nullopt);
    return "CASE   WHEN " + rec + " AND " + rep + " THEN MIN(t_rec + i_rec, t_rep + i_rep)   WHEN " + rec
        + " THEN t_rec + i_rec   WHEN " + rep + " THEN t_rep + i_rep   ELSE NULL END AS _ts_earliest";
}

// Which due words a query reads: the usable categories (the selected ones, or all) in the native
// language, the offered review directions, and an optional further condition on the word.
struct DueWords {
    NativeLanguage language;
    LearningWordCardMode mode;
    bool selected;
    std::string condition; // "" or " AND ..."
};

// The words of the usable categories that have a review due time, with the earliest of it as
// _ts_earliest after the given leading columns; callers add order and limit.
std::string dueReviewWordsQuery(const std::string& leadingColumns, const DueWords& due)
{
    std::string sql = "SELECT " + leadingColumns + earliestCase(due.mode) + " FROM word w INNER JOIN word_category wc ON wc.word_id = w.id"
                      " INNER JOIN category c ON c.id = wc.category_id WHERE 1";
    if (due.selected)
        sql += " AND c.is_selected";
    sql += " AND c." + categoryNameColumn(due.language) + " IS NOT NULL AND w." + translationColumn(due.language) + " IS NOT NULL AND "
        + combined(due.mode, std::nullopt) + " AND _ts_earliest IS NOT NULL" + due.condition;
    return sql;
}

// The due time of the count-th usable word of one direction, in that direction's due order (the
// order of its index word_due_rec or word_due_rep, so only the first words are read); none when the
// direction has fewer words.
std::optional<int64_t> nthDueTime(const std::string& own, const std::string& other, const DueWords& due, int64_t count)
{
    std::string sql = "SELECT w.t_" + own + " + w.i_" + own + " AS _due FROM word w WHERE " + reviewDirectionCondition(own, other, true, std::nullopt)
        + " AND w." + translationColumn(due.language) + " IS NOT NULL" + due.condition
        + " AND EXISTS (SELECT 1 FROM word_category wc INNER JOIN category c ON c.id = wc.category_id WHERE wc.word_id = w.id";
    if (due.selected)
        sql += " AND c.is_selected";
    sql += " AND c." + categoryNameColumn(due.language) + " IS NOT NULL) ORDER BY w.t_" + own + " + w.i_" + own + " LIMIT 1 OFFSET "
        + std::to_string(count - 1);
    auto rows = SQLiteBase::shared().query(sql);
    if (rows.empty())
        return std::nullopt;
    return rowInt(rows.front(), "_due");
}

// The rows of dueReviewWordsQuery with the `limit` earliest due times, earliest first.
//
// Ordering every due word by the CASE reads and sorts the whole review queue. A word's earliest due
// time is at most its due time in any offered direction, so at least `limit` words are due by the
// smallest of the directions' limit-th due times; the bounded query reads only those, through the
// due-time indexes, and gives the same rows. Should words of equal spelling and due time fold into
// fewer than `limit` rows under the bound, the unbounded query runs instead.
std::vector<Row> earliestDueRows(const std::string& leadingColumns, const DueWords& due, int64_t limit)
{
    const auto sql = dueReviewWordsQuery(leadingColumns, due);
    const auto order = " ORDER BY _ts_earliest ASC LIMIT " + std::to_string(limit);
    if (limit < 1)
        return SQLiteBase::shared().query(sql + order);
    std::optional<int64_t> bound;
    auto tighten = [&](std::optional<int64_t> t) {
        if (t && (!bound || *t < *bound))
            bound = t;
    };
    if (offersRecognition(due.mode))
        tighten(nthDueTime("rec", "rep", due, limit));
    if (offersReproduction(due.mode))
        tighten(nthDueTime("rep", "rec", due, limit));
    if (bound) {
        const auto by = std::to_string(*bound);
        std::string within;
        if (offersRecognition(due.mode))
            within = reviewDirectionCondition("rec", "rep", true, by);
        if (offersReproduction(due.mode))
            within += (within.empty() ? "" : " OR ") + reviewDirectionCondition("rep", "rec", true, by);
        auto rows = SQLiteBase::shared().query(sql + " AND (" + within + ")" + order);
        if (static_cast<int64_t>(rows.size()) >= limit)
            return rows;
    }
    return SQLiteBase::shared().query(sql + order);
}

} // namespace

int64_t DataRepository::countReviewWords(int64_t now, LearningWordCardMode mode, bool onlySelected, std::optional<int64_t> region) const
{
    // The due words are read along their due index, each once: its links are tested against the list
    // of usable categories made once. Joining every link of the categories instead read the row of
    // every word they hold, which at the start of the application are all still on the disk.
    auto language = nativeLanguage();
    std::string categories = "SELECT c.id FROM category c WHERE c." + categoryNameColumn(language) + " IS NOT NULL";
    if (onlySelected)
        categories += " AND c.is_selected";
    if (region)
        categories += " AND (c.reg IS NULL OR c.reg = " + std::to_string(*region) + ")";
    std::string sql = "SELECT COUNT(*) FROM word w WHERE w." + translationColumn(language) + " IS NOT NULL";
    if (region)
        sql += " AND (w.reg IS NULL OR w.reg = " + std::to_string(*region) + ")";
    sql += " AND " + combined(mode, now);
    sql += " AND EXISTS (SELECT 1 FROM word_category wc WHERE wc.word_id = w.id AND +wc.category_id IN (" + categories + "))";
    return queryCount(sql);
}

int64_t DataRepository::countWordsDueForReview() const
{
    auto now = platform::currentClock().unixSeconds();
    auto mode = reviewCardMode();
    bool selected = reviewsFromSelectedCategories();
    return countReviewWords(now, mode, selected, std::nullopt);
}

std::optional<int64_t> DataRepository::getNextReviewTs() const
{
    auto rows = earliestDueRows("", { nativeLanguage(), reviewCardMode(), reviewsFromSelectedCategories(), "" }, 1);
    if (rows.empty())
        return std::nullopt;
    auto ts = rowInt(rows.front(), "_ts_earliest");
    if (!ts)
        return std::nullopt;
    return *ts - 60;
}

WordsForReviewInfo DataRepository::getWordsForReviewInfo() const
{
    WordsForReviewInfo info;
    auto now = platform::currentClock().unixSeconds();
    auto language = nativeLanguage();
    auto mode = reviewCardMode();
    bool selected = reviewsFromSelectedCategories();
    if (!selected) {
        auto n = countReviewWords(now, mode, false, std::nullopt);
        info.reviewFromSelectedCategories = false;
        info.wordsForReview = info.wordsForReviewTotal = n;
        info.nextWordForReviewAppearanceTs = n >= 1 ? std::optional<int64_t>(now) : getNextReviewTs();
    } else {
        auto s = countReviewWords(now, mode, true, std::nullopt);
        info.reviewFromSelectedCategories = true;
        if (s >= 1) {
            info.wordsForReview = info.wordsForReviewTotal = s;
            info.nextWordForReviewAppearanceTs = now;
        } else {
            info.wordsForReview = s;
            info.wordsForReviewTotal = countReviewWords(now, mode, false, std::nullopt);
            info.nextWordForReviewAppearanceTs = getNextReviewTs();
        }
    }
    const auto nameColumn = categoryNameColumn(language);
    const auto L = translationColumn(language);
    // EXISTS stops at the first matching row; COUNT(*) would count them all before its LIMIT applies
    // (after a reset of all progress, every word of the database is new).
    auto exists = [](const std::string& table, const std::string& condition) {
        return queryCount("SELECT EXISTS (SELECT 1 FROM " + table + " WHERE " + condition + ")") > 0;
    };
    info.hasSelectedCategories = exists("CATEGORY", "IS_SELECTED != 0 AND " + nameColumn + " IS NOT NULL");
    info.hasUnselectedCategories = exists("CATEGORY", "IS_SELECTED = 0 AND " + nameColumn + " IS NOT NULL");
    info.hasWordsInNewOrMemorizingQueue = exists("word", "(q_rec IN (0, 1) OR q_rep IN (0, 1)) AND " + L + " IS NOT NULL");
    info.hasWordsInReviewQueue = info.wordsForReviewTotal >= 1
        || exists("word", "((q_rec = 2 AND q_rep IN (2, 4)) OR (q_rep = 2 AND q_rec IN (2, 4))) AND " + L + " IS NOT NULL");
    info.hasWordsInCompleteQueue = exists("word", "(q_rec = 4 AND q_rep = 4) AND " + L + " IS NOT NULL");
    return info;
}

rx::Single<WordsForReviewInfo> DataRepository::getWordsForReviewInfoSingle() const
{
    return rx::Single<WordsForReviewInfo>::fromCallable([this] { return getWordsForReviewInfo(); });
}

DataRepository::ReviewNotificationWords DataRepository::getWordsForReviewNotification(int64_t maxCount) const
{
    ReviewNotificationWords result;
    auto language = nativeLanguage();
    if (language == NativeLanguage::None)
        return result;
    auto rows = earliestDueRows("DISTINCT w.word AS word, ",
                                { language, reviewCardMode(), reviewsFromSelectedCategories(), " AND LENGTH(w.word) <= 15" }, maxCount);
    if (rows.empty())
        return result;
    result.lastDueTs = rowInt(rows.back(), "_ts_earliest");
    result.count = static_cast<int64_t>(rows.size());
    static const platform::text::Regex parenthesis("\\s+\\([^)]+\\)$", platform::text::Regex::CaseInsensitive);
    static const platform::text::Regex shape("^\\p{L}+(?:\\s*,?\\s*\\p{L}+)?$");
    for (const auto& row : rows) {
        const auto* word = rowText(row, "word");
        if (!word)
            continue;
        auto text = parenthesis.replaceAll(*word, "");
        if (std::find(result.words.begin(), result.words.end(), text) != result.words.end())
            continue;
        if (shape.matches(text))
            result.words.push_back(text);
    }
    platform::randomSource().shuffle(result.words);
    return result;
}
