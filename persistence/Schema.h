#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SQLiteBase;

// The current layout of the database file: the version the newest upgrade step produces, and the
// statements that create every table and index of a new file at that version. An older file is
// brought to exactly this layout by the upgrade steps.
namespace Schema {

inline constexpr int64_t kVersion = 116;

// The tables that every version of the file has; a file without them is not ours.
const std::vector<std::string>& coreTables();

// CREATE TABLE and CREATE INDEX statements of the current layout.
const std::vector<std::string>& statements();

// Runs `statements()` and sets user_version to kVersion; false when any statement failed.
bool create(SQLiteBase& db);

} // namespace Schema
