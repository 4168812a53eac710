#pragma once

#include <cstdint>

class SQLiteBase;

// Every setting of the application's database connection, in one place: the application applies
// them when it opens its database, and the benchmarks apply the same ones, so that what they measure
// is what the learner runs.
struct ConnectionSettings {
    // The page cache: the next card and the statistics read the same index pages again and again;
    // with SQLite's default of about 2 MB a learner's database of some tens of megabytes keeps
    // re-reading them from the file. 64 MB holds the hot pages of a two-year database of 200,000
    // words, whose next card reads the rows of the due words, of a category's new words and of the
    // choices' categories (with 32 MB each draw pushed the others' pages out); it is filled only on
    // demand.
    static constexpr int64_t kPageCacheKibibytes = 64 * 1024;

    // Applies every setting to the open connection `db`.
    static void apply(SQLiteBase& db);
};
