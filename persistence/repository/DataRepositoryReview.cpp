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

// The words of the usable categories (the selected ones, or all) that have a review due time, with
// the earliest of it as _ts_earliest after the given leading columns; callers add order and limit.
std::string dueReviewWordsQuery(const std::string& leadingColumns, NativeLanguage language, LearningWordCardMode mode,
                                bool selected)
{
    std::string sql = "SELECT " + leadingColumns + earliestCase(mode) + " FROM word w INNER JOIN word_category wc ON wc.word_id = w.id"
                      " INNER JOIN category c ON c.id = wc.category_id WHERE 1";
    if (selected)
        sql += " AND c.is_selected";
    sql += " AND c." + categoryNameColumn(language) + " IS NOT NULL AND w." + translationColumn(language) + " IS NOT NULL AND "
        + combined(mode, std::nullopt) + " AND _ts_earliest IS NOT NULL";
    return sql;
}

} // namespace

int64_t DataRepository::countReviewWords(int64_t now, LearningWordCardMode mode, bool onlySelected, std::optional<int64_t> region) const
{
    auto language = nativeLanguage();
    std::string sql = "SELECT COUNT(DISTINCT w.id) FROM word w INNER JOIN word_category wc ON wc.word_id = w.id"
                      " INNER JOIN category c ON c.id = wc.category_id WHERE 1";
    if (onlySelected)
        sql += " AND c.is_selected";
    sql += " AND c." + categoryNameColumn(language) + " IS NOT NULL";
    if (region)
        sql += " AND (c.reg IS NULL OR c.reg = " + std::to_string(*region) + ")";
    sql += " AND w." + translationColumn(language) + " IS NOT NULL";
    if (region)
        sql += " AND (w.reg IS NULL OR w.reg = " + std::to_string(*region) + ")";
    sql += " AND " + combined(mode, now);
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
    const auto sql = dueReviewWordsQuery("", nativeLanguage(), reviewCardMode(), reviewsFromSelectedCategories())
        + " ORDER BY _ts_earliest ASC LIMIT 1";
    auto rows = SQLiteBase::shared().query(sql);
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
    info.hasSelectedCategories = queryCount("SELECT COUNT(*) FROM CATEGORY WHERE IS_SELECTED != 0 AND " + nameColumn + " IS NOT NULL LIMIT 1") > 0;
    info.hasUnselectedCategories = queryCount("SELECT COUNT(*) FROM CATEGORY WHERE IS_SELECTED = 0 AND " + nameColumn + " IS NOT NULL LIMIT 1") > 0;
    info.hasWordsInNewOrMemorizingQueue
        = queryCount("SELECT COUNT(*) FROM word WHERE(q_rec IN (0, 1) OR q_rep IN (0, 1)) AND " + L + " IS NOT NULL LIMIT 1") > 0;
    info.hasWordsInReviewQueue = info.wordsForReviewTotal >= 1
        || queryCount("SELECT COUNT(*) FROM word WHERE((q_rec = 2 AND q_rep IN (2, 4)) OR (q_rep = 2 AND q_rec IN (2, 4))) AND " + L
                      + " IS NOT NULL LIMIT 1") > 0;
    info.hasWordsInCompleteQueue = queryCount("SELECT COUNT(*) FROM word WHERE(q_rec = 4 AND q_rep = 4) AND " + L + " IS NOT NULL LIMIT 1") > 0;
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
    const auto sql = dueReviewWordsQuery("DISTINCT w.word AS word, ", language, reviewCardMode(), reviewsFromSelectedCategories())
        + " AND LENGTH(word) <= 15 ORDER BY _ts_earliest ASC LIMIT " + std::to_string(maxCount);
    auto rows = SQLiteBase::shared().query(sql);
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
