/*
 * Records the outcome of answering a word card and lets it be undone. Each answer method reads the
 * clock, asks AnswerRules for the word's new SRS fields and, for some answers, log rows, then
 * writes them through storeAnswer. storeAnswer commits a transaction of its own, except on a
 * thread inside withinRolledBackUnit, where the writes join that outer transaction, which is
 * always rolled back. Every write then tells keepPeriodStatsAcross its outcome and the earliest
 * day it touched. The results (new log ids, deleted rows) are what undoAnswer later takes back to
 * restore the earlier state.
 */
#include "persistence/repository/DataRepository.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "learning/rules/AnswerRules.h"
#include "persistence/Log.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Clock.h"
#include "platform/rx/Error.h"

namespace {

// Set on the thread that runs a rolled-back unit, for its length: the answers then write into it.
thread_local bool t_inRolledBackUnit = false;

// The transaction of one answer: its own, or the rolled-back unit it runs in (never committed).
TransactionOutcome storeAnswer(const std::function<void()>& body)
{
    if (!t_inRolledBackUnit) {
        return throwIfFailed(SQLiteBase::shared().transaction([&] {
            body();
            return TransactionBody::Commit;
        }));
    }
    // Inside a rolled-back unit the body writes straight into the outer transaction, so the
    // outcome reports RolledBackByBody, since that unit ends in a rollback.
    body();
    TransactionOutcome outcome;
    outcome.result = TransactionOutcome::Result::RolledBackByBody;
    return outcome;
}

bool rowExists(const Word& word)
{
    // A word without an id, or whose row is gone, counts as absent.
    return word.id && SQLTable::findByKey<Word>(*word.id).has_value();
}

// Inserts the answer's log rows in order and returns their ids. A row that cannot be written (the
// row object logs it) fails the whole answer, so no id is ever delivered for a missing row.
std::vector<int64_t> insertLogRows(const std::vector<AnswerRules::LogRow>& rows, int64_t wordId, int64_t now,
                                   const std::string& localDate)
{
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    // Rows are inserted in the order the rules gave, so the returned ids follow that order.
    for (const auto& row : rows) {
        Log log(now, localDate, wordId, rawValue(row.mode), row.queue, row.step, row.nqueue, row.flags);
        const auto id = log.insertOrReplace();
        // The throw leaves the body before saveWithLogs sets stored, so the word never takes
        // fields whose log is incomplete.
        if (id == 0)
            throw rx::Error("could not write the learning log");
        ids.push_back(id);
    }
    return ids;
}

// Stores the fields and the rows in one transaction when the word's row still exists; the word object
// takes the fields only once they are committed.
WordWithLogsIds saveWithLogs(const DataRepository& repository, Word word, const SRS::WordFields& fields,
                             const std::vector<AnswerRules::LogRow>& rows, int64_t now, const std::string& localDate)
{
    std::vector<int64_t> ids;
    bool stored = false;
    const auto outcome = storeAnswer([&] {
        // Both are reset at the start of the body, so each run of it starts with no ids and stored
        // false.
        ids.clear();
        stored = false;
        // A word deleted meanwhile gets no fields and no rows; the returned word keeps its old
        // fields and an empty id list.
        if (!rowExists(word))
            return;
        DataRepository::updateWordSrs(fields, word.id);
        ids = insertLogRows(rows, *word.id, now, localDate);
        stored = true;
    });
    // Called whatever the outcome, with the answer's day, because that is the day on which the new
    // log rows fall.
    repository.keepPeriodStatsAcross(outcome, localDate);
    // stored is true only when the body passed the existence check and every row was written.
    if (stored)
        fields.apply(word);
    return {std::move(word), std::move(ids)};
}

// Answers that write the fields alone: one statement, no log row, no existence check. A transaction
// of its own tells the kept statistics that the log stayed as it was.
WordWithLogsIds saveFields(const DataRepository& repository, Word word, const SRS::WordFields& fields)
{
    const auto outcome = storeAnswer([&] { DataRepository::updateWordSrs(fields, word.id); });
    // No day is passed, since this path writes no log row.
    repository.keepPeriodStatsAcross(outcome, std::nullopt);
    fields.apply(word);
    return {std::move(word), {}};
}

DataRepository::DeletedLog deletedLog(const Log& log)
{
    // A row without an id is carried as id 0.
    return {log.id.value_or(0), log.timestamp, log.localDate, log.wordId, log.mode, log.queue, log.step, log.nqueue, log.flags};
}

// The first day of the rows, none without rows.
std::optional<std::string> earliestDay(const std::vector<DataRepository::DeletedLog>& rows)
{
    std::optional<std::string> day;
    // Plain string comparison picks the smallest day; with no rows the result stays empty.
    for (const auto& row : rows)
        if (!day || row.localDate < *day)
            day = row.localDate;
    return day;
}

// Puts a row back under its old id; should that id have been given to another row meanwhile, the row
// comes back under a new one rather than replacing the other.
void restoreLog(const DataRepository::DeletedLog& row)
{
    Log log(row.timestamp, row.localDate, row.wordId, row.mode, row.queue, row.step, row.nqueue, row.flags);
    log.id = row.id;
    // insertOrIgnore returning nonzero means the old id was free and the row is back. For example,
    // restoring id 42 while 42 now holds another row falls through and gives the restored row a
    // fresh id.
    if (log.insertOrIgnore() != 0)
        return;
    log.id.reset();
    if (log.insert() == 0)
        throw rx::Error("could not restore the learning log");
}

} // namespace

rx::Single<WordWithLogsIds> DataRepository::markWordKnown(Word word) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word] {
        // The same now feeds the rules and formatDay, so the fields and the log rows agree on the
        // moment.
        const auto now = platform::currentClock().unixSeconds();
        const auto before = SRS::WordFields::from(word);
        const auto after = AnswerRules::markWordKnown(now, before);
        // bothLogRows derives rows from both the before and after fields of the word.
        return saveWithLogs(*this, word, after, AnswerRules::bothLogRows(before, after), now, formatDay(now));
    });
}

rx::Single<WordWithLogsIds> DataRepository::restartLearningWord(Word word) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word] {
        const auto now = platform::currentClock().unixSeconds();
        // Only fields change, so undo gets an empty id list for this answer.
        return saveFields(*this, word, AnswerRules::restartLearningWord(now, SRS::WordFields::from(word)));
    });
}

rx::Single<WordWithLogsIds> DataRepository::postponeWord(Word word, int64_t seconds) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word, seconds] {
        const auto now = platform::currentClock().unixSeconds();
        return saveFields(*this, word, AnswerRules::postponeWord(now, seconds, SRS::WordFields::from(word)));
    });
}

rx::Single<WordWithLogsIds> DataRepository::finishLearningWord(Word word, WordCardMode cardMode) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word, cardMode] {
        // Both modes are read once, so the rules and the log rows see the same settings.
        const auto learningMode = learningCardMode();
        const auto reviewMode = reviewCardMode();
        const auto now = platform::currentClock().unixSeconds();
        const auto before = SRS::WordFields::from(word);
        const auto after = AnswerRules::finishLearningWord(now, cardMode, learningMode, reviewMode, before);
        return saveWithLogs(*this, word, after, AnswerRules::answerLogRows(cardMode, learningMode, before, after), now, formatDay(now));
    });
}

rx::Single<DataRepository::WordWithDeletedLogs> DataRepository::startLearningWord(Word word, WordCardMode cardMode) const
{
    return rx::Single<WordWithDeletedLogs>::fromCallable([this, word, cardMode] {
        const auto learningMode = learningCardMode();
        const auto now = platform::currentClock().unixSeconds();
        const auto before = SRS::WordFields::from(word);
        const auto after = AnswerRules::startLearningWord(now, cardMode, learningMode, before);
        std::vector<DeletedLog> deleted;
        const auto committed = storeAnswer([&] {
            deleted.clear();
            DataRepository::updateWordSrs(after, word.id);
            // The fields are written even for a word without an id; log rows are removed only when
            // the rules say the queues changed.
            if (!word.id || !AnswerRules::startLearningChangesQueues(before, after))
                return;
            // The rows go, but travel with the result so that undo can bring them back: the delete must
            // remove exactly the rows that were read.
            const SQLParams params {*word.id, Log::FLAG_IS_DELETED};
            // The rows are read by id in the same transaction and with the same parameters as the
            // delete, so the returned rows match what is removed.
            for (const auto& log : selectRows<Log>("SELECT * FROM log WHERE word_id = ? AND (flags & ?) = 0 ORDER BY id", params))
                deleted.push_back(deletedLog(log));
            const auto outcome
                = SQLiteBase::shared().executeWithChanges("DELETE FROM LOG WHERE WORD_ID = ? AND (FLAGS & ?) = 0", params);
            // A change count that differs from the rows read aborts the body with a throw, so no
            // mismatched list of deleted rows is ever returned.
            if (!outcome.ok || outcome.changes != static_cast<int64_t>(deleted.size()))
                throw rx::Error("database error");
        });
        // This is the earliest day among the removed rows, or none when nothing was removed.
        keepPeriodStatsAcross(committed, earliestDay(deleted));
        WordWithDeletedLogs result;
        result.word = word;
        after.apply(result.word);
        result.deletedLogs = std::move(deleted);
        return result;
    });
}

rx::Single<WordWithLogsIds> DataRepository::reviewSucceeded(Word word, WordCardMode cardMode) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word, cardMode] {
        const auto reviewMode = reviewCardMode();
        // The completely-learned interval comes from the settings, with the rules' default when it
        // is unset.
        const auto days = m_settings.getInt64(PreferenceKeys::wordReviewIntervalCompletelyLearnedDays, AnswerRules::kDefaultCompletelyLearnedDays);
        const auto now = platform::currentClock().unixSeconds();
        const auto before = SRS::WordFields::from(word);
        const auto after = AnswerRules::reviewSucceeded(now, cardMode, reviewMode, days, before);
        // When the rules return nothing, nothing is written and the statistics are not told; the
        // word comes back unchanged.
        if (!after)
            return WordWithLogsIds {word, {}};
        return saveWithLogs(*this, word, *after, AnswerRules::answerLogRows(cardMode, reviewMode, before, *after), now, formatDay(now));
    });
}

rx::Single<WordWithLogsIds> DataRepository::reviewFailed(Word word, WordCardMode cardMode) const
{
    return rx::Single<WordWithLogsIds>::fromCallable([this, word, cardMode] {
        const auto reviewMode = reviewCardMode();
        const auto now = platform::currentClock().unixSeconds();
        const auto after = AnswerRules::reviewFailed(now, cardMode, reviewMode, SRS::WordFields::from(word));
        if (!after)
            return WordWithLogsIds {word, {}};
        return saveFields(*this, word, *after);
    });
}

rx::Single<Word> DataRepository::resetWord(int64_t wordId, bool restart) const
{
    return rx::Single<Word>::fromCallable([this, wordId, restart] {
        auto word = SQLTable::findByKey<Word>(wordId);
        if (!word)
            throw rx::Error("word not found");
        // updateWordsAndLogFlags takes a list; with one word passed in, its first result is that
        // word.
        return updateWordsAndLogFlags({std::move(*word)}, restart).front();
    });
}

rx::Single<WordCardDataPtr> DataRepository::undoAnswer(int64_t wordId, SRS::WordFields fields, std::vector<int64_t> logsIds,
                                                       std::optional<WordCardMode> cardMode,
                                                       std::optional<std::vector<int64_t>> variantIds,
                                                       std::vector<DeletedLog> deletedLogs) const
{
    return rx::Single<WordCardDataPtr>::fromCallable([this, wordId, fields, logsIds, cardMode, variantIds, deletedLogs] {
        std::optional<Word> word;
        std::optional<std::string> earliest;
        // Undo always runs in a committed transaction of its own and does not use storeAnswer.
        const auto outcome = throwIfFailed(SQLiteBase::shared().transaction([&] {
            earliest = earliestDay(deletedLogs);
            DataRepository::updateWordSrs(fields, wordId);
            if (!logsIds.empty()) {
                const auto ids = joinIds(logsIds, 0);
                // The earliest day among the answer's own rows competes with the deleted rows'
                // day, so the statistics hear of the earliest day either touched.
                const auto rows = SQLiteBase::shared().query("SELECT MIN(local_date) AS day FROM log WHERE id IN (" + ids + ")");
                if (const auto* day = rows.empty() ? nullptr : rowText(rows.front(), "day"); day && (!earliest || *day < *earliest))
                    earliest = *day;
                // The answer's new rows are deleted before the old ones are restored.
                executeOrThrow(SQLiteBase::shared(), "DELETE FROM LOG WHERE ID IN (" + ids + ")");
            }
            // The word is read after its fields are written; if it is gone, makeWordCardData
            // receives no word.
            word = SQLTable::findByKey<Word>(wordId);
            // The rows of a word deleted meanwhile stay gone.
            if (word) {
                for (const auto& row : deletedLogs)
                    restoreLog(row);
            }
            return TransactionBody::Commit;
        }));
        keepPeriodStatsAcross(outcome, earliest);
        return makeWordCardData(word, cardMode, variantIds);
    });
}

bool DataRepository::withinRolledBackUnit(const std::function<void()>& body) const
{
    const auto outcome = SQLiteBase::shared().transaction([&] {
        // Set inside the transaction so that every storeAnswer in the body joins it. It is cleared
        // on both the normal and the exception path, so a later answer on this thread again gets
        // its own transaction.
        t_inRolledBackUnit = true;
        try {
            body();
        } catch (...) {
            t_inRolledBackUnit = false;
            throw;
        }
        t_inRolledBackUnit = false;
        // Rolling back undoes every write the body made, including the answers it ran.
        return TransactionBody::RollBack;
    });
    return !outcome.failed();
}

// With now 1000, a b of 1100 yields 1040, while a b of 1030 yields 1030 because 970 is not after
// now; the smallest of these over both columns is returned.
std::optional<int64_t> DataRepository::nextScheduleChange(int64_t now) const
{
    // Each time b counts twice: b itself (due, postponed) and b - 60 (due within the review margin).
    auto rows = SQLiteBase::shared().query("SELECT MIN(CASE WHEN b - 60 > ?1 THEN b - 60 ELSE b END) AS next FROM"
                                           " (SELECT t_rec + i_rec AS b FROM word UNION ALL SELECT t_rep + i_rep FROM word) WHERE b > ?1",
                                           SQLParams {now});
    // No matching b leaves MIN as NULL, and that becomes no value here, the same as when there is
    // no row at all.
    return rows.empty() ? std::nullopt : rowInt(rows.front(), "next");
}

std::optional<DatabaseContentVersion> DataRepository::contentVersion() const { return SQLiteBase::shared().contentVersion(); }
