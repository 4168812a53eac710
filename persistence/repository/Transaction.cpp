/*
 * Turns a transaction outcome into either the outcome itself or a thrown rx::Error, and lets a
 * single statement of a transaction body fail the whole unit by throwing.
 */
#include "persistence/repository/Transaction.h"

#include "persistence/SQLiteBase.h"
#include "platform/rx/Error.h"

TransactionOutcome throwIfFailed(TransactionOutcome outcome)
{
    using Result = TransactionOutcome::Result;
    switch (outcome.result) {
    case Result::Committed:
        return outcome;
    case Result::BeginFailed:
        throw rx::Error("could not start transaction");
    case Result::RolledBackByBody:
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        return outcome;
    case Result::RolledBackByDatabase:
        throw rx::Error("transaction rolled back by the database");
    case Result::CommitFailed:
        // CommitFailed, and any result value not listed above, falls through to the commit error
        // below the switch.
        break;
    }
    throw rx::Error("could not commit transaction");
}

void executeOrThrow(SQLiteBase& db, const std::string& sql, const std::optional<SQLParams>& parameters)
{
    if (!db.executeWithChanges(sql, parameters).ok)
        throw rx::Error("database error");
}
