#pragma once

#include <cstdint>
#include <optional>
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

// The part of `ownIndexStatements()` that holds each word's spelling and translations lower-cased,
// by text, column (0 the spelling, 1 rus, 2 eng, 3 tur) and word, and the word table's triggers that
// keep it: a search finds the words a query names exactly along it instead of lower-casing every word.
// Makes it from the words when it or a trigger is missing or differs (all anew, in one transaction);
// a file whose word table lacks the columns gets none. False when a statement failed.
bool createWordLower(SQLiteBase& db);

// Makes the category counts of new words and of words in learning when any of them is missing
// (all anew, in one transaction); false when a statement failed.
bool createWordCounts(SQLiteBase& db);

// Creates the missing plain indexes of `ownIndexStatements()`, skipping an index whose table the
// file does not have; false when a statement failed.
bool createPlainIndexes(SQLiteBase& db);

// Creates the missing ones of `ownIndexStatements()`: all of the above; false when a statement failed.
bool createOwnIndexes(SQLiteBase& db);

// Whether createOwnIndexes would make anything: an object of ours missing, partial or of another
// definition. Nothing when the schema cannot be read.
std::optional<bool> lacksOwnObjects(SQLiteBase& db);

// The groups of our own objects that keep figures in step with the tables they are made from.
enum class Kept {
    ReviewFigures, // reviewFigureStatements()
    WordSearch, // wordSearchStatements()
    WordCounts, // the category counts of createWordCounts
    WordLower, // the lower-cased texts of createWordLower
};

// Whether the group must be made: the file has the columns it is made from, and the group is
// missing, partial or of another definition. Nothing when the schema cannot be read.
std::optional<bool> mustMake(SQLiteBase& db, Kept group);

// Whether the group is in the file exactly as defined, so that its figures can be read; until then
// readers use statements that do without it. Read once per schema of the connection (any change of
// the file's schema reads it anew). Any thread.
bool isKept(SQLiteBase& db, Kept group);

// Puts the review figures that createReviewFigures made in the attached database `from` (on a copy
// of this file's log) in place of this file's, in one transaction; then makes anew, from this file's
// log, those of the words listed in the table `changedWords` (word_id), whose log rows may have
// changed since the copy. False when a statement failed; the file is then as it was.
bool installReviewFigures(SQLiteBase& db, const std::string& from, const std::string& changedWords);

// Runs `statements()` and `ownIndexStatements()` and sets user_version to kVersion; false when any
// statement failed.
bool create(SQLiteBase& db);

} // namespace Schema
