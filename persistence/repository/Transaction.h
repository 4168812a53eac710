#pragma once

#include "persistence/SQLValue.h"

#include <functional>
#include <optional>
#include <string>

class SQLiteBase;
struct TransactionOutcome;

// Runs `body` between BEGIN and COMMIT on `db`, holding the connection for the whole unit.
// Every failure reaches the caller as an rx::Error thrown from here:
//   BEGIN fails                        -> "could not start transaction"
//   the body throws                    -> rolled back, the body's error is thrown again
//   COMMIT fails (and is rolled back)  -> "could not commit transaction"
//   SQLite ends it by itself           -> "transaction rolled back by the database" (the body is
//                                         stopped at its next statement, see SQLiteBase)
// Returns the committed outcome.
TransactionOutcome runTransaction(SQLiteBase& db, const std::function<void()>& body);

// Runs one statement of a transaction body; a statement that fails throws rx::Error("database
// error") so that the unit is rolled back instead of committed half done.
void executeOrThrow(SQLiteBase& db, const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
