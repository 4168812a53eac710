/*
 * Picks the next card to study from the word database and writes the study scheduling back. Three
 * pickers build SQL from shared clause helpers: one for new words (both queues 0), one for words
 * in learning (a queue of 1) and one for review words (a queue of 2). Each keeps only words with a
 * native translation in a category named in that language, draws one word, and pairs it with a
 * card direction. getNextLearningWord tries them in a fixed order with a few random early tries,
 * using countWordsInLearning against the daily goal. getLearningWords runs that choice inside an
 * rx Single, and updateWordSrs stores the fields of a word after an answer.
 */
#include "persistence/repository/DataRepository.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "persistence/SQLTable.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"

#include <algorithm>

namespace {

// The two names are aliases from the select list of the same statement, which SQLite lets WHERE
// use; a row passes if it allows any direction the mode offers, and a mode that offers no
// recognition tests reproduction only.
std::string modeCondition(LearningWordCardMode mode)
{
    if (offersRecognition(mode) && offersReproduction(mode))
        return "(_mode_rec_allowed OR _mode_rep_allowed)";
    if (offersRecognition(mode))
        return "_mode_rec_allowed";
    return "_mode_rep_allowed";
}

// Starts with " AND" so it extends a WHERE clause; the query must name its word table w and its
// category table c.
std::string usableClauses(NativeLanguage language)
{
    return " AND c." + categoryNameColumn(language) + " IS NOT NULL AND w." + translationColumn(language) + " IS NOT NULL";
}

// `sql` with its "%s" replaced by `filter`.
std::string withCategoryFilter(const std::string& sql, const std::string& filter)
{
    // Only the first "%s" is replaced, so the template must contain one.
    std::string out = sql;
    out.replace(out.find("%s"), 2, filter);
    return out;
}

} // namespace

// A word is in learning when either queue is 1; DISTINCT counts a word linked to several
// categories once, and the unary plus on c.id keeps SQLite from driving the search by that
// column's index.
int64_t DataRepository::countWordsInLearning(std::optional<int64_t> region, NativeLanguage language, std::optional<int64_t> upTo) const
{
    // From the words in learning to their links, each link tested against the list of usable
    // categories made once; a word's row is read only for a link that passes. The kept counts tell
    // at once when no usable category has a word in learning.
    std::string categories = "SELECT c.id FROM category c WHERE c.is_selected AND c." + categoryNameColumn(language) + " IS NOT NULL";
    std::string word = "w." + translationColumn(language) + " IS NOT NULL";
    if (region) {
        categories += " AND (c.reg IS NULL OR c.reg = " + std::to_string(*region) + ")";
        word += " AND (w.reg IS NULL OR w.reg = " + std::to_string(*region) + ")";
    }
    // A file without the counts (one from an older build until they are made) tests the words.
    if (Schema::isKept(SQLiteBase::shared(), Schema::Kept::WordCounts)) {
        auto any = SQLiteBase::shared().checkedQuery("SELECT EXISTS (" + categories
                                                     + " AND +c.id IN (SELECT category_id FROM category_word_counts WHERE learning_words > 0)) AS n");
        // A missing or NULL answer reads as 1, and a failed query is skipped, so both fall through
        // to the full count; only a clear 0 returns early.
        if (any.ok() && !any.rows.empty() && rowInt(any.rows.front(), "n").value_or(1) == 0)
            return 0;
    }
    std::string sql = "SELECT COUNT(*) FROM (SELECT DISTINCT wc.word_id FROM word_category wc"
                      " WHERE wc.word_id IN (SELECT id FROM word WHERE q_rec = 1 OR q_rep = 1) AND +wc.category_id IN (" + categories + ")"
                      " AND (SELECT " + word + " FROM word w WHERE w.id = wc.word_id)";
    // The LIMIT sits inside the counted subquery: with upTo 5 and 12 matching words the result is
    // 5; a negative upTo becomes LIMIT 0 and counts 0.
    if (upTo)
        sql += " LIMIT " + std::to_string(std::max<int64_t>(*upTo, 0)); // the count stops there
    return queryCount(sql + ")");
}

DataRepository::Selection DataRepository::getRandomNewWord(int64_t now, NewWordsCardMode mode, bool excludePostponed) const
{
    auto language = nativeLanguage();
    std::string clauses = usableClauses(language) + " AND w.q_rec = 0 AND w.q_rep = 0";
    // Keeps words never shown in recognition (t_rec NULL) and those whose time is up: with t_rec
    // 1000, i_rec 600 and now 1500 the sum 1600 is later than now, so the word is left out.
    if (excludePostponed)
        clauses += " AND (w.t_rec IS NULL OR (w.i_rec IS NOT NULL AND w.t_rec + w.i_rec <= " + std::to_string(now) + "))";
    // Each selected category once, in the table's order, found by its first usable word instead of by
    // joining every new word; the kept counts of new words pass over the categories that have none
    // without reading their words (tested per category row, so the order stays the table's).
    const std::string categories = "SELECT c.id AS id FROM category c WHERE c.is_selected%s AND EXISTS (SELECT 1 FROM word_category wc"
                                   " INNER JOIN word w ON w.id = wc.word_id WHERE wc.category_id = c.id" + clauses + ")";
    // A file without the counts (one from an older build until they are made) reads every selected
    // category.
    auto counted = Schema::isKept(SQLiteBase::shared(), Schema::Kept::WordCounts)
        ? SQLiteBase::shared().checkedQuery(withCategoryFilter(categories, " AND +c.id IN (SELECT category_id FROM category_word_counts WHERE new_words > 0)"))
        : SQLiteBase::QueryResult { {}, SQLiteBase::Failure::Other, {} };
    // A failed counted query, or a file without the counts, falls back to the unfiltered category
    // list.
    auto rows = counted.ok() ? std::move(counted.rows) : SQLiteBase::shared().query(withCategoryFilter(categories, ""));
    if (rows.empty())
        return std::nullopt;
    // The category is drawn first and a word inside it second, so the draw is not weighted by how
    // many new words a category holds.
    const auto* categoryId = rowText(rows[drawIndex(rows.size())], "id");
    if (!categoryId)
        return std::nullopt;
    // The draw sorts ids only; the one word drawn is then loaded by its key.
    auto picked = SQLiteBase::shared().query("SELECT DISTINCT w.id AS id FROM word w INNER JOIN word_category wc ON wc.word_id = w.id"
                                             " INNER JOIN category c ON c.id = wc.category_id WHERE c.id = ? AND c.is_selected"
                                             + clauses + " ORDER BY RANDOM() LIMIT 1",
                                             SQLParams {*categoryId});
    if (picked.empty())
        return std::nullopt;
    auto wordId = rowInt(picked.front(), "id");
    auto word = wordId ? SQLTable::findByKey<Word>(*wordId) : std::nullopt;
    if (!word)
        return std::nullopt;
    // Random mode takes reproduction when draw 1 of drawIndex(2) comes up, recognition otherwise.
    WordCardMode cardMode = WordCardMode::Recognition;
    if (mode == NewWordsCardMode::Reproduction)
        cardMode = WordCardMode::Reproduction;
    else if (mode == NewWordsCardMode::Random)
        cardMode = drawIndex(2) != 0 ? WordCardMode::Reproduction : WordCardMode::Recognition;
    return std::make_pair(std::move(*word), cardMode);
}

namespace {

// The card directions a picked row allows.
struct AllowedModes {
    bool recognition { false };
    bool reproduction { false };
};

AllowedModes allowedModes(const Row& row)
{
    // A missing or NULL flag counts as not allowed.
    return {rowInt(row, "_mode_rec_allowed").value_or(0) != 0, rowInt(row, "_mode_rep_allowed").value_or(0) != 0};
}

struct ModeRow {
    Word word;
    AllowedModes allowed;
};

std::vector<ModeRow> selectModeRows(const std::string& sql)
{
    std::vector<ModeRow> out;
    // Rows that fail to parse are logged and dropped, so the result can be shorter than the rows
    // queried.
    for (auto& row : SQLiteBase::shared().query(sql)) {
        const auto allowed = allowedModes(row);
        lowercaseRowKeys(row);
        try {
            out.push_back({Word(row), allowed});
        } catch (const RowFormatError& error) {
            platform::log(std::string("Unreadable word row: ") + error.what());
        }
    }
    return out;
}

// The direction of a picked row: the one it allows, a random one when it allows both.
WordCardMode directionOf(AllowedModes allowed)
{
    // A row that allows neither direction falls to Reproduction here.
    if (!allowed.recognition)
        return WordCardMode::Reproduction;
    if (allowed.reproduction)
        return platform::randomSource().draw(2) != 0 ? WordCardMode::Reproduction : WordCardMode::Recognition;
    return WordCardMode::Recognition;
}

} // namespace

DataRepository::Selection DataRepository::getRandomLearningWord(int64_t now, LearningWordCardMode mode, bool onlyDue,
                                                                 std::optional<int64_t> excludeWordId) const
{
    auto language = nativeLanguage();
    // A direction the mode does not offer becomes the constant 0, so modeCondition never passes a
    // row on it; with onlyDue the rec form reads "(w.q_rec = 1 AND ... AND w.t_rec + w.i_rec <=
    // now)".
    auto expression = [&](const char* suffix, bool offered) -> std::string {
        if (!offered)
            return "0";
        std::string s = suffix;
        std::string text = "(w.q_" + s + " = 1";
        if (onlyDue)
            text += " AND w.t_" + s + " IS NOT NULL AND w.i_" + s + " IS NOT NULL AND w.t_" + s + " + w.i_" + s + " <= " + std::to_string(now);
        return text + ")";
    };
    // "WHERE 1" lets every following clause start with AND; DISTINCT drops the repeats a word gets
    // from several selected categories.
    std::string sql = "SELECT DISTINCT w.*, " + expression("rec", offersRecognition(mode)) + " AS _mode_rec_allowed, "
                      + expression("rep", offersReproduction(mode)) + " AS _mode_rep_allowed FROM word w"
                      " INNER JOIN word_category wc ON wc.word_id = w.id INNER JOIN category c ON c.id = wc.category_id"
                      " WHERE 1 AND c.is_selected" + usableClauses(language) + " AND " + modeCondition(mode);
    if (excludeWordId)
        sql += " AND w.id != " + std::to_string(*excludeWordId);
    sql += " ORDER BY RANDOM() LIMIT 1";
    auto rows = selectModeRows(sql);
    if (rows.empty())
        return std::nullopt;
    auto cardMode = directionOf(rows.front().allowed);
    return std::make_pair(std::move(rows.front().word), cardMode);
}

DataRepository::Selection DataRepository::getRandomReviewWord(int64_t now, LearningWordCardMode mode, ReviewWordOptions options) const
{
    const auto& [onlySelected, withMargin, excludeWordId] = options;
    auto language = nativeLanguage();
    // now is in seconds, so the margin lets words due within the next minute count as due.
    std::string bound = std::to_string(now) + (withMargin ? " + 60" : "");
    std::string rec = reviewDirectionCondition("rec", "rep", offersRecognition(mode), bound);
    std::string rep = reviewDirectionCondition("rep", "rec", offersReproduction(mode), bound);
    // The ten most due words are found and ranked by id alone; only the one drawn is loaded. The due
    // words are read in the order of their due index, each once: its links are tested against the
    // list of usable categories made once, and ties keep that order.
    std::string categories = "SELECT c.id FROM category c WHERE c." + categoryNameColumn(language) + " IS NOT NULL";
    // Without onlySelected, links to unselected categories also qualify for review.
    if (onlySelected)
        categories += " AND c.is_selected";
    std::string sql = "SELECT w.id AS id, " + rec + " AS _mode_rec_allowed, " + rep + " AS _mode_rep_allowed FROM word w WHERE w."
        + translationColumn(language) + " IS NOT NULL AND " + modeCondition(mode);
    if (excludeWordId)
        sql += " AND w.id != " + std::to_string(*excludeWordId);
    sql += " AND EXISTS (SELECT 1 FROM word_category wc WHERE wc.word_id = w.id AND +wc.category_id IN (" + categories + "))";
    // Ranks by the earliest due time among the directions in queue 2, then by the smaller s value,
    // and keeps ten rows; a draw among those ten picks the card.
    sql += " ORDER BY CASE   WHEN w.q_rec = 2 AND w.q_rep = 2 THEN MIN(t_rec + i_rec, t_rep + i_rep)   WHEN w.q_rec = 2 THEN t_rec + i_rec"
           "   WHEN w.q_rep = 2 THEN t_rep + i_rep END ASC, CASE   WHEN w.q_rec = 2 AND w.q_rep = 2 THEN MIN(s_rec, s_rep)"
           "   WHEN w.q_rec = 2 THEN s_rec   WHEN w.q_rep = 2 THEN s_rep END ASC LIMIT 10";
    std::vector<std::pair<int64_t, WordCardMode>> candidates;
    for (const auto& row : SQLiteBase::shared().query(sql)) {
        if (auto id = rowInt(row, "id"))
            candidates.emplace_back(*id, directionOf(allowedModes(row)));
    }
    if (candidates.empty())
        return std::nullopt;
    const auto [wordId, direction] = candidates[drawIndex(candidates.size())];
    // A word removed between the two queries gives no card rather than a retry.
    auto word = SQLTable::findByKey<Word>(wordId);
    if (!word)
        return std::nullopt;
    return std::make_pair(std::move(*word), direction);
}

DataRepository::Selection DataRepository::getNextLearningWord(std::optional<int64_t> excludeWordId, std::optional<int64_t> goal,
                                                              int64_t learnedToday, CardKinds kinds) const
{
    const auto [allowNew, allowReview] = kinds;
    const int64_t now = platform::currentClock().unixSeconds();
    auto language = nativeLanguage();
    const bool reviewFromSelected = reviewsFromSelectedCategories();
    const auto newMode = CardModeSettings::newWordsCardMode(m_settings.getString(PreferenceKeys::newWordsCardMode));
    const auto learningMode = learningCardMode();
    const auto reviewMode = reviewCardMode();

    const int64_t T = learnedToday;

    auto newNotPostponed = [&] { return getRandomNewWord(now, newMode, true); };
    auto newAny = [&] { return getRandomNewWord(now, newMode, false); };
    auto learningDue = [&] { return getRandomLearningWord(now, learningMode, true, excludeWordId); };
    auto learningAny = [&] { return getRandomLearningWord(now, learningMode, false, excludeWordId); };
    auto learningAnyAll = [&] { return getRandomLearningWord(now, learningMode, false, std::nullopt); };
    auto reviewNow = [&] {
        return getRandomReviewWord(now, reviewMode, {.onlySelected = reviewFromSelected, .withMargin = false, .excludeWordId = excludeWordId});
    };
    auto reviewMargin = [&] {
        return getRandomReviewWord(now, reviewMode, {.onlySelected = reviewFromSelected, .withMargin = true, .excludeWordId = excludeWordId});
    };
    auto reviewMarginAll = [&] {
        return getRandomReviewWord(now, reviewMode, {.onlySelected = reviewFromSelected, .withMargin = true, .excludeWordId = std::nullopt});
    };

    // With new words barred or the goal met, only reviews are tried: due now, then due within the
    // margin, then with the excluded word allowed back.
    if (!allowNew || (goal && T >= *goal)) {
        if (!allowReview)
            return std::nullopt;
        if (auto found = reviewNow())
            return found;
        if (auto found = reviewMargin())
            return found;
        return reviewMarginAll();
    }
    // The words in learning are only compared with what is left of the goal (and with 0): counting
    // stops there.
    const int64_t L = countWordsInLearning(std::nullopt, language, goal ? std::max<int64_t>(*goal - T, 1) : 1);
    const bool room = !goal || L + T < *goal;
    // Only with a goal and room left, a draw of drawIndex(11) at most 3 tries a new word before
    // anything else.
    if (goal && room && drawIndex(11) <= 3) {
        if (auto found = newNotPostponed())
            return found;
    }
    // A draw of drawIndex(11) at most 5 tries a due learning word ahead of the review queue;
    // otherwise reviews come first.
    if (L > 0 && drawIndex(11) <= 5) {
        if (auto found = learningDue())
            return found;
    }
    if (allowReview) {
        if (auto found = reviewNow())
            return found;
    }
    if (L > 0) {
        if (auto found = learningDue())
            return found;
    }
    if (room) {
        if (auto found = newNotPostponed())
            return found;
    }
    if (L > 0) {
        if (auto found = learningAny())
            return found;
    }
    if (allowReview) {
        if (auto found = reviewMargin())
            return found;
    }
    // The last learning try lifts the exclusion, so the word just shown can come back when nothing
    // else is left.
    if (L > 0) {
        if (auto found = learningAnyAll())
            return found;
    }
    if (allowReview) {
        if (auto found = reviewMarginAll())
            return found;
    }
    // New words whose time has not come are the final fallback, still only while there is room.
    if (room) {
        if (auto found = newAny())
            return found;
    }
    return std::nullopt;
}

rx::Single<WordCardDataPtr> DataRepository::getLearningWords(std::optional<int64_t> excludeWordId, std::optional<int64_t> goal,
                                                             int64_t learnedToday, CardKinds kinds) const
{
    // The arguments are captured by value, so the callable can run later on another thread; an
    // empty choice still yields card data, made from two empty values.
    return rx::Single<WordCardDataPtr>::fromCallable([=, this] {
        auto next = getNextLearningWord(excludeWordId, goal, learnedToday, kinds);
        if (!next)
            return makeWordCardData(std::nullopt, std::nullopt);
        return makeWordCardData(next->first, next->second);
    });
}

void DataRepository::updateWordSrs(const SRS::WordFields& f, std::optional<int64_t> wordId)
{
    // The placeholders follow the column order, recognition before reproduction in each pair; the
    // four time and interval fields and the id go through optionalValue, and a failed statement
    // goes to executeOrThrow.
    executeOrThrow(SQLiteBase::shared(),
                   "UPDATE word SET q_rec = ?, q_rep = ?, t_rec = ?, t_rep = ?, i_rec = ?, i_rep = ?, s_rec = ?, s_rep = ?,"
                   " e_rec = ?, e_rep = ?, f_rec = ?, f_rep = ? WHERE id = ?",
                   SQLParams {f.queueRecognition, f.queueReproduction, optionalValue(f.tsLastRecognition),
                              optionalValue(f.tsLastReproduction), optionalValue(f.intervalRecognition),
                              optionalValue(f.intervalReproduction), f.stepRecognition, f.stepReproduction, f.efRecognition,
                              f.efReproduction, f.failsRecognition, f.failsReproduction, optionalValue(wordId)});
}
