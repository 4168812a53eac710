#include "persistence/OwnObjectsBuild.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The build file's name on the shared connection, and the temporary table of changed words there.
constexpr const char* kAttached = "own_build";
constexpr const char* kChanged = "own_build_changed";
// Log rows per step of the copy: a few milliseconds of the shared connection each, so that the
// learner's reads between them (the start list of a file met for the first time) hardly wait.
constexpr int64_t kCopyStep = 5000;
constexpr int kAttempts = 3;
// The log's columns, as the layout defines them.
constexpr const char* kLogColumns = "id, timestamp, local_date, word_id, mode, queue, step, nqueue, flags";

// Lets the connection's other users in between two steps that each hold it.
void letOthersIn()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The layout's statements on the log whose text starts with `prefix`.
std::vector<std::string> logStatements(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& statement : Schema::statements())
        if (statement.starts_with(prefix) && statement.find(" ON log ") != std::string::npos)
            found.push_back(statement);
    return found;
}

fs::path buildFileOf(const fs::path& database)
{
    return database.string() + "-build";
}

} // namespace

OwnObjectsBuild::OwnObjectsBuild(fs::path database)
    : m_database(std::move(database))
    , m_buildFile(buildFileOf(m_database))
{
    if (const auto version = SQLiteBase::shared().contentVersion())
        m_opening = version->opening;
}

OwnObjectsBuild::~OwnObjectsBuild()
{
    stopNoting();
    removeBuildFile();
}

bool OwnObjectsBuild::current() const
{
    if (m_cancelled)
        return false;
    const auto version = SQLiteBase::shared().contentVersion();
    return version && version->opening == m_opening;
}

void OwnObjectsBuild::cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_making && m_making->handle())
        sqlite3_interrupt(m_making->handle());
}

void OwnObjectsBuild::interrupt()
{
    cancel();
    // Any statement of the connection running now ends too: only the end of the program asks this.
    if (auto* handle = SQLiteBase::shared().handle())
        sqlite3_interrupt(handle);
}

bool OwnObjectsBuild::fail(const char* step)
{
    if (!m_cancelled)
        platform::log(std::string("The database's own objects could not be made (") + step + "); the next start tries again");
    return false;
}

void OwnObjectsBuild::removeBuildFile(const fs::path& database)
{
    std::error_code ignored;
    for (const char* suffix : { "", "-journal" })
        fs::remove(buildFileOf(database).string() + suffix, ignored);
}

void OwnObjectsBuild::removeBuildFile()
{
    removeBuildFile(m_database);
}

bool OwnObjectsBuild::alone(const std::function<void()>& body)
{
    // Readers that were stepping while the build wrote keep the files of the connection read, and
    // SQLite refuses to detach a file or drop a table then: the build waits for them (they end on
    // their own) rather than giving up.
    bool noted = false;
    return SQLiteBase::shared().runAlone(body, [&] {
        if (!noted && m_waitingForReaders)
            m_waitingForReaders();
        noted = true;
        return current();
    });
}

bool OwnObjectsBuild::attach(bool attached)
{
    if (m_attached == attached)
        return true;
    auto& db = SQLiteBase::shared();
    bool ok = false;
    if (attached)
        ok = db.executeWithChanges("ATTACH DATABASE ? AS " + std::string(kAttached), SQLParams { m_buildFile.string() }).ok;
    else
        alone([&] { ok = db.executeWithChanges(std::string("DETACH DATABASE ") + kAttached).ok; });
    if (ok)
        m_attached = attached;
    return ok;
}

void OwnObjectsBuild::stopNoting()
{
    auto& db = SQLiteBase::shared();
    const auto version = db.contentVersion();
    if (!version || version->opening != m_opening)
        return; // the temporary objects went with the connection they were made on
    auto drop = [&] {
        attach(false);
        for (const char* change : { "insert", "delete", "update" })
            db.executeWithChanges(std::string("DROP TRIGGER IF EXISTS temp.") + kChanged + "_" + change);
        db.executeWithChanges(std::string("DROP TABLE IF EXISTS temp.") + kChanged);
    };
    // A stopped build does not wait: what readers still hold goes with the connection.
    if (!alone(drop))
        drop();
}

bool OwnObjectsBuild::copyLog()
{
    auto& db = SQLiteBase::shared();
    if (!current())
        return false;
    m_overtaken = false;
    const auto must = Schema::mustMake(db, Schema::Kept::ReviewFigures);
    if (!must)
        return fail("the schema could not be read");
    m_figures = *must;
    if (!m_figures)
        return true;
    removeBuildFile();
    {
        SQLiteBase build;
        if (!build.open(m_buildFile.string()))
            return fail("the build file could not be made");
        bool ok = true;
        for (const auto& statement : Schema::statements())
            if (statement.starts_with("CREATE TABLE log "))
                ok = ok && build.executeWithChanges(statement).ok;
        build.close();
        if (!ok)
            return fail("the build file's log could not be made");
    }
    // From now on every change of a word's log rows is noted: its figures are made anew at the end.
    const std::string changed = std::string(kChanged);
    const std::string note = " BEGIN INSERT OR IGNORE INTO " + changed + " (word_id) VALUES (";
    bool ok = db.executeWithChanges("CREATE TEMP TABLE IF NOT EXISTS " + changed + " (word_id INTEGER PRIMARY KEY)").ok
        && db.executeWithChanges("DELETE FROM temp." + changed).ok
        && db.executeWithChanges("CREATE TEMP TRIGGER IF NOT EXISTS " + changed + "_insert AFTER INSERT ON main.log" + note + "NEW.word_id); END").ok
        && db.executeWithChanges("CREATE TEMP TRIGGER IF NOT EXISTS " + changed + "_delete AFTER DELETE ON main.log" + note + "OLD.word_id); END").ok
        && db.executeWithChanges("CREATE TEMP TRIGGER IF NOT EXISTS " + changed + "_update AFTER UPDATE ON main.log" + note
                                 + "OLD.word_id), (NEW.word_id); END").ok;
    if (!ok)
        return fail("the log's changes could not be noted");
    if (!attach(true))
        return fail("the build file could not be attached");
    // In steps by id, each a statement of its own, so that the learner's work goes on in between.
    int64_t last = -1;
    while (true) {
        if (!current())
            return false;
        const auto copied = db.executeWithChanges(std::string("INSERT INTO ") + kAttached + ".log (" + kLogColumns + ") SELECT " + kLogColumns
                                                      + " FROM main.log WHERE id > ? ORDER BY id LIMIT " + std::to_string(kCopyStep),
                                                  SQLParams { last });
        if (!copied.ok)
            return fail("the log could not be copied");
        if (copied.changes < kCopyStep)
            break;
        auto rows = db.checkedQuery(std::string("SELECT MAX(id) AS id FROM ") + kAttached + ".log");
        if (!rows.ok() || rows.rows.empty())
            return fail("the log could not be copied");
        last = rowInt(rows.rows.front(), "id").value_or(last);
        letOthersIn();
    }
    if (!attach(false))
        return fail("the build file could not be detached");
    return true;
}

bool OwnObjectsBuild::makeFigures()
{
    if (!m_figures)
        return current();
    SQLiteBase build;
    if (!current() || !build.open(m_buildFile.string()))
        return fail("the build file could not be opened");
    {
        std::lock_guard lock(m_mutex);
        m_making = &build;
    }
    // The indexes the figures are made by, then the figures as the database would make them.
    bool ok = !m_cancelled;
    for (const char* index : { "CREATE INDEX log_transition ", "CREATE INDEX log_word_transition " })
        for (const auto& statement : logStatements(index))
            ok = ok && build.executeWithChanges(statement).ok;
    ok = ok && Schema::createReviewFigures(build);
    {
        std::lock_guard lock(m_mutex);
        m_making = nullptr;
    }
    build.close();
    if (!ok)
        return fail("the review figures could not be made");
    return current();
}

bool OwnObjectsBuild::install()
{
    auto& db = SQLiteBase::shared();
    if (!current())
        return false;
    if (m_figures) {
        if (!attach(true))
            return fail("the build file could not be attached");
        bool installed = false;
        TransactionOutcome outcome;
        // The connection is held from the count of changed words to the commit.
        alone([&] { outcome = db.transaction([&] {
            if (!current())
                return TransactionBody::RollBack;
            auto changed = db.checkedQuery(std::string("SELECT COUNT(*) AS n FROM temp.") + kChanged);
            if (!changed.ok() || changed.rows.empty())
                return TransactionBody::RollBack;
            if (rowInt(changed.rows.front(), "n").value_or(0) > kMostChangedWords) {
                m_overtaken = true;
                return TransactionBody::RollBack;
            }
            installed = Schema::installReviewFigures(db, kAttached, std::string("temp.") + kChanged);
            return installed ? TransactionBody::Commit : TransactionBody::RollBack;
        }); });
        attach(false);
        if (m_overtaken || !current())
            return false;
        if (!installed || !outcome.committed())
            return fail("the review figures could not be put in place");
        stopNoting();
        removeBuildFile();
    }
    // Made in the database itself, each in a transaction that holds the connection (and may make a
    // group anew, dropping what there was of it: alone).
    for (auto* make : { &Schema::createWordCounts, &Schema::createWordSearch, &Schema::createWordLower, &Schema::createPlainIndexes }) {
        bool made = false;
        TransactionOutcome outcome;
        alone([&] { outcome = db.transaction([&] {
            made = current() && make(db);
            return made ? TransactionBody::Commit : TransactionBody::RollBack;
        }); });
        if (!current())
            return false;
        if (!made || !outcome.committed())
            return fail("an index could not be made");
        letOthersIn();
    }
    return true;
}

bool OwnObjectsBuild::run()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (copyLog() && makeFigures() && install())
            return true;
        if (!m_overtaken)
            return false;
    }
    return fail("the log changed too much while the figures were made");
}
