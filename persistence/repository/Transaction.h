#pragma once

#include "persistence/SQLValue.h"

#include <optional>
#include <string>

class SQLiteBase;
struct TransactionOutcome;

// For a transaction run inside a stream: raises its failure as an rx::Error, so that it reaches the
// stream's subscriber, and otherwise hands the outcome back.
//   BEGIN failed                       -> "could not start transaction"
//   the body threw (rolled back)       -> the body's error, thrown again
//   COMMIT failed (and rolled back)    -> "could not commit transaction"
//   SQLite ended it by itself          -> "transaction rolled back by the database" (the body is
//                                         stopped at its next statement, see SQLiteBase)
// A commit and a rollback the body asked for are no failure.
TransactionOutcome throwIfFailed(TransactionOutcome outcome);

// Runs one statement of a transaction body; a statement that fails throws rx::Error("database
// error") so that the unit is rolled back instead of committed half done.
void executeOrThrow(SQLiteBase& db, const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
