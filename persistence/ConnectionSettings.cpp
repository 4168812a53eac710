#include "persistence/ConnectionSettings.h"

#include "persistence/SQLiteBase.h"

#include <string>

void ConnectionSettings::apply(SQLiteBase& db)
{
    // This process is the file's only user: holding the lock saves a lock round trip and a cache
    // check on every statement. The file stays a plain rollback-journal database, so a copy of it is
    // always complete.
    db.query("PRAGMA locking_mode=EXCLUSIVE");
    // A negative size is in kibibytes.
    db.execute("PRAGMA cache_size = -" + std::to_string(kPageCacheKibibytes));
    // Some system libraries are built to zero every freed page, which turns a reset of all progress
    // (the whole log freed) into a rewrite of the file through the journal. Rows removed from pages in
    // use are still overwritten; only pages left wholly free are not.
    db.query("PRAGMA secure_delete = FAST");
}
