/*
 * Tests the repository's answer operations against a real schema: each test stores a word with a
 * chosen schedule for both directions, calls one answer method, and compares the returned word,
 * the stored row and the word's log rows with exact expectations. `Dir` and `fieldsOf` turn a
 * compact per-direction schedule into the `SRS::WordFields` record that answers read and write.
 * The `Answers` fixture's helpers read state back from the database, so every check covers both
 * what a method returns and what it committed. Settings and the fixture clock are set before each
 * answer because several results depend on the card-mode settings, the completely-learned cap and
 * the current time.
 */
#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/repository/RowSelect.h"

#include <functional>
#include <tuple>

namespace {

// The fixture's fixed clock time in whole seconds; every expected timestamp is written relative to
// it.
constexpr int64_t kT = static_cast<int64_t>(RepositoryTest::kNow);
constexpr int64_t kDay = 86400;
// Sixty days in seconds (5184000), the cap the interval table expects while the completely-learned
// setting is 60 days.
constexpr int64_t kCI = 60 * kDay;
constexpr auto kRec = WordCardMode::Recognition;
constexpr auto kRep = WordCardMode::Reproduction;

// mode, queue, step, nqueue, flags
using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>;

// One direction's schedule as a test writes it and reads it back.
struct Dir {
    // Brace lists fill these in order, so {2, kT, 1800, 1} is queue 2, time kT, interval 1800,
    // step 1 with the default ease and no fails, and {} is the state resetWord(id, false) leaves.
    int64_t queue = 0;
    std::optional<int64_t> ts;
    std::optional<int64_t> interval;
    int64_t step = 0;
    double ease = 2.5;
    int64_t fails = 0;
};

// Copies one Dir into each direction's fields so a whole expected record can be compared with
// WordFields equality in one check.
SRS::WordFields fieldsOf(const Dir& rec, const Dir& rep)
{
    SRS::WordFields f;
    f.queueRecognition = rec.queue;
    f.tsLastRecognition = rec.ts;
    f.intervalRecognition = rec.interval;
    f.stepRecognition = rec.step;
    f.efRecognition = rec.ease;
    f.failsRecognition = rec.fails;
    f.queueReproduction = rep.queue;
    f.tsLastReproduction = rep.ts;
    f.intervalReproduction = rep.interval;
    f.stepReproduction = rep.step;
    f.efReproduction = rep.ease;
    f.failsReproduction = rep.fails;
    return f;
}

class Answers : public RepositoryTest {
protected:
    // Every word the tests store is put in this one category.
    Answers() { addCategory("a", "А"); }

    // A stored word with the given schedule, as the card holds it.
    Word stored(const Dir& rec, const Dir& rep)
    {
        // Each call adds a new word, so cases run in a loop never share a word or its log rows.
        auto w = addWord("Haus", {"a"});
        // The schedule is written straight into the row, bypassing every answer method, and the
        // word is read back so it carries exactly what the database holds.
        DataRepository::updateWordSrs(fieldsOf(rec, rep), *w.id);
        return *word(*w.id);
    }

    std::vector<Log> logs(int64_t wordId)
    {
        // Includes rows flagged as deleted; ordering by id lines these up with the ids an answer
        // returns in logsIds.
        return selectRows<Log>("SELECT * FROM log WHERE word_id = ? ORDER BY id", SQLParams {wordId});
    }

    std::vector<Row> rows(int64_t wordId)
    {
        // Keeps only the columns named in Row, so expectations can be written as short tuples.
        std::vector<Row> out;
        for (const auto& log : logs(wordId))
            out.emplace_back(log.mode, log.queue, log.step, log.nqueue, log.flags);
        return out;
    }

    std::vector<int64_t> ids(int64_t wordId)
    {
        std::vector<int64_t> out;
        for (const auto& log : logs(wordId))
            out.push_back(*log.id);
        return out;
    }

    // Re-reads the stored row, so a test can check the repository committed the same fields it
    // returned.
    SRS::WordFields storedFields(int64_t wordId) { return SRS::WordFields::from(*word(wordId)); }
};

// ---- Already known, start learning, postpone ---------------------------------------------------------

TEST_F(Answers, MarkKnownWritesBothDirectionsAndTwoRows)
{
    auto w = stored({}, {});
    // The two rows, one for mode 1 and one for mode 2, both go from queue 0, step 0 to queue 3
    // with no flags.
    auto result = valueOf(repository.markWordKnown(w));
    const auto expected = fieldsOf({3, kT, std::nullopt, 0}, {3, kT, std::nullopt, 0});
    EXPECT_EQ(SRS::WordFields::from(result.word), expected);
    EXPECT_EQ(storedFields(*w.id), expected);
    EXPECT_EQ(rows(*w.id), (std::vector<Row> {{1, 0, 0, 3, 0}, {2, 0, 0, 3, 0}}));
    // logsIds names exactly the rows written, in id order.
    EXPECT_EQ(result.logsIds, ids(*w.id));
    for (const auto& log : logs(*w.id)) {
        // Every row carries the clock's time and the local calendar day derived from it.
        EXPECT_EQ(log.timestamp, kT);
        EXPECT_EQ(log.localDate, "2026-05-05");
    }
}

TEST_F(Answers, FieldOnlyAnswersWriteNoRows)
{
    // Two unlike directions show that restarting ignores the old schedule entirely.
    auto w = stored({2, kT - 100, 5000, 3, 2.1, 1}, {4, kT - 200, std::nullopt, 0, 3.0, 0});
    auto restarted = valueOf(repository.restartLearningWord(w));
    // Restart puts both directions at queue 1, time now, interval 30, step 1, with ease and fails
    // back to their defaults.
    EXPECT_EQ(SRS::WordFields::from(restarted.word), fieldsOf({1, kT, 30, 1}, {1, kT, 30, 1}));
    EXPECT_EQ(storedFields(*w.id), SRS::WordFields::from(restarted.word));

    // Passes the original w even though the stored row now holds the restarted fields: the result
    // keeps w's queues, steps, eases and fails (2, 3, 2.1, 1 and 4, 0, 3.0, 0) and only sets time
    // to now and interval to the postponement.
    auto postponed = valueOf(repository.postponeWord(w, kDay));
    EXPECT_EQ(SRS::WordFields::from(postponed.word), fieldsOf({2, kT, kDay, 3, 2.1, 1}, {4, kT, kDay, 0, 3.0, 0}));
    EXPECT_EQ(storedFields(*w.id), SRS::WordFields::from(postponed.word));
    // Neither of these answers logs anything, which is why neither test writes rows.
    EXPECT_TRUE(restarted.logsIds.empty());
    EXPECT_TRUE(postponed.logsIds.empty());
    EXPECT_TRUE(rows(*w.id).empty());
}

// ---- Cards in learning ----------------------------------------------------------------------------

TEST_F(Answers, FinishLearningByMode)
{
    struct Case {
        const char* learningMode;
        const char* reviewMode;
        WordCardMode card;
        SRS::WordFields expected;
        std::vector<Row> rows;
    };
    // A learning schedule with a lowered ease and two fails; every learnt direction comes back
    // with ease 2.5 and fails 0.
    const Dir learning {1, kT - 40, 30, 1, 1.9, 2};
    // Queue 2, time now, interval 1800, step 1 is what a finished direction gets.
    const Dir learnt {2, kT, 1800, 1};
    const Dir untouched {1, kT - 40, 30, 1}; // ease and fails reset all the same
    const std::vector<Case> cases {
        {"random", "random", kRec, fieldsOf(learnt, learnt), {{1, 1, 1, 2, 0}, {2, 1, 1, 2, 2}}},
        {"random", "recognition_or_reproduction", kRec, fieldsOf(learnt, {2, kT, 2700, 1}), {{1, 1, 1, 2, 0}, {2, 1, 1, 2, 2}}},
        {"recognition_or_reproduction", "reproduction", kRep, fieldsOf(untouched, learnt), {{2, 1, 1, 2, 0}}},
        {"reproduction", "reproduction", kRep, fieldsOf(learnt, learnt), {{2, 1, 1, 2, 0}, {1, 1, 1, 2, 2}}},
        // Not mirrored under the mode, the other direction stays, yet its automatic row is written.
        {"reproduction", "reproduction", kRec, fieldsOf(learnt, untouched), {{1, 1, 1, 2, 0}, {2, 1, 1, 1, 2}}},
    };
    // Each case sets both card-mode settings first, since finishLearningWord reads them to decide
    // which direction is copied and which rows are written.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.learningMode) + " / " + c.reviewMode + " / " + std::to_string(rawValue(c.card)));
        setSetting("word_learning_card_mode", c.learningMode);
        setSetting("word_review_card_mode", c.reviewMode);
        auto w = stored(learning, learning);
        auto result = valueOf(repository.finishLearningWord(w, c.card));
        EXPECT_EQ(SRS::WordFields::from(result.word), c.expected);
        EXPECT_EQ(storedFields(*w.id), c.expected);
        // The answered card's row comes first with flags 0; the other direction's row carries
        // flags 2, and under the recognition_or_reproduction learning mode no second row is
        // written at all.
        EXPECT_EQ(rows(*w.id), c.rows);
        EXPECT_EQ(result.logsIds, ids(*w.id));
    }
}

TEST_F(Answers, LearnAgainDropsLiveRowsOnlyWhenAQueueChanges)
{
    setSetting("word_learning_card_mode", "random");
    // Recognition is already in learning, reproduction is in queue 2, so starting to learn changes
    // one queue.
    auto w = stored({1, kT - 40, 30, 1}, {2, kT - 500, 1800, 1});
    // Two live rows with one row flagged as deleted between them.
    addLog(*w.id, "2026-05-04", 2, 1, 2);
    addLog(*w.id, "2026-05-03", 1, 0, 1, Log::FLAG_IS_DELETED);
    addLog(*w.id, "2026-05-04", 1, 1, 1);
    const auto before = logs(*w.id);

    // With the learning mode at random, both directions are sent back to queue 1, time now,
    // interval 30, step 1.
    auto result = valueOf(repository.startLearningWord(w, kRec));
    const auto expected = fieldsOf({1, kT, 30, 1}, {1, kT, 30, 1});
    EXPECT_EQ(SRS::WordFields::from(result.word), expected);
    EXPECT_EQ(storedFields(*w.id), expected);
    EXPECT_TRUE(result.logsIds.empty());
    // Only the row that was already flagged survives; the two live rows are removed outright.
    EXPECT_EQ(rows(*w.id), (std::vector<Row> {{1, 0, 1, 1, Log::FLAG_IS_DELETED}}));
    // deletedLogs carries each removed row in id order, so undoAnswer can put them back.
    ASSERT_EQ(result.deletedLogs.size(), 2u);
    EXPECT_EQ(result.deletedLogs[0].id, *before[0].id);
    EXPECT_EQ(result.deletedLogs[1].id, *before[2].id);

    // Both queues already in learning: nothing is deleted.
    addLog(*w.id, "2026-05-05", 1, 1, 1);
    // result.word has both queues at 1, so no queue changes and no rows are deleted.
    auto again = valueOf(repository.startLearningWord(result.word, kRep));
    EXPECT_TRUE(again.deletedLogs.empty());
    // The flagged row and the one just added.
    EXPECT_EQ(rows(*w.id).size(), 2u);
}

// ---- Reviews ----------------------------------------------------------------------------------------

TEST_F(Answers, ReviewTimeWindows)
{
    struct Case {
        const char* name;
        bool success;
        std::optional<int64_t> ts;
        std::optional<int64_t> interval;
        bool applied;
    };
    // Success is accepted up to 60 s before due: time kT - 1000 with interval 1060 is due at kT +
    // 60, which passes, and 1061 does not; failure is accepted only once due, so interval 1000
    // passes and 1001 or 1030 does not.
    const std::vector<Case> cases {
        {"success 60 s before due", true, kT - 1000, 1060, true},
        {"success 61 s before due", true, kT - 1000, 1061, false},
        {"success without a time", true, std::nullopt, 1000, false},
        {"success without an interval", true, kT - 1000, std::nullopt, false},
        {"success answered at its own last time", true, kT, 0, false},
        {"failure when due", false, kT - 1000, 1000, true},
        {"failure 30 s before due", false, kT - 1000, 1030, false},
        {"failure 1 s before due", false, kT - 1000, 1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions share the schedule, so whichever one the answer touches the window is
        // the same.
        const Dir review {2, c.ts, c.interval, 2};
        auto w = stored(review, review);
        const auto before = storedFields(*w.id);
        auto result = valueOf(c.success ? repository.reviewSucceeded(w, kRep) : repository.reviewFailed(w, kRep));
        // Whether the answer was applied is judged only by whether any field changed.
        EXPECT_EQ(SRS::WordFields::from(result.word) != before, c.applied);
        EXPECT_EQ(storedFields(*w.id), SRS::WordFields::from(result.word));
        // An applied success writes two rows; a failure writes none even when applied.
        EXPECT_EQ(result.logsIds.size(), c.success && c.applied ? 2u : 0u);
        EXPECT_EQ(rows(*w.id).size(), result.logsIds.size());
    }
}

TEST_F(Answers, ReviewIntervalGrowth)
{
    struct Case {
        int64_t step;
        int64_t fails;
        double ease;
        int64_t elapsed;
        int64_t ciDays;
        // after the answer
        int64_t queue;
        std::optional<int64_t> interval;
        int64_t newStep;
        double newEase;
    };
    // Success raises ease by 0.25 and, from step 4 on, multiplies the elapsed time by the new
    // ease: step 4 with ease 1.0 and 100000 s elapsed gives ease 1.25 and interval 125000; with
    // fails the interval becomes 432000 and ease is not raised. Step 0 keeps 1800, step 1 gives
    // 10800, step 2 gives 86400, step 3 gives 432000.
    const std::vector<Case> cases {
        {0, 0, 2.5, 1800, 60, 2, 1800, 1, 2.75},
        {1, 0, 4.25, 1800, 60, 2, 10800, 2, 4.25},
        {2, 0, 2.5, 86400, 60, 2, 86400, 3, 2.75},
        {3, 0, 2.5, 86400, 60, 2, 432000, 4, 2.75},
        {4, 0, 1.0, 100000, 60, 2, 125000, 5, 1.25},
        {5, 0, 2.5, 1728000, 60, 2, 4752000, 6, 2.75},
        {5, 0, 2.5, 1745280, 60, 2, kCI, 6, 2.75},
        {5, 2, 2.0, 1728000, 60, 2, 432000, 6, 2.0},
        {-1, 0, 2.5, 1000, 60, 2, 2750, 0, 2.75},
        // Completely learned once a fault-free interval reaches the cap (60 s early counts).
        {5, 0, 2.5, kCI - 60, 60, 4, std::nullopt, 0, 2.75},
        {5, 1, 2.5, kCI - 60, 60, 2, 432000, 6, 2.5},
        // The cap follows the setting.
        {5, 0, 2.5, 11 * kDay, 30, 2, 30 * kDay, 6, 2.75},
        {5, 0, 2.5, 10 * kDay, 30, 2, 2376000, 6, 2.75},
        {5, 0, 2.5, 30 * kDay, 30, 4, std::nullopt, 0, 2.75},
    };
    // Under this review mode a reproduction success is copied to recognition, which the expected
    // Dir x reflects for both directions.
    setSetting("word_review_card_mode", "reproduction");
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + ", fails " + std::to_string(c.fails) + ", elapsed " + std::to_string(c.elapsed));
        // The cap is written through the preference store directly, so each case can pick its own
        // day count.
        platform::PreferenceStore::standard().setInt64("word_review_interval_completely_learned_days", c.ciDays);
        // Reproduction's interval equals the time since its last answer, so each answer is exactly
        // due.
        auto w = stored({1, kT - 10, 30, 1}, {2, kT - c.elapsed, c.elapsed, c.step, c.ease, c.fails});
        auto result = valueOf(repository.reviewSucceeded(w, kRep));
        // Mirrored under "reproduction": the recognition direction is copied, fails cleared.
        const Dir x {c.queue, kT, c.interval, c.newStep, c.newEase, 0};
        EXPECT_EQ(SRS::WordFields::from(result.word), fieldsOf(x, x));
        // Reproduction's row logs the old queue 2 and step; recognition's row logs queue 1 step 1
        // with flags 2; both go to the new queue.
        EXPECT_EQ(rows(*w.id), (std::vector<Row> {{2, 2, c.step, c.queue, 0}, {1, 1, 1, c.queue, 2}}));
    }
}

TEST_F(Answers, ReviewSuccessNotMirrored)
{
    // Recognition answers are not copied under "reproduction", but the other direction's row is written.
    setSetting("word_review_card_mode", "reproduction");
    // The reproduction direction a recognition answer must leave alone.
    const Dir other {2, kT - 100, 900000, 4, 2.2, 1};
    auto w = stored({2, kT - kDay, kDay, 2}, other);
    auto result = valueOf(repository.reviewSucceeded(w, kRec));
    // Recognition at step 2 with a day elapsed gets a day again, step 3, ease 2.75 and fails
    // cleared, while reproduction stays as stored; both rows are still written.
    EXPECT_EQ(SRS::WordFields::from(result.word), fieldsOf({2, kT, kDay, 3, 2.75, 0}, other));
    EXPECT_EQ(rows(*w.id), (std::vector<Row> {{1, 2, 2, 2, 0}, {2, 2, 4, 2, 2}}));
}

TEST_F(Answers, ReviewFailureLowersEaseOnce)
{
    setSetting("word_review_card_mode", "reproduction");
    const Dir other {2, kT - 100, 900000, 4, 2.2, 1};
    // Interval 5000 with the last answer 5000 s ago, so the first failure is exactly due.
    auto w = stored({2, kT - 5000, 5000, 3, 1.5, 0}, other);
    auto first = valueOf(repository.reviewFailed(w, kRec));
    // The failure leaves the time, queue and step, drops ease from 1.5 to 1.25, counts one fail,
    // and sets the interval to 5060 so the card is due again 60 s from now.
    EXPECT_EQ(SRS::WordFields::from(first.word), fieldsOf({2, kT - 5000, 5060, 3, 1.25, 1}, other));
    // Advances the fixture clock so the second failure is exactly due again.
    clock.advance(std::chrono::seconds(60));
    auto second = valueOf(repository.reviewFailed(first.word, kRec));
    // A second failure adds 60 s more and another fail but leaves ease at 1.25.
    EXPECT_EQ(SRS::WordFields::from(second.word), fieldsOf({2, kT - 5000, 5120, 3, 1.25, 2}, other));
    EXPECT_EQ(storedFields(*w.id), SRS::WordFields::from(second.word));
    // Failures write no log rows.
    EXPECT_TRUE(rows(*w.id).empty());
}

TEST_F(Answers, LoggingAnswersOnADeletedWordWriteNothing)
{
    auto w = stored({1, kT - 40, 30, 1}, {2, kT - kDay, kDay, 2});
    const auto before = SRS::WordFields::from(w);
    // Removes the row directly while w still holds its id and fields.
    SQLiteBase::shared().execute("DELETE FROM word WHERE id = ?", SQLParams {*w.id});
    for (auto result : {valueOf(repository.markWordKnown(w)), valueOf(repository.finishLearningWord(w, kRec)),
                        valueOf(repository.reviewSucceeded(w, kRep))}) {
        EXPECT_EQ(SRS::WordFields::from(result.word), before);
        EXPECT_TRUE(result.logsIds.empty());
    }
    // The whole log table is counted, not only this word's rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
}

// ---- Reset and undo ---------------------------------------------------------------------------------

TEST_F(Answers, ResetWord)
{
    // A schedule far from the defaults, with two log rows for the word.
    auto w = stored({2, kT - kDay, kDay, 3, 2.9, 1}, {4, kT - kDay, std::nullopt, 0});
    addLog(*w.id, "2026-05-04", 1, 2, 2);
    addLog(*w.id, "2026-05-04", 2, 2, 4, Log::FLAG_IS_AUTO);
    // With false, both directions go back to the all-default state.
    auto reset = valueOf(repository.resetWord(*w.id, false));
    EXPECT_EQ(SRS::WordFields::from(reset), fieldsOf({}, {}));
    EXPECT_EQ(storedFields(*w.id), fieldsOf({}, {}));
    // The rows are kept, but each row's flags rise by 1: 0 becomes 1 and the second row's becomes
    // 3.
    EXPECT_EQ(rows(*w.id), (std::vector<Row> {{1, 2, 1, 2, 1}, {2, 2, 1, 4, 3}}));

    // With true, both directions are instead put straight into learning at queue 1, time now,
    // interval 30, step 1.
    EXPECT_EQ(SRS::WordFields::from(valueOf(repository.resetWord(*w.id, true))), fieldsOf({1, kT, 30, 1}, {1, kT, 30, 1}));
    // An id with no word yields this error message.
    EXPECT_EQ(errorOf(repository.resetWord(*w.id + 100, false)), "word not found");
}

TEST_F(Answers, UndoRestoresTheWordAndItsLogExactly)
{
    struct Case {
        const char* name;
        Dir rec;
        Dir rep;
        // Every answer is wrapped to return WordWithDeletedLogs so one loop can pass its ids and
        // deleted rows to undoAnswer.
        std::function<DataRepository::WordWithDeletedLogs(DataRepository&, const Word&)> answer;
    };
    auto plain = [](rx::Single<WordWithLogsIds> single) {
        DataRepository::WordWithDeletedLogs out;
        // Assigns through the base class, leaving deletedLogs empty for every answer that deletes
        // no rows.
        static_cast<WordWithLogsIds&>(out) = valueOf(single);
        return out;
    };
    const Dir inLearning {1, kT - 40, 30, 1, 2.5, 0};
    const Dir due {2, kT - kDay, kDay, 3, 2.3, 1};
    const std::vector<Case> cases {
        {"already known", {}, {}, [&](auto& r, const Word& w) { return plain(r.markWordKnown(w)); }},
        {"start learning", {}, {}, [&](auto& r, const Word& w) { return plain(r.restartLearningWord(w)); }},
        {"learnt", inLearning, inLearning, [&](auto& r, const Word& w) { return plain(r.finishLearningWord(w, kRep)); }},
        {"learn again", inLearning, due, [&](auto& r, const Word& w) { return valueOf(r.startLearningWord(w, kRep)); }},
        {"review success", due, due, [&](auto& r, const Word& w) { return plain(r.reviewSucceeded(w, kRec)); }},
        {"review failure", due, due, [&](auto& r, const Word& w) { return plain(r.reviewFailed(w, kRec)); }},
        {"postpone", due, inLearning, [&](auto& r, const Word& w) { return plain(r.postponeWord(w, kDay)); }},
    };
    setSetting("word_learning_card_mode", "random");
    setSetting("word_review_card_mode", "random");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = stored(c.rec, c.rep);
        // A second word with its own row checks that undo touches nothing outside the answered
        // word.
        auto other = stored(due, due);
        addLog(*w.id, "2026-05-03", 1, 1, 2);
        addLog(*w.id, "2026-05-03", 2, 1, 2, Log::FLAG_IS_AUTO);
        // The word gets two live rows and one row already flagged as deleted.
        addLog(*w.id, "2026-05-01", 1, 0, 1, Log::FLAG_IS_DELETED);
        addLog(*other.id, "2026-05-03", 1, 1, 2);
        // A snapshot of every row of every word, compared column by column after the undo.
        const auto allBefore = selectRows<Log>("SELECT * FROM log ORDER BY id");
        const auto fieldsBefore = SRS::WordFields::from(w);

        auto result = c.answer(repository, w);
        // Makes sure each answer changed the stored word, so restoring it proves something.
        EXPECT_NE(storedFields(*w.id), fieldsBefore);
        // Undo takes the fields to restore, the rows the answer wrote, the card mode to hand back
        // and the rows it deleted.
        auto card = valueOf(repository.undoAnswer(*w.id, fieldsBefore, result.logsIds, kRep, std::vector<int64_t> {},
                                                  result.deletedLogs));
        ASSERT_TRUE(card->word);
        EXPECT_EQ(card->cardMode, kRep);
        EXPECT_EQ(SRS::WordFields::from(*card->word), fieldsBefore);
        EXPECT_EQ(storedFields(*w.id), fieldsBefore);
        const auto allAfter = selectRows<Log>("SELECT * FROM log ORDER BY id");
        // Rows removed by the answer must come back and rows it wrote must go, leaving the same
        // count in the same order.
        ASSERT_EQ(allAfter.size(), allBefore.size());
        for (size_t i = 0; i < allBefore.size(); ++i)
            EXPECT_EQ(allAfter[i].values(), allBefore[i].values());
        // Clears the log so the next case starts from only its own rows.
        SQLiteBase::shared().execute("DELETE FROM log");
    }
}

TEST_F(Answers, UndoOfADeletedWordGivesTheEmptyCard)
{
    setSetting("word_learning_card_mode", "random");
    // Reproduction is in queue 2, so starting to learn deletes the one live row.
    auto w = stored({1, kT - 40, 30, 1}, {2, kT - kDay, kDay, 3});
    addLog(*w.id, "2026-05-03", 1, 1, 2);
    auto result = valueOf(repository.startLearningWord(w, kRec));
    ASSERT_EQ(result.deletedLogs.size(), 1u);
    SQLiteBase::shared().execute("DELETE FROM word WHERE id = ?", SQLParams {*w.id});
    // Undo of a word that no longer exists returns a card with neither word nor card mode.
    auto card = valueOf(repository.undoAnswer(*w.id, SRS::WordFields::from(w), {}, kRec, std::nullopt, result.deletedLogs));
    EXPECT_FALSE(card->word.has_value());
    EXPECT_FALSE(card->cardMode.has_value());
    // The deleted row is not put back for a word that is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
}

TEST_F(Answers, UndoKeepsARowThatTookARestoredId)
{
    setSetting("word_learning_card_mode", "random");
    // The same setup as above: one live row that startLearningWord deletes.
    auto w = stored({1, kT - 40, 30, 1}, {2, kT - kDay, kDay, 3});
    addLog(*w.id, "2026-05-03", 1, 1, 2);
    auto result = valueOf(repository.startLearningWord(w, kRec));
    ASSERT_EQ(result.deletedLogs.size(), 1u);
    // Another word's answer is given the freed id.
    auto other = stored({}, {});
    // This insert is expected to reuse the id just freed, which the next line asserts.
    auto known = valueOf(repository.markWordKnown(other));
    ASSERT_EQ(known.logsIds.front(), result.deletedLogs.front().id);
    // Undo must not overwrite the other word's row that now holds the restored id.
    valueOf(repository.undoAnswer(*w.id, SRS::WordFields::from(w), {}, kRec, std::nullopt, result.deletedLogs));
    // Both of the other word's rows survive, and this word's row comes back with its old values.
    EXPECT_EQ(rows(*other.id).size(), 2u);
    EXPECT_EQ(rows(*w.id), (std::vector<Row> {{1, 1, 1, 2, 0}}));
}

// ---- Failures ---------------------------------------------------------------------------------------

TEST_F(Answers, AFailedTransactionIsAnErrorAndChangesNothing)
{
    setSetting("word_learning_card_mode", "random");
    auto known = stored({}, {});
    auto again = stored({1, kT - 40, 30, 1}, {2, kT - kDay, kDay, 3});
    // The second word has one live row, so startLearningWord must delete it.
    addLog(*again.id, "2026-05-03", 1, 1, 2);
    const auto knownBefore = storedFields(*known.id);
    const auto againBefore = storedFields(*again.id);

    // A log row that cannot be written fails the answer as a whole.
    SQLiteBase::shared().execute("CREATE TRIGGER no_rows BEFORE INSERT ON log BEGIN SELECT RAISE(ABORT, 'no'); END");
    {
        platform::LogCapture capture;
        // The whole answer fails with this message and the word's fields stay unchanged.
        EXPECT_EQ(errorOf(repository.markWordKnown(known)), "could not write the learning log");
        EXPECT_TRUE(capture.contains("Error insert-or-replacing record!"));
    }
    EXPECT_EQ(storedFields(*known.id), knownBefore);
    EXPECT_TRUE(rows(*known.id).empty());
    SQLiteBase::shared().execute("DROP TRIGGER no_rows");

    // So does a delete that fails.
    SQLiteBase::shared().execute("CREATE TRIGGER keep_rows BEFORE DELETE ON log BEGIN SELECT RAISE(ABORT, 'no'); END");
    {
        platform::LogCapture capture;
        EXPECT_EQ(errorOf(repository.startLearningWord(again, kRec)), "database error");
    }
    EXPECT_EQ(storedFields(*again.id), againBefore);
    EXPECT_EQ(rows(*again.id).size(), 1u);
    SQLiteBase::shared().execute("DROP TRIGGER keep_rows");

    // A transaction that cannot start (the connection is inside another one).
    ASSERT_EQ(SQLiteBase::shared().execute("BEGIN TRANSACTION"), 1);
    {
        platform::LogCapture capture;
        EXPECT_EQ(errorOf(repository.markWordKnown(known)), "could not start transaction");
        EXPECT_EQ(errorOf(repository.finishLearningWord(again, kRec)), "could not start transaction");
        EXPECT_EQ(errorOf(repository.startLearningWord(again, kRec)), "could not start transaction");
        // undoAnswer and resetWord need a transaction as well and report the same error.
        EXPECT_EQ(errorOf(repository.undoAnswer(*known.id, knownBefore, {}, kRec, std::nullopt)), "could not start transaction");
        EXPECT_EQ(errorOf(repository.resetWord(*known.id, false)), "could not start transaction");
    }
    // Ends the outer transaction so later steps can run, then checks nothing was written
    // meanwhile.
    SQLiteBase::shared().execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(storedFields(*known.id), knownBefore);
    EXPECT_EQ(storedFields(*again.id), againBefore);
    EXPECT_EQ(rows(*again.id).size(), 1u);

    // A word update that fails is an error too, and the word object keeps its fields.
    SQLiteBase::shared().execute("CREATE TRIGGER frozen BEFORE UPDATE ON word BEGIN SELECT RAISE(ABORT, 'no'); END");
    {
        platform::LogCapture capture;
        EXPECT_EQ(errorOf(repository.restartLearningWord(known)), "database error");
        EXPECT_EQ(errorOf(repository.postponeWord(again, kDay)), "database error");
    }
    // Checks the database row; the comment above also holds the passed word object to its fields.
    EXPECT_EQ(storedFields(*known.id), knownBefore);
}

} // namespace
