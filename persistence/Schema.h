#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SQLiteBase;

// The current layout of the database file: the version the newest upgrade step produces, and the
// statements that create every table and index of a new file at that version. An older file is
// brought to exactly this layout by the upgrade steps.
namespace Schema {

inline constexpr int64_t kVersion = 115;
// An earlier build stamped files with this version for an index that is now one of our own
// indexes below; such a file has the layout of kVersion and is stamped back to it on open.
inline constexpr int64_t kEarlierIndexVersion = 116;

// The tables that every version of the file has; a file without them is not ours.
const std::vector<std::string>& coreTables();

// CREATE TABLE and CREATE INDEX statements of the current layout.
const std::vector<std::string>& statements();

// Indexes of our own for speed, outside the versioned layout: "CREATE INDEX IF NOT EXISTS name ON
// table (...)" each. A file of the current version may or may not have them; nothing else.
const std::vector<std::string>& ownIndexStatements();

// The part of `ownIndexStatements()` that keeps figures for statistics: the reviewed words (three
// tables) and the memorised words (two tables), their indexes and the triggers on the log and on
// them that keep them in step with the log.
const std::vector<std::string>& reviewFigureStatements();

// Makes the review figures from the log when any of them is missing (all anew, in one transaction);
// a file whose log lacks the transition columns gets none. False when a statement failed.
bool createReviewFigures(SQLiteBase& db);

// Removes the review figures and their triggers; false when a statement failed.
bool dropReviewFigures(SQLiteBase& db);

// The part of `ownIndexStatements()` that finds words by trigrams of their lower-cased texts: a
// contentless full-text table (SQLite adds its shadow tables word_search_data, word_search_idx and
// word_search_config) and the word table's triggers that keep it.
const std::vector<std::string>& wordSearchStatements();

// Makes the trigram table from the words when it or a trigger is missing (all anew, in one
// transaction); a file whose word table lacks the columns gets none. False when a statement failed.
bool createWordSearch(SQLiteBase& db);

// Creates the missing ones of `ownIndexStatements()`, skipping an index whose table the file does
// not have; false when a statement failed.
bool createOwnIndexes(SQLiteBase& db);

// Runs `statements()` and `ownIndexStatements()` and sets user_version to kVersion; false when any
// statement failed.
bool create(SQLiteBase& db);

} // namespace Schema
