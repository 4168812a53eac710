#pragma once

struct sqlite3;

// Registers the system's own Unicode-aware SQL functions on a connection:
//   regexp(pattern, text)   -> 1/0, ICU regular-expression syntax; also serves "text REGEXP pattern"
//   lower(text[, locale])   -> lower case by the locale's rules (root locale without one)
//   upper(text[, locale])   -> upper case likewise
//   like(pattern, text[, escape]) -> case-insensitive (full case folding) LIKE with % and _
// NULL arguments give NULL, as SQLite's own functions do.
void registerSQLFunctions(sqlite3* db);
