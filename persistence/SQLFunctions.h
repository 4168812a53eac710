#pragma once

struct sqlite3;

// Registers the system's own Unicode-aware SQL functions on a connection:
//   regexp(pattern, text)   -> 1/0, ICU regular-expression syntax; also serves "text REGEXP pattern"
//   lower(text[, locale])   -> lower case by the locale's rules (root locale without one)
//   upper(text[, locale])   -> upper case likewise
//   like(pattern, text[, escape]) -> case-insensitive (full case folding) LIKE with % and _
// NULL arguments give NULL, as SQLite's own functions do.
// like and regexp do bounded work (like: one pass over the text for a pattern without "_", else at
// most pattern length times text length up to a step limit, flat stack, SQLite's pattern-length
// limit; regexp: a step and backtrack-stack limit; a limit reached is an SQL error) and
// may be called only from the application's own statements, never from a file's schema.
void registerSQLFunctions(sqlite3* db);
