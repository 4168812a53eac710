// The next card's statements checked against the statements they replace, on the benchmarks' data
// and on the seed: the words in learning counted, the new word drawn, the ten most due reviews in
// their order, the variants from the card's own categories, the due reviews counted; and the kept
// counts of new words and of words in learning per category after every kind of write.

#include "RepositoryFixture.h"

#include "learning/rules/Language.h"
#include "persistence/Schema.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Text.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/TestData.h"

#include <sqlite3.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

using Mode = LearningWordCardMode;

// SQLite's RANDOM() from a fixed start, so that a statement ordered by it draws as another one does.
void restartSqlRandom()
{
    // With a null connection, the value 7 itself seeds SQLite's library-wide generator. Each pair
    // of compared statements restarts it, so ORDER BY RANDOM() takes the same row on both sides.
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 7, static_cast<sqlite3*>(nullptr));
}

// The platform's draws: `draws`, then 0s.
struct Draws {
    explicit Draws(std::vector<int64_t> draws)
    {
        // Sixteen zeros are appended so that draws beyond the script still get values; for
        // example, {3} yields 3 and then 0, 0, … .
        draws.resize(draws.size() + 16, 0);
        source = std::make_unique<platform::ScriptedRandom>(std::move(draws));
        // The source is installed for the platform only while this object lives, and the
        // unique_ptr keeps it alive for that long.
        platform::setRandomSource(source.get());
    }
    // Uninstalls the source before the member frees it, so no later draw reaches a destroyed
    // source.
    ~Draws() { platform::setRandomSource(nullptr); }
    std::unique_ptr<platform::ScriptedRandom> source;
};

// Requires the category to have a name and the word a translation in the learner's language; the
// statement must use the aliases c and w.
std::string usableClauses(NativeLanguage language)
{
    return " AND c." + categoryNameColumn(language) + " IS NOT NULL AND w." + translationColumn(language) + " IS NOT NULL";
}

// Collects the "id" column of each row, with -1 where it is NULL.
std::vector<int64_t> ids(const std::string& sql, const std::optional<SQLParams>& params = std::nullopt)
{
    std::vector<int64_t> out;
    for (const auto& row : SQLiteBase::shared().query(sql, params))
        out.push_back(rowInt(row, "id").value_or(-1));
    return out;
}

// The words in learning as they were counted before.
int64_t referenceCount(std::optional<int64_t> region, NativeLanguage language, std::optional<int64_t> upTo)
{
    // WHERE 1 lets every later condition start with AND.
    std::string sql = "SELECT COUNT(*) FROM (SELECT DISTINCT w.id FROM word w INNER JOIN word_category wc ON w.id = wc.word_id"
                      " INNER JOIN category c ON c.id = wc.category_id WHERE 1 AND c.is_selected AND c." + categoryNameColumn(language) + " IS NOT NULL";
    // A region keeps categories whose reg is NULL or equal to it; words are filtered the same way
    // below.
    if (region)
        sql += " AND (c.reg IS NULL OR c.reg = " + std::to_string(*region) + ")";
    sql += " AND w." + translationColumn(language) + " IS NOT NULL";
    if (region)
        sql += " AND (w.reg IS NULL OR w.reg = " + std::to_string(*region) + ")";
    // A word is in learning when either direction's queue is 1.
    sql += " AND w.id IN (SELECT id FROM word WHERE q_rec = 1 OR q_rep = 1)";
    // The LIMIT caps the distinct ids counted, so with 20 words in learning and upTo 7 the count
    // is 7; a negative upTo counts as 0.
    if (upTo)
        sql += " LIMIT " + std::to_string(std::max<int64_t>(*upTo, 0));
    return DataRepository::queryCount(sql + ")");
}

// The new word as it was drawn before: the category of index `draw` among those with a usable new
// word, then a word of it by RANDOM().
std::optional<int64_t> referenceNewWord(int64_t now, NativeLanguage language, bool excludePostponed, size_t draw)
{
    // New words have both queues at 0.
    std::string clauses = usableClauses(language) + " AND w.q_rec = 0 AND w.q_rep = 0";
    // A new word is kept when it has no recognition time, or when its interval has elapsed; t_rec
    // = now - 3600 with i_rec = 86400 is excluded until now + 82800.
    if (excludePostponed)
        clauses += " AND (w.t_rec IS NULL OR (w.i_rec IS NOT NULL AND w.t_rec + w.i_rec <= " + std::to_string(now) + "))";
    // First, the selected categories that hold at least one usable new word, in the order SQLite
    // returns them.
    auto rows = SQLiteBase::shared().query("SELECT c.id AS id FROM category c WHERE c.is_selected AND EXISTS (SELECT 1 FROM word_category wc"
                                           " INNER JOIN word w ON w.id = wc.word_id WHERE wc.category_id = c.id" + clauses + ")");
    if (rows.empty())
        return std::nullopt;
    // The draw modulo the number of categories picks one of them, e.g. draw 5 among 3 categories
    // picks index 2; RANDOM() then picks a word inside it.
    auto picked = ids("SELECT DISTINCT w.id AS id FROM word w INNER JOIN word_category wc ON wc.word_id = w.id"
                      " INNER JOIN category c ON c.id = wc.category_id WHERE c.id = ? AND c.is_selected" + clauses + " ORDER BY RANDOM() LIMIT 1",
                      SQLParams {*rowText(rows[draw % rows.size()], "id")});
    if (picked.empty())
        return std::nullopt;
    return picked.front();
}

// The ten most due reviews, in order, as they were ranked before, and how many of them allow both
// directions (each of those takes a draw for its direction before the draw of the word).
struct Ranked {
    // Most due first, at most ten.
    std::vector<int64_t> ids;
    size_t bothDirections { 0 };
};

Ranked referenceReviews(int64_t now, Mode mode, DataRepository::ReviewWordOptions options, NativeLanguage language)
{
    // withMargin moves the due bound one minute ahead, so a word due at now + 45 counts.
    std::string bound = std::to_string(now) + (options.withMargin ? " + 60" : "");
    // Each direction's condition is selected as a column, so the loop below can see which
    // directions qualified for each word.
    std::string rec = reviewDirectionCondition("rec", "rep", offersRecognition(mode), bound);
    std::string rep = reviewDirectionCondition("rep", "rec", offersReproduction(mode), bound);
    // The word qualifies when any direction the mode offers qualifies.
    std::string condition = offersRecognition(mode) && offersReproduction(mode) ? "(_mode_rec_allowed OR _mode_rep_allowed)"
        : offersRecognition(mode)                                                ? "_mode_rec_allowed"
                                                                                 : "_mode_rep_allowed";
    std::string sql = "SELECT DISTINCT w.id AS id, " + rec + " AS _mode_rec_allowed, " + rep + " AS _mode_rep_allowed FROM word w"
                      " INNER JOIN word_category wc ON wc.word_id = w.id INNER JOIN category c ON c.id = wc.category_id WHERE 1";
    if (options.onlySelected)
        sql += " AND c.is_selected";
    sql += usableClauses(language) + " AND " + condition;
    // The excluded word is left out before ranking, so the next most due word moves up.
    if (options.excludeWordId)
        sql += " AND w.id != " + std::to_string(*options.excludeWordId);
    // Rank by the earliest due time, taking the earlier of the two directions when both are in
    // review (queue 2), then by the lower s_ value; LIMIT 10 keeps the ten most due.
    sql += " ORDER BY CASE   WHEN w.q_rec = 2 AND w.q_rep = 2 THEN MIN(t_rec + i_rec, t_rep + i_rep)   WHEN w.q_rec = 2 THEN t_rec + i_rec"
           "   WHEN w.q_rep = 2 THEN t_rep + i_rep END ASC, CASE   WHEN w.q_rec = 2 AND w.q_rep = 2 THEN MIN(s_rec, s_rep)"
           "   WHEN w.q_rec = 2 THEN s_rec   WHEN w.q_rep = 2 THEN s_rep END ASC LIMIT 10";
    Ranked ranked;
    for (const auto& row : SQLiteBase::shared().query(sql)) {
        ranked.ids.push_back(rowInt(row, "id").value_or(-1));
        // Words with both columns true are counted so that the caller can script one zero per such
        // word before the index draw.
        if (rowInt(row, "_mode_rec_allowed").value_or(0) && rowInt(row, "_mode_rep_allowed").value_or(0))
            ++ranked.bothDirections;
    }
    return ranked;
}

// The three variants from the card word's own categories as they were drawn before.
std::vector<int64_t> referenceOwnVariants(const Word& word, const std::vector<std::string>& own, NativeLanguage language)
{
    // A missing part of speech becomes 0, and a bitwise AND with 0 never matches, so that ordering
    // key ties for every candidate.
    const int64_t pos = word.partsOfSpeech.value_or(0);
    // Counted in code points, to compare with SQLite's LENGTH of each candidate's text.
    const auto length = static_cast<int64_t>(platform::text::codePointCount(word.word()));
    // ?1 holds the own category ids as JSON, ?2 excludes the card word and ?3 excludes its
    // lower-cased spelling. Candidates are ordered by part-of-speech overlap, then words whose
    // status is neither new nor already known, then the closest length, then RANDOM(); three are
    // kept.
    std::string sql = "SELECT T.id AS id FROM WORD T WHERE ID IN (SELECT TMP.ID FROM (SELECT W.ID AS ID, W.WORD AS WORD,"
                      " CASE WHEN POS IS NULL THEN 0 ELSE POS END AS POS_NORM,"
                      " CASE WHEN C.ID IN (SELECT value FROM json_each(?1)) THEN 1 ELSE 0 END AS IS_SELECTED,"
                      " CASE WHEN " + wordStatusFilter({WordStatus::NEW, WordStatus::ALREADY_KNOWN}, "W.") + " THEN 1 ELSE 0 END AS IS_NEW_OR_KNOWN"
                      " FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID"
                      " WHERE W.ID != ?2 AND C." + categoryNameColumn(language) + " IS NOT NULL AND W." + translationColumn(language) + " IS NOT NULL"
                      " AND LOWER(W.WORD) != ?3 AND WC.CATEGORY_ID IN (SELECT value FROM json_each(?1))) TMP GROUP BY TMP.ID"
                      " ORDER BY MAX(TMP.IS_SELECTED) DESC, CASE WHEN TMP.POS_NORM & " + std::to_string(pos) + " THEN 1 ELSE 0 END DESC,"
                      " MIN(TMP.IS_NEW_OR_KNOWN) ASC, ABS(LENGTH(TMP.WORD) - " + std::to_string(length) + ") ASC, RANDOM() LIMIT 3)";
    // The card word is lower-cased with the German language's locale, or "de" when that language
    // is not found, to compare against LOWER(W.WORD).
    const auto* german = Language::findForCode("deu");
    return ids(sql, SQLParams {jsonTextList(own), *word.id, platform::text::lowercase(word.word(), german ? german->locale() : std::string("de"))});
}

std::optional<int64_t> idOf(const DataRepository::Selection& selection)
{
    // The drawn word's id, or nullopt when nothing was drawn.
    return selection ? selection->first.id : std::nullopt;
}

// Every statement of the next card gives the card the statement before it gave, at the clock's time
// and three days later, for each language, card direction, review source and excluded word. Returns
// the number of cards whose variants were compared.
int expectSameCards(const DataRepository& repository, const std::string& where)
{
    // Labels every failure below with the stage of data it ran on.
    SCOPED_TRACE(where);
    const int64_t start = platform::currentClock().unixSeconds();
    int variantCards = 0;
    // Both native languages are checked, since the name and translation columns depend on the
    // language; the preference is set before the calls that take no language argument.
    for (const auto& [language, raw] : {std::pair {NativeLanguage::Russian, "RUS"}, std::pair {NativeLanguage::English, "ENG"}}) {
        platform::PreferenceStore::standard().setString("native_language", raw);
        // Each region and upTo combination is checked; upTo 0, 1 and 7 exercise the cap, including
        // a cap that yields nothing.
        for (auto region : {std::optional<int64_t>(), std::optional<int64_t>(1)})
            for (auto upTo : {std::optional<int64_t>(), std::optional<int64_t>(0), std::optional<int64_t>(1), std::optional<int64_t>(7)})
                EXPECT_EQ(repository.countWordsInLearning(region, language, upTo), referenceCount(region, language, upTo)) << raw;
        // Three days on, postponed new words and scheduled words fall due, so the candidates
        // differ from those at the start.
        for (const int64_t now : {start, start + 3 * 86400}) {
            for (bool excludePostponed : {true, false})
                for (size_t draw = 0; draw < 4; ++draw) {
                    // One scripted draw picks the category; restarting SQLite's generator before
                    // each side lets both pick the same word in it.
                    Draws draws({int64_t(draw)});
                    restartSqlRandom();
                    auto drawn = idOf(repository.getRandomNewWord(now, NewWordsCardMode::Recognition, excludePostponed));
                    restartSqlRandom();
                    EXPECT_EQ(drawn, referenceNewWord(now, language, excludePostponed, draw)) << raw << " draw " << draw;
                }
            for (auto mode : {Mode::Recognition, Mode::Reproduction, Mode::RecognitionOrReproduction})
                for (bool onlySelected : {true, false})
                    for (bool withMargin : {false, true}) {
                        // Every mode, source and margin combination is tried, first with no
                        // excluded word.
                        DataRepository::ReviewWordOptions options {.onlySelected = onlySelected, .withMargin = withMargin, .excludeWordId = std::nullopt};
                        const auto ranked = referenceReviews(now, mode, options, language);
                        // Each case pairs an excluded word with the reference ranking made under
                        // that exclusion: none, then the most due word.
                        std::vector<std::pair<std::optional<int64_t>, Ranked>> cases {{std::nullopt, ranked}};
                        if (!ranked.ids.empty()) {
                            options.excludeWordId = ranked.ids.front();
                            cases.emplace_back(ranked.ids.front(), referenceReviews(now, mode, options, language));
                        }
                        for (const auto& [excluded, reference] : cases) {
                            options.excludeWordId = excluded;
                            const auto& order = reference.ids;
                            // k runs one past the end, so k = size checks the wrap-around, which
                            // must give order[0].
                            for (size_t k = 0; k <= order.size(); ++k) {
                                // Zeros fill the direction draws that come first, then k picks the
                                // word.
                                std::vector<int64_t> script(reference.bothDirections, 0);
                                script.push_back(int64_t(k));
                                Draws draws(script);
                                auto drawn = idOf(repository.getRandomReviewWord(now, mode, options));
                                // No candidates must give no word; otherwise draw k must pick
                                // order[k % size], e.g. k = 10 of ten picks the first word.
                                EXPECT_EQ(drawn, order.empty() ? std::nullopt : std::optional(order[k % order.size()]))
                                    << raw << " mode " << int(mode) << " selected " << onlySelected << " margin " << withMargin << " index " << k;
                            }
                        }
                    }
        }
        // Cards of words in review: their variants from their own categories.
        for (auto card : ids("SELECT id FROM word w WHERE q_rep = 2 AND EXISTS (SELECT 1 FROM word_category wc"
                              " JOIN category c ON c.id = wc.category_id WHERE wc.word_id = w.id AND c.is_selected) ORDER BY id % 97, id LIMIT 12")) {
            // Each card is one of up to twelve words with reproduction in review (q_rep = 2) and a
            // selected category, spread by id % 97 rather than taken from the lowest ids; its row
            // and all its categories are loaded.
            auto word = SQLTable::findByKey<Word>(card);
            auto categories = selectRows<Category>("SELECT c.* FROM category c JOIN word_category wc ON wc.category_id = c.id WHERE wc.word_id = ?",
                                                   SQLParams {card});
            std::vector<std::string> own;
            // Own categories are those that are selected, have an id and have a name in this
            // language; a card with none is skipped.
            for (const auto& category : categories)
                if (category.isSelected > 0 && category.id && !category.localizedName(language).empty())
                    own.push_back(*category.id);
            if (own.empty())
                continue;
            restartSqlRandom();
            auto reference = referenceOwnVariants(*word, own, language);
            if (reference.size() < 3)
                continue; // then all words are ranked, by the statement that was not changed
            // Only zeros are scripted, so the platform's draws cannot make the two sides differ.
            Draws draws({});
            restartSqlRandom();
            std::vector<int64_t> drawn;
            // The card word itself may come back among the variants, so it is dropped; the rest
            // are sorted to match the reference's order.
            for (const auto& variant : repository.getSelectionVariants(*word, categories))
                if (*variant.id != card)
                    drawn.push_back(*variant.id);
            std::sort(drawn.begin(), drawn.end());
            EXPECT_EQ(drawn, reference) << raw << " card " << card;
            // Counts the cards actually compared, so that the callers can require that enough were
            // checked.
            ++variantCards;
        }
    }
    // Leaves the preference at RUS for the tests that follow.
    platform::PreferenceStore::standard().setString("native_language", "RUS");
    return variantCards;
}

// The learners' choices that the cards depend on, spread over the words and categories: selected and
// unselected categories, words without a translation, categories without a name, words in learning
// in selected categories, directions in different queues and steps, regions.
void varyChoices(unsigned seed)
{
    auto& db = SQLiteBase::shared();
    // The seed fixes the ids, queues, times and steps chosen in C++; the SQL random() updates
    // below are not seeded here.
    std::mt19937 rng(seed);
    const auto words = DataRepository::queryCount("SELECT MAX(id) FROM word");
    // About two in three categories stay selected, and about one in five gets region 2 while the
    // rest get none.
    db.execute("UPDATE category SET is_selected = (abs(random()) % 3 != 0), reg = CASE WHEN abs(random()) % 5 = 0 THEN 2 END");
    // About one in nine categories loses its Russian name, and one in thirteen words its Russian
    // translation.
    db.execute("UPDATE category SET name_rus = NULL WHERE abs(random()) % 9 = 0");
    db.execute("UPDATE word SET rus = NULL WHERE abs(random()) % 13 = 0");
    // Half the words gain an English translation, so English cards have candidates.
    db.execute("UPDATE word SET eng = 'en ' || word WHERE abs(random()) % 2 = 0");
    // A quarter of the words get region 0, 1 or 2, and half get a part-of-speech mask from 0 to 7.
    db.execute("UPDATE word SET reg = abs(random()) % 3 WHERE abs(random()) % 4 = 0");
    db.execute("UPDATE word SET pos = abs(random()) % 8 WHERE abs(random()) % 2 = 0");
    // Ids are drawn from 1 to the highest id; an id may repeat, and an id with no row updates
    // nothing.
    std::uniform_int_distribution<int64_t> id(1, std::max<int64_t>(words, 1));
    std::uniform_int_distribution<int> queue(0, 4);
    std::uniform_int_distribution<int64_t> hours(-400, 100);
    std::uniform_int_distribution<int> step(0, 4);
    // Read once: the postponed words below get t_rec up to 49 hours before now with a day's
    // interval, so id 6 (now - 21600) still waits, while id 30 (now - 108000) is due.
    const int64_t now = platform::currentClock().unixSeconds();
    // At most 600 words are rescheduled.
    for (int i = 0; i < std::min<int64_t>(words, 600); ++i) {
        // Queues range from 0 to 4; half the time both directions share the same queue.
        const int64_t qRec = queue(rng);
        const int64_t qRep = rng() % 2 ? qRec : queue(rng);
        // Only queues 1 and 2 get a time, from 400 hours before now to 100 hours after, and an
        // interval of 0 to 47 whole hours; other queues get NULL.
        auto time = [&](int64_t q) { return optionalValue(q == 1 || q == 2 ? std::optional<int64_t>(now + hours(rng) * 3600) : std::nullopt); };
        auto interval = [&](int64_t q) { return optionalValue(q == 1 || q == 2 ? std::optional<int64_t>(3600 * (rng() % 48)) : std::nullopt); };
        db.execute("UPDATE word SET q_rec = ?, q_rep = ?, t_rec = ?, i_rec = ?, t_rep = ?, i_rep = ?, s_rec = ?, s_rep = ? WHERE id = ?",
                   SQLParams {qRec, qRep, time(qRec), interval(qRec), time(qRep), interval(qRep), int64_t(step(rng)), int64_t(step(rng)), id(rng)});
    }
    // Postponed new words: a time and an interval while still new.
    db.execute("UPDATE word SET t_rec = " + std::to_string(now) + " - 3600 * (id % 50), i_rec = 86400 WHERE q_rec = 0 AND q_rep = 0 AND id % 6 = 0");
    // Words in learning and in review linked to selected categories too, some twice.
    db.execute("INSERT OR IGNORE INTO word_category (word_id, category_id) SELECT id, (SELECT id FROM category WHERE is_selected ORDER BY id LIMIT 1)"
               " FROM word WHERE q_rec IN (1, 2) AND id % 4 = 0");
    // OR IGNORE skips existing links; every eighth word in learning or review also gets the last
    // selected category, so some words end up linked twice.
    db.execute("INSERT OR IGNORE INTO word_category (word_id, category_id) SELECT id, (SELECT id FROM category WHERE is_selected ORDER BY id DESC"
               " LIMIT 1) FROM word WHERE q_rec IN (1, 2) AND id % 8 = 0");
}

// The words due for review as they were counted before: every link of the usable categories joined.
int64_t referenceReviewCount(int64_t now, Mode mode, bool onlySelected, std::optional<int64_t> region, NativeLanguage language)
{
    // COUNT(DISTINCT) counts a word linked to several usable categories once.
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
    // Review counts always use the one-minute margin.
    const std::string bound = std::to_string(now) + " + 60";
    const auto rec = reviewDirectionCondition("rec", "rep", offersRecognition(mode), bound);
    const auto rep = reviewDirectionCondition("rep", "rec", offersReproduction(mode), bound);
    // The word counts when any direction the mode offers is due.
    sql += offersRecognition(mode) && offersReproduction(mode) ? " AND (" + rec + " OR " + rep + ")" : " AND " + (offersRecognition(mode) ? rec : rep);
    return DataRepository::queryCount(sql);
}

// The due reviews counted by each card direction, source of reviews and region, now and three days on.
void expectSameReviewCounts(const DataRepository& repository, const std::string& where)
{
    SCOPED_TRACE(where);
    const int64_t start = platform::currentClock().unixSeconds();
    for (const auto& [language, raw] : {std::pair {NativeLanguage::Russian, "RUS"}, std::pair {NativeLanguage::English, "ENG"}}) {
        platform::PreferenceStore::standard().setString("native_language", raw);
        // Region 2 is the one varyChoices assigns to categories and words.
        for (const int64_t now : {start, start + 3 * 86400})
            for (const Mode mode : {Mode::Recognition, Mode::Reproduction, Mode::RecognitionOrReproduction})
                for (const bool onlySelected : {true, false})
                    for (const auto region : {std::optional<int64_t>(), std::optional<int64_t>(2)})
                        EXPECT_EQ(repository.countReviewWords(now, mode, onlySelected, region),
                                  referenceReviewCount(now, mode, onlySelected, region, language))
                            << raw << " at " << now << " mode " << int(mode) << (onlySelected ? " selected" : " all") << (region ? " region 2" : "");
    }
    // Leaves the preference at RUS for the tests that follow.
    platform::PreferenceStore::standard().setString("native_language", "RUS");
}

} // namespace

TEST(NextCardQueries, SameCardsAsBeforeOnTheBenchmarkData)
{
    // 3000 generated words are checked as generated, after a learner's choices and after ANALYZE,
    // which can change SQLite's plans but must not change the cards.
    LearningDatabase database("next_card_queries", "NEXT_CARD_QUERIES_KEEP_DB", 3000);
    int variantCards = expectSameCards(*database.repository, "as generated");
    expectSameReviewCounts(*database.repository, "as generated");
    varyChoices(3);
    variantCards += expectSameCards(*database.repository, "with varied choices");
    expectSameReviewCounts(*database.repository, "with varied choices");
    SQLiteBase::shared().execute("ANALYZE");
    variantCards += expectSameCards(*database.repository, "analysed");
    // Requires more than ten compared variant cards, so the variant comparison cannot pass by
    // skipping every card.
    EXPECT_GT(variantCards, 10);
}

TEST(NextCardQueries, SameCardsAsBeforeOnTheSeed)
{
    const testdata::SeedCopy seed("seed_next_card");
    // Skipped unless LEXAFY_BUNDLE names the folder holding the seed database.
    if (!seed.bundleNamed())
        GTEST_SKIP() << "LEXAFY_BUNDLE names the folder of the seed database";
    ASSERT_FALSE(seed.path().empty()) << "no seed database in the bundle";
    const auto& copy = seed.path();
    // The clock is fixed at kNow, so "now" and "three days later" are the same on every run.
    platform::VirtualClock clock {RepositoryTest::kNow};
    platform::setCurrentClock(&clock);
    // A fresh preference store is used for this test; the previous one is put back at the end.
    auto previous = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    platform::PreferenceStore::standard().setString("native_language", "RUS");
    auto& db = SQLiteBase::shared();
    // Switches the shared connection to the seed copy.
    db.close();
    ASSERT_TRUE(db.open(copy.string()));
    // Adds the repository's own indexes to the seed copy; the KeptWordCounts tests show this call
    // also makes the kept counts and their triggers.
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    BaseDefaults settings;
    DataRepository repository {settings};
    int variantCards = expectSameCards(repository, "seed");
    varyChoices(5);
    variantCards += expectSameCards(repository, "seed with a learner's choices");
    // The variants leave out the card word's spellings without the lower-cased texts too, as a file
    // of an earlier build reads while they are being made.
    for (const char* statement : {"DROP TRIGGER word_lower_insert", "DROP TRIGGER word_lower_delete", "DROP TRIGGER word_lower_update",
                                  "DROP TABLE word_lower"})
        db.execute(statement);
    // The schema must now report the lower-cased texts as gone, so the last pass compares the
    // cards made without them.
    ASSERT_FALSE(Schema::isKept(db, Schema::Kept::WordLower));
    variantCards += expectSameCards(repository, "seed without the lower-cased texts");
    EXPECT_GT(variantCards, 5);
    // Closes the seed copy and restores the preference store and the clock.
    db.close();
    platform::PreferenceStore::setStandard(previous);
    platform::setCurrentClock(nullptr);
}

namespace {

// Three categories and 40 words with overlapping links and mixed queues; each test checks that
// category_word_counts matches a count made from scratch.
class KeptWordCounts : public RepositoryTest {
protected:
    KeptWordCounts()
    {
        for (const char* id : {"a", "b", "c"})
            addCategory(id, std::string("Категория ") + id);
        // Even i go to a, multiples of 3 to b, and all but multiples of 5 to c; recognition is
        // queue 1 for multiples of 4 and reproduction is queue 2 for multiples of 7. For example,
        // wort20 is only in a and is in learning, while wort5 has no category.
        for (int i = 1; i <= 40; ++i) {
            std::vector<std::string> categories;
            if (i % 2 == 0)
                categories.push_back("a");
            if (i % 3 == 0)
                categories.push_back("b");
            if (i % 5 != 0)
                categories.push_back("c");
            addWord("wort" + std::to_string(i), categories, "слово", i % 4 == 0 ? 1 : 0, i % 7 == 0 ? 2 : 0);
        }
    }

    // Each row becomes "category new learning", with -1 marking NULL.
    static std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> out;
        for (const auto& row : SQLiteBase::shared().query(sql))
            out.push_back(*rowText(row, "category_id") + " " + std::to_string(rowInt(row, "new_words").value_or(-1)) + " "
                          + std::to_string(rowInt(row, "learning_words").value_or(-1)));
        return out;
    }

    // The kept counts equal those counted from the links and words as they are now.
    void expectCountsKept(const std::string& after)
    {
        // The count from scratch leaves out categories with neither new nor learning words, so the
        // kept table must drop rows that fall to zero.
        auto counted = rows("SELECT wc.category_id AS category_id, SUM(w.q_rec = 0 AND w.q_rep = 0) AS new_words,"
                            " SUM(w.q_rec = 1 OR w.q_rep = 1) AS learning_words FROM word_category wc JOIN word w ON w.id = wc.word_id"
                            " WHERE (w.q_rec = 0 AND w.q_rep = 0) OR w.q_rec = 1 OR w.q_rep = 1 GROUP BY wc.category_id ORDER BY 1");
        EXPECT_EQ(rows("SELECT * FROM category_word_counts ORDER BY 1"), counted) << "after " << after;
    }
};

} // namespace

TEST_F(KeptWordCounts, FollowEveryChangeOfTheWordsAndTheirLinks)
{
    auto& db = SQLiteBase::shared();
    // The counts must already be kept through the fixture's inserts.
    expectCountsKept("adding");
    ASSERT_FALSE(rows("SELECT * FROM category_word_counts").empty());
    // Each write takes a different path: queue changes, links removed, added or moved by either
    // column, words deleted while their links stay, a word reinserted under such an id, and ids
    // changed on both tables.
    const std::vector<std::pair<const char*, const char*>> writes {
        {"answers", "UPDATE word SET q_rec = 1, t_rec = 1, i_rec = 600 WHERE id % 3 = 0"},
        {"words learned", "UPDATE word SET q_rec = 2 WHERE q_rec = 1 AND id % 2 = 0"},
        {"words back in learning", "UPDATE word SET q_rep = 1 WHERE id % 5 = 1"},
        {"an answer that keeps a word new", "UPDATE word SET q_rec = 0, s_rec = 1 WHERE id % 3 = 1"},
        {"a reset", "UPDATE word SET q_rec = 0, q_rep = 0 WHERE id % 4 = 0"},
        {"a link removed", "DELETE FROM word_category WHERE id % 5 = 0"},
        {"a link added", "INSERT OR IGNORE INTO word_category (word_id, category_id) SELECT id, 'a' FROM word WHERE id % 5 = 0"},
        {"a link moved", "UPDATE OR IGNORE word_category SET category_id = 'b' WHERE category_id = 'c' AND word_id % 2 = 1"},
        {"a link given another word", "UPDATE OR IGNORE word_category SET word_id = word_id + 1 WHERE category_id = 'a' AND word_id % 8 = 2"},
        {"words deleted, their links kept", "DELETE FROM word WHERE id % 7 = 0"},
        {"a word back under the id of kept links", "INSERT INTO word (id, word, rus) VALUES (14, 'zurück', 'назад')"},
        {"ids changed", "UPDATE word SET id = id + 1000 WHERE id % 11 = 0"},
        {"links following their words", "UPDATE word_category SET word_id = word_id + 1000 WHERE word_id % 11 = 0"},
        {"a category's links removed", "DELETE FROM word_category WHERE category_id = 'b'"},
        {"every word learned", "UPDATE word SET q_rec = 2, q_rep = 2"},
    };
    for (const auto& [what, sql] : writes) {
        // Each write must succeed before the counts are compared after it.
        ASSERT_TRUE(db.executeWithChanges(sql).ok) << sql;
        expectCountsKept(what);
    }
    // Once every word is learned, no category has new or learning words, so no row is kept.
    EXPECT_TRUE(rows("SELECT * FROM category_word_counts").empty());
}

TEST_F(KeptWordCounts, MadeAnewOnOpenAndNotNeededForTheNextCard)
{
    // Every trigger whose name starts with the 20 characters "category_word_counts" is dropped
    // before the table.
    auto& db = SQLiteBase::shared();
    // An earlier build's file: no counts; its words changed meanwhile.
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND substr(name, 1, 20) = 'category_word_counts'"))
        db.execute("DROP TRIGGER " + *rowText(row, "name"));
    db.execute("DROP TABLE category_word_counts");
    // Words change while no triggers run, so a rebuild must count afresh rather than rely on old
    // rows.
    db.execute("UPDATE word SET q_rep = 2 WHERE id % 3 = 0");
    // Without them a new word is still drawn, from every selected category.
    auto drawn = repository.getRandomNewWord(static_cast<int64_t>(kNow), NewWordsCardMode::Recognition, true);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->first.queueRecognition, 0);
    // countWordsInLearning must still match the reference count without the kept table.
    EXPECT_EQ(repository.countWordsInLearning(std::nullopt, NativeLanguage::Russian), referenceCount(std::nullopt, NativeLanguage::Russian, std::nullopt));
    EXPECT_GT(repository.countWordsInLearning(std::nullopt, NativeLanguage::Russian), 0);
    // Recreates the table and its triggers and fills the counts from the current words.
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    expectCountsKept("made anew");
    db.execute("UPDATE word SET q_rec = 0 WHERE id % 4 = 0");
    expectCountsKept("an answer after");
    // A trigger missing, or of another definition: made anew as well.
    db.execute("DROP TRIGGER category_word_counts_word_update");
    db.execute("UPDATE word SET q_rec = 1 WHERE id % 3 = 0");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    expectCountsKept("a trigger made again");
    db.execute("DROP TRIGGER category_word_counts_link_insert");
    // A trigger under the same name with another body, plus wrong counts: createOwnIndexes must
    // notice the difference and rebuild.
    db.execute("CREATE TRIGGER category_word_counts_link_insert AFTER INSERT ON word_category BEGIN SELECT 1; END");
    db.execute("UPDATE category_word_counts SET new_words = 99");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    expectCountsKept("a changed trigger");
    // Exactly seven schema objects carry the prefix after the rebuilds, so no stray or duplicate
    // trigger is left behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE substr(name, 1, 20) = 'category_word_counts'"), 7);
}
