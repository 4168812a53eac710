/*
 * Checks the repository calls that reset word progress and that merge one learning direction into
 * the other, on a database with one selected category "a". Each test inserts words with chosen
 * queue values, schedules and logs through the fixture, runs one repository call, then reads the
 * stored rows back with word() and count(). Results are compared column by column and by log
 * flags, and the merges are run twice to show that a repeat adds no rows.
 */
#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"

namespace {

class Resets : public RepositoryTest {
protected:
    // Every word in these tests is linked to this one category.
    Resets() { addCategory("a", "А"); }
};

} // namespace

TEST_F(Resets, ResetWordsBackToNew)
{
    auto a = addWord("a", {"a"}, "п", 2, 4);
    auto b = addWord("b", {"a"}, "п", 1, 2);
    auto other = addWord("c", {"a"}, "п", 2, 2);
    setSchedule(*a.id, 1, 2, 3, 4);
    addLog(*a.id, "2026-05-01", 1, 1, 2);
    addLog(*other.id, "2026-05-01", 1, 1, 2);
    // Both an absent list and an empty list yield an empty result.
    EXPECT_TRUE(valueOf(repository.resetWords(std::nullopt)).empty());
    EXPECT_TRUE(valueOf(repository.resetWords(std::vector<Word> {})).empty());
    // Words are re-read so the reset receives the schedule written by setSchedule, not the stale
    // copies addWord returned.
    auto reset = valueOf(repository.resetWords(std::vector<Word> {*word(*a.id), *word(*b.id)}));
    ASSERT_EQ(reset.size(), 2u);
    EXPECT_EQ(reset[0].queueReproduction, 0);
    EXPECT_EQ(reset[0].tsLastRecognition, std::nullopt);
    auto stored = word(*a.id);
    EXPECT_EQ(stored->queueRecognition, 0);
    EXPECT_EQ(stored->queueReproduction, 0);
    EXPECT_EQ(stored->tsLastReproduction, std::nullopt);
    EXPECT_EQ(stored->intervalRecognition, std::nullopt);
    EXPECT_EQ(stored->stepRecognition, 0);
    // A reset word's ease factor is expected back at 2.5.
    EXPECT_DOUBLE_EQ(stored->efReproduction, 2.5);
    // Only a's log gains flag bit 1; c was not reset, so its log keeps flags 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log WHERE flags & 1 = 1"), 1);
    EXPECT_EQ(count("SELECT flags FROM log WHERE word_id = " + std::to_string(*other.id)), 0);
}

TEST_F(Resets, ResetStraightIntoLearning)
{
    auto a = addWord("a", {"a"}, "п", 2, 4);
    // With true the word goes straight into learning: queue 1, last time at the clock's kNow,
    // interval 30 and step 1, in the stored row and in the returned copies alike.
    auto words = repository.updateWordsAndLogFlags({*word(*a.id)}, true);
    auto stored = word(*a.id);
    EXPECT_EQ(stored->queueRecognition, 1);
    EXPECT_EQ(stored->tsLastReproduction, static_cast<int64_t>(kNow));
    EXPECT_EQ(stored->intervalRecognition, 30);
    EXPECT_EQ(stored->stepReproduction, 1);
    EXPECT_EQ(words[0].intervalReproduction, 30);
}

TEST_F(Resets, ResetAllProgress)
{
    auto a = addWord("a", {"a"}, "п", 2, 4);
    addLog(*a.id, "2026-05-01", 1, 1, 2);
    EXPECT_EQ(outcomeOf(repository.resetAllProgress()), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE q_rec != 0 OR q_rep != 0"), 0);
    // With every log deleted the streak reads as zero days both ways.
    EXPECT_EQ(repository.getStreakData(), (DataRepository::StreakData {0, 0}));
}

TEST_F(Resets, MergeLearningDirections)
{
    // a: recognition learning (1), reproduction new (0); b: recognition in review (2),
    // reproduction learning (1); c: both in review, which the merge leaves alone.
    auto a = addWord("a", {"a"}, "п", 1, 0);
    SQLiteBase::shared().execute("UPDATE word SET s_rec = 2, e_rec = 2.1 WHERE id = ?", SQLParams {*a.id});
    auto b = addWord("b", {"a"}, "п", 2, 1);
    SQLiteBase::shared().execute("UPDATE word SET s_rec = 5, s_rep = 1 WHERE id = ?", SQLParams {*b.id});
    auto c = addWord("c", {"a"}, "п", 2, 2);
    SQLiteBase::shared().execute("UPDATE word SET s_rec = 3, s_rep = 4 WHERE id = ?", SQLParams {*c.id});
    addLog(*a.id, "2026-05-01", 1, 1, 2);
    addLog(*a.id, "2026-05-01", 1, 1, 2, Log::FLAG_IS_DELETED);
    // Reproduction takes recognition's queue, step and ease where recognition is further on: a
    // ends with 1, 2 and 2.1, b with 2 and 5.
    EXPECT_EQ(outcomeOf(repository.mergeLearningDirections()), "");
    auto wa = word(*a.id);
    EXPECT_EQ(wa->queueReproduction, 1);
    EXPECT_EQ(wa->stepReproduction, 2);
    EXPECT_DOUBLE_EQ(wa->efReproduction, 2.1);
    auto wb = word(*b.id);
    EXPECT_EQ(wb->queueReproduction, 2);
    EXPECT_EQ(wb->stepReproduction, 5);
    auto wc = word(*c.id);
    EXPECT_EQ(wc->stepRecognition, 3);
    EXPECT_EQ(wc->stepReproduction, 4);
    // a's live log gets one copy with mode 2 and flags 2; the log flagged deleted is not copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log WHERE mode = 2 AND flags = 2"), 1);
    // A second merge copies neither the copies nor the rows that have one.
    EXPECT_EQ(outcomeOf(repository.mergeLearningDirections()), "");
    // Two original logs plus one copy: 3, unchanged by the repeat.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 3);
}

TEST_F(Resets, MergeReviewDirections)
{
    // a has recognition complete (4) and reproduction in review (2), so reproduction takes queue 4
    // and step 6; b is left at 1.
    auto a = addWord("a", {"a"}, "п", 4, 2);
    SQLiteBase::shared().execute("UPDATE word SET s_rec = 6, s_rep = 2 WHERE id = ?", SQLParams {*a.id});
    auto b = addWord("b", {"a"}, "п", 2, 1);
    addLog(*a.id, "2026-05-01", 1, 2, 4);
    addLog(*a.id, "2026-05-01", 2, 2, 2);
    EXPECT_EQ(outcomeOf(repository.mergeReviewDirections()), "");
    auto wa = word(*a.id);
    EXPECT_EQ(wa->queueReproduction, 4);
    EXPECT_EQ(wa->stepReproduction, 6);
    EXPECT_EQ(word(*b.id)->queueReproduction, 1);
    // Each of a's two logs gains one copy with flags 2, and the second merge adds none, leaving 4
    // rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log WHERE flags = 2"), 2);
    EXPECT_EQ(outcomeOf(repository.mergeReviewDirections()), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 4);
}
