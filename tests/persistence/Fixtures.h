#pragma once

#include "persistence/SQLValue.h"

#include <filesystem>
#include <string>

class SQLiteBase;

// Hand-made databases in the layouts of earlier versions of the application, with a little data.
namespace fixtures {

// The bundle folder the build fills (seed database and upgrade scripts).
std::filesystem::path bundleFolder();

// Version 55: one translation column, a single status per word, categories with one name.
void createVersion55(SQLiteBase& db);
// Version 87: after the audio tables arrived, before the clean-up of non-integer statuses. Holds a
// word with the status 'x' and one with the part of speech 1.5, each with a link and a log row.
void createVersion87(SQLiteBase& db);
// Version 113: two-direction learning columns beside the old ones, and the old word indexes.
void createVersion113(SQLiteBase& db);

// A description of every table's columns and every index, lower-cased, for comparing layouts.
std::string describeSchema(SQLiteBase& db);
// The same for a new file made from the current schema.
std::string currentSchemaDescription();

// Bytes of a database file built by `build` in a temporary file.
std::string databaseBytes(void (*build)(SQLiteBase&));

} // namespace fixtures
