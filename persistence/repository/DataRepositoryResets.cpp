/*
 * Resets and merges spaced-repetition progress held in word rows and in the log table, each change
 * inside one transaction whose failure throwIfFailed turns into an error. updateWordsAndLogFlags
 * puts listed words back to new or to the first learning step, marks their log rows with flag bit
 * 1, and after the commit brings the Word objects into line through setState. resetAllProgress
 * clears every word and empties the log, dropping the review figures before the delete and
 * creating them again after it. The two merges copy one direction's log rows into the other,
 * flagged with bit 2, then make the recognition and reproduction columns of the affected words
 * equal.
 */
#include "persistence/repository/DataRepository.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Clock.h"

namespace {

// Both directions get the larger queue; time, interval, step, ease and fails come from rec when
// q_rec > q_rep, else from rep, ties included. SQLite evaluates every right-hand side on the old
// row, so setting t_rec does not change what t_rep reads. Example: q_rec 2, q_rep 1 gives both
// queue 2 with rec's values. The trailing space lets a WHERE clause be appended.
const char* kUnify
    = "UPDATE word SET q_rec = MAX(q_rec, q_rep), q_rep = MAX(q_rec, q_rep),"
      " t_rec = CASE WHEN q_rec > q_rep THEN t_rec ELSE t_rep END, t_rep = CASE WHEN q_rec > q_rep THEN t_rec ELSE t_rep END,"
      " i_rec = CASE WHEN q_rec > q_rep THEN i_rec ELSE i_rep END, i_rep = CASE WHEN q_rec > q_rep THEN i_rec ELSE i_rep END,"
      " s_rec = CASE WHEN q_rec > q_rep THEN s_rec ELSE s_rep END, s_rep = CASE WHEN q_rec > q_rep THEN s_rec ELSE s_rep END,"
      " e_rec = CASE WHEN q_rec > q_rep THEN e_rec ELSE e_rep END, e_rep = CASE WHEN q_rec > q_rep THEN e_rec ELSE e_rep END,"
      " f_rec = CASE WHEN q_rec > q_rep THEN f_rec ELSE f_rep END, f_rep = CASE WHEN q_rec > q_rep THEN f_rec ELSE f_rep END ";

// Copies the matching, not deleted rows to the other direction, flagged as automatic. A row whose
// copy exists already (same word, day, time, statuses and step in the other direction) is not
// copied again, and copies are never copied, so running a merge twice adds nothing.
std::string mirrorRows(const std::string& transition)
{
    // Mode 1 becomes 2 and 2 becomes 1; flag bit 1 marks rows of reset words, which are skipped.
    // The transition text is pasted between "WHERE 1 " and "AND mode", so it must start with "AND
    // " and end with a space.
    return "INSERT OR IGNORE INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags) "
           "SELECT timestamp, local_date, word_id, CASE WHEN mode = 1 THEN 2 ELSE 1 END AS mode, queue, step, nqueue, (flags | 2) AS flags "
           "FROM log WHERE 1 " + transition + "AND mode IN (1, 2) AND (flags & 1) = 0 AND (flags & 2) = 0 "
           "AND NOT EXISTS (SELECT 1 FROM log other WHERE other.word_id = log.word_id AND other.mode != log.mode"
           " AND other.timestamp = log.timestamp AND other.local_date = log.local_date AND other.queue = log.queue"
           " AND other.nqueue = log.nqueue AND other.step = log.step AND (other.flags & 1) = 0)";
}

// Mirrors the UPDATE in updateWordsAndLogFlags: starting gives queue 1, time now, interval 30 and
// step 1; otherwise queue 0, no time or interval, step 0.
void setState(Word& word, bool startLearning, int64_t now)
{
    word.queueRecognition = word.queueReproduction = startLearning ? 1 : 0;
    word.tsLastRecognition = word.tsLastReproduction = startLearning ? std::optional<int64_t>(now) : std::nullopt;
    word.intervalRecognition = word.intervalReproduction = startLearning ? std::optional<int64_t>(30) : std::nullopt;
    word.stepRecognition = word.stepReproduction = startLearning ? 1 : 0;
    word.efRecognition = word.efReproduction = Word::kNewEase;
    word.failsRecognition = word.failsReproduction = 0;
}

} // namespace

rx::Single<std::vector<Word>> DataRepository::resetWords(std::optional<std::vector<Word>> words) const
{
    // An absent or empty list yields an empty result without touching the database.
    if (!words || words->empty())
        return rx::Single<std::vector<Word>>::just({});
    return rx::Single<std::vector<Word>>::fromCallable([this, words] { return updateWordsAndLogFlags(*words, false); });
}

std::vector<Word> DataRepository::updateWordsAndLogFlags(std::vector<Word> words, bool startLearning) const
{
    if (words.empty())
        return words;
    const auto now = platform::currentClock().unixSeconds();
    const auto ids = joinWordIds(words);
    throwIfFailed(SQLiteBase::shared().transaction([&] {
        auto& db = SQLiteBase::shared();
        // Ease 2.5 and 0 fails for both directions, bound in that order to the four placeholders.
        SQLParams params {2.5, 2.5, int64_t(0), int64_t(0)};
        if (startLearning)
            executeOrThrow(db,
                           "UPDATE WORD SET Q_REC = 1, Q_REP = 1, T_REC = " + std::to_string(now) + ", T_REP = " + std::to_string(now)
                               + ", I_REC = 30, I_REP = 30, S_REC = 1, S_REP = 1, E_REC = ?, E_REP = ?, F_REC = ?, F_REP = ? WHERE ID IN ("
                               + ids + ");",
                           params);
        else
            executeOrThrow(db,
                           "UPDATE WORD SET Q_REC = 0, Q_REP = 0, T_REC = NULL, T_REP = NULL, I_REC = NULL, I_REP = NULL, S_REC = 0, S_REP = 0,"
                           " E_REC = ?, E_REP = ?, F_REC = ?, F_REP = ? WHERE ID IN (" + ids + ");",
                           params);
        // Flagging keeps the words' history while excluding it from mirrorRows.
        executeOrThrow(db, "UPDATE LOG SET FLAGS = (FLAGS | 1) WHERE WORD_ID IN (" + ids + ")");
        return TransactionBody::Commit;
    }));
    // Only reached after a commit: the objects now match the rows.
    for (auto& word : words)
        setState(word, startLearning, now);
    return words;
}

rx::Completable DataRepository::resetAllProgress() const
{
    return rx::Completable::fromAction([] {
        throwIfFailed(SQLiteBase::shared().transaction([] {
            auto& db = SQLiteBase::shared();
            executeOrThrow(db,
                           "UPDATE WORD SET Q_REC = 0, Q_REP = 0, T_REC = NULL, T_REP = NULL, I_REC = NULL, I_REP = NULL, S_REC = 0, S_REP = 0,"
                           " E_REC = ?, E_REP = ?, F_REC = ?, F_REP = ?;",
                           SQLParams {2.5, 2.5, int64_t(0), int64_t(0)});
            // The review figures go with the log and are made anew, empty: their triggers would otherwise
            // run once per log row.
            if (!Schema::dropReviewFigures(db))
                throw rx::Error("database error");
            executeOrThrow(db, "DELETE FROM LOG;");
            if (!Schema::createReviewFigures(db))
                throw rx::Error("database error");
            return TransactionBody::Commit;
        }));
    });
}

rx::Completable DataRepository::mergeLearningDirections() const
{
    return rx::Completable::fromAction([] {
        throwIfFailed(SQLiteBase::shared().transaction([] {
            auto& db = SQLiteBase::shared();
            // Learning merge: copies log rows of moves from queue 1 to 2, then unifies words with
            // either direction in queue 1.
            executeOrThrow(db, mirrorRows("AND queue = 1 AND nqueue = 2 "));
            executeOrThrow(db, std::string(kUnify) + "WHERE q_rec = ? OR q_rep = ?", SQLParams {int64_t(1), int64_t(1)});
            return TransactionBody::Commit;
        }));
    });
}

rx::Completable DataRepository::mergeReviewDirections() const
{
    return rx::Completable::fromAction([] {
        throwIfFailed(SQLiteBase::shared().transaction([] {
            auto& db = SQLiteBase::shared();
            // Review merge: copies moves from queue 2 to 2 or 4, then unifies words whose two
            // directions are both in queue 2 or 4.
            executeOrThrow(db, mirrorRows("AND queue = 2 AND nqueue IN (2, 4) "));
            executeOrThrow(db, std::string(kUnify) + "WHERE q_rec IN (?, ?) AND q_rep IN (?, ?)",
                           SQLParams {int64_t(2), int64_t(4), int64_t(2), int64_t(4)});
            return TransactionBody::Commit;
        }));
    });
}
