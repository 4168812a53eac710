#include "persistence/DatabaseManager.h"

#include "persistence/AbstractMigration.h"
#include "persistence/ConnectionSettings.h"
#include "persistence/OwnObjectsBuild.h"
#include "persistence/SQLiteBase.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/Schema.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Bundle.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<DatabaseEnvironment>& environmentStorage()
{
    static std::optional<DatabaseEnvironment> environment;
    return environment;
}

// The process's preference store, as the upgrade steps see it.
class StandardPreferences final : public PreferenceAccess {
public:
    std::optional<std::string> string(const std::string& key) const override { return platform::PreferenceStore::standard().getString(key); }
    void setString(const std::string& key, const std::string& value) override { platform::PreferenceStore::standard().setString(key, value); }
    void setBool(const std::string& key, bool value) override { platform::PreferenceStore::standard().setBool(key, value); }
    void remove(const std::string& key) override { platform::PreferenceStore::standard().remove(key); }
};

std::string systemError()
{
    return std::strerror(errno);
}

// Moves `from` to `to` only when nothing exists at `to`.
void moveWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        throw DatabaseError("Could not move " + from.string() + " to " + to.string() + ": " + systemError());
}

// Writes `bytes` to `path` through a flushed temporary file, so the file is whole or absent.
void writeDurably(const fs::path& path, const Blob& bytes)
{
    if (auto status = platform::files::writeBytes(path, bytes, 0600); !status)
        throw DatabaseError("Could not write " + status.error);
}

fs::path temporaryBeside(const fs::path& target, const char* purpose)
{
    return target.parent_path() / (target.filename().string() + "." + purpose + "-" + std::to_string(::getpid()) + ".tmp");
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

void removeJournals(const fs::path& database)
{
    for (const char* suffix : { "-wal", "-shm", "-journal" })
        removeQuietly(database.string() + suffix);
}

// Removes what a restore of `database` that a killed run was making left beside it: the incoming
// copy and the kept previous file (the restore either put its file in place or never did). This
// process's own are left alone: a restore in progress opens the file it put in place.
void removeRestoreLeftovers(const fs::path& database)
{
    const std::string own = "-" + std::to_string(::getpid()) + ".tmp";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(database.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        for (const char* purpose : { ".restore-", ".previous-" }) {
            const std::string prefix = database.filename().string() + purpose;
            if (name.starts_with(prefix) && name.ends_with(".tmp") && !name.ends_with(own)) {
                removeQuietly(entry.path());
                removeJournals(entry.path());
            }
        }
    }
}

// A refusal of a restore: `detail` for the log, `key` the interface text the learner reads.
DatabaseError refusal(const char* key, const std::string& detail)
{
    return DatabaseError(detail, DatabaseError::Kind::Failed, key);
}

// A failed query during placement or a restore check as the error to raise about `path`.
DatabaseError unreadable(const fs::path& path, const SQLiteBase::QueryResult& result)
{
    switch (result.failure) {
    case SQLiteBase::Failure::Damaged:
        return DatabaseError("The database file " + path.string() + " is damaged (" + result.message + "); it was left as it is", DatabaseError::Kind::Damaged);
    case SQLiteBase::Failure::Busy:
        return DatabaseError("The database file " + path.string() + " is in use by another instance of the application; it was left as it is", DatabaseError::Kind::InUse);
    case SQLiteBase::Failure::None:
    case SQLiteBase::Failure::Other:
        break;
    }
    return DatabaseError("The database file " + path.string() + " could not be read (" + result.message + "); it was left as it is");
}

// Raises unless SQLite's quick check finds the file sound. It reads every page of the file, so it
// runs only where a change to the whole file is due.
void refuseDamaged(SQLiteBase& db, const fs::path& path)
{
    auto check = db.checkedQuery("PRAGMA quick_check");
    if (!check.ok())
        throw unreadable(path, check);
    std::string findings;
    for (const auto& row : check.rows) {
        const std::string* finding = rowText(row, "quick_check");
        if (finding && *finding == "ok")
            continue;
        findings += (findings.empty() ? "" : "; ") + (finding ? *finding : std::string("no answer"));
    }
    if (check.rows.empty())
        findings = "no answer";
    if (!findings.empty()) {
        check.failure = SQLiteBase::Failure::Damaged;
        check.message = findings;
        throw unreadable(path, check);
    }
}

std::string textOf(const Row& row, const std::string& column)
{
    const std::string* text = rowText(row, column);
    return text ? *text : std::string();
}

// Takes the file's exclusive lock now; in exclusive locking mode the connection then keeps it until
// it closes, so a second instance finds the file in use at once instead of after its first write.
// Only "busy" matters here: a file that cannot be written (opened read-only) keeps what it has.
void claimLock(SQLiteBase& db, const fs::path& path)
{
    auto begin = db.checkedQuery("BEGIN EXCLUSIVE");
    if (begin.failure == SQLiteBase::Failure::Busy) {
        db.close();
        throw unreadable(path, begin);
    }
    if (begin.ok() && !db.checkedQuery("COMMIT").ok())
        db.checkedQuery("ROLLBACK");
}

// Whether this process may write `path` as its permissions, its mount and its own rights stand
// (EROFS for a read-only mount; the effective rights, as the writes themselves would meet them).
bool mayWrite(const fs::path& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Raises unless the file can be written as every answer writes it: a change to its schema, rolled
// back at once, takes the write lock and opens the journal beside the file. A read-only file,
// folder or mount fails here instead of at the learner's first answer; the file stays as it was.
// SQLite also refuses to write a file whose own header says so (a write version it does not know):
// where the file, its folder and its mount can all be written, that file is damaged, not unwritable.
void refuseUnwritable(SQLiteBase& db, const fs::path& path)
{
    platform::LogCapture quiet; // the failure is reported below
    auto begin = db.checkedQuery("BEGIN IMMEDIATE");
    auto write = begin.ok() ? db.checkedQuery("CREATE TABLE lexafy_write_check (x)") : begin;
    const bool refusedAsReadOnly = !write.ok() && db.handle() && (sqlite3_errcode(db.handle()) & 0xFF) == SQLITE_READONLY;
    if (begin.ok())
        db.checkedQuery("ROLLBACK");
    if (write.ok())
        return;
    db.close();
    if (write.failure != SQLiteBase::Failure::Other)
        throw unreadable(path, write);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (refusedAsReadOnly && mayWrite(path) && mayWrite(folder))
        throw DatabaseError("The database file " + path.string() + " is damaged (it cannot be written though its place can: " + write.message
                + "); it was left as it is",
            DatabaseError::Kind::Damaged);
    throw DatabaseError("The database file " + path.string() + " cannot be written (" + write.message + "); it was left as it is",
        DatabaseError::Kind::Unwritable);
}

fs::path seedPath()
{
    auto seed = DatabaseManager::environment().bundleFolder / DatabaseManager::kSeedName;
    if (!fs::exists(seed))
        platform::fatal("Missing package resource " + std::string(DatabaseManager::kSeedName));
    return seed;
}

// Puts the seed database at `target`, replacing what is there in one rename.
void installSeed(const fs::path& target)
{
    std::string error;
    auto seed = platform::files::readBytes(seedPath(), &error);
    if (!seed)
        throw DatabaseError("Could not read " + error);
    writeDurably(target, *seed);
    removeJournals(target);
}

// The tables the application creates; a restored file holds no others.
bool isApplicationTable(std::string name)
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        constexpr std::string_view kCreate = "CREATE TABLE ";
        for (const auto& statement : Schema::statements()) {
            if (!statement.starts_with(kCreate))
                continue;
            std::string table = statement.substr(kCreate.size(), statement.find_first_of(" (", kCreate.size()) - kCreate.size());
            for (char& c : table)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            found.push_back(table);
        }
        return found;
    }();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat4")
        return true;
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isOwnObject(const std::string& type, const std::string& name, const std::string& table, const std::string& sql);

// Raises when the candidate's schema holds anything the application never creates: a trigger or a
// view would run its SQL inside the learner's own statements after the swap. Our own objects made
// on open (speed indexes and what keeps them) pass when defined exactly as we define them.
void refuseForeignSchema(SQLiteBase& candidate)
{
    auto objects = candidate.checkedQuery("SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (!objects.ok())
        throw refusal(restore_text::kDamaged, "The backup file is damaged");
    for (const auto& object : objects.rows) {
        const std::string type = textOf(object, "type");
        const std::string name = textOf(object, "name");
        const std::string table = textOf(object, "tbl_name");
        std::string sql = textOf(object, "sql");
        for (char& c : sql)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool known = (type == "table" && isApplicationTable(name) && !sql.starts_with("CREATE VIRTUAL"))
            || (type == "index" && isApplicationTable(table)) || isOwnObject(type, name, table, textOf(object, "sql"));
        if (!known)
            throw refusal(restore_text::kForeign, "The backup file holds a " + type + " \"" + name + "\" that the application does not create");
    }
}

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A CREATE statement as a definition, so that two spellings of one definition compare equal:
// identifier quotes dropped, letters lower-cased outside string literals, white space collapsed
// and dropped beside punctuation.
std::string normalizedDefinition(const std::string& sql)
{
    auto isPunctuation = [](char c) { return std::strchr("(),;=<>+-*/%|&!~.", c) != nullptr; };
    std::string out;
    bool space = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty() && !isPunctuation(out.back()) && !isPunctuation(c))
            out += ' ';
        space = false;
        if (c == '"' || c == '`' || c == '[' || c == ']')
            continue;
        if (c == '\'') { // a literal is kept as written, its doubled quotes included
            size_t end = i + 1;
            while (end < sql.size() && !(sql[end] == '\'' && (end + 1 >= sql.size() || sql[end + 1] != '\'')))
                end += sql[end] == '\'' ? 2 : 1;
            out.append(sql, i, std::min(end, sql.size() - 1) - i + 1);
            i = end;
            continue;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Every object of a file's schema by type and lower-cased name: its table and its definition.
struct SchemaObject {
    std::string table;
    std::string definition;
    bool operator==(const SchemaObject&) const = default;
};
using SchemaObjects = std::map<std::pair<std::string, std::string>, SchemaObject>;

// Nothing when the schema cannot be read; `failure` then says why.
std::optional<SchemaObjects> schemaObjects(SQLiteBase& db, SQLiteBase::QueryResult* failure = nullptr)
{
    auto rows = db.checkedQuery("SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (!rows.ok()) {
        if (failure)
            *failure = std::move(rows);
        return std::nullopt;
    }
    SchemaObjects objects;
    for (const auto& row : rows.rows) {
        const std::string name = lowercased(textOf(row, "name"));
        // SQLite's own tables, which it makes as it needs them.
        if (name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat4")
            continue;
        objects[{ textOf(row, "type"), name }] = { lowercased(textOf(row, "tbl_name")), normalizedDefinition(textOf(row, "sql")) };
    }
    return objects;
}

// The objects the current layout defines, and our own objects made on open (speed indexes and what
// keeps them), from the schema code itself.
struct ReferenceSchema {
    SchemaObjects layout;
    SchemaObjects ownObjects;
};

const ReferenceSchema& referenceSchema()
{
    static const ReferenceSchema reference = [] {
        SQLiteBase db;
        if (!db.open(":memory:"))
            platform::fatal("Could not open an in-memory database");
        ReferenceSchema made;
        for (const auto& statement : Schema::statements())
            if (!db.executeWithChanges(statement).ok)
                platform::fatal("The schema statement failed: " + statement);
        made.layout = schemaObjects(db).value_or(SchemaObjects {});
        if (!Schema::createOwnIndexes(db))
            platform::fatal("An index of our own could not be created");
        for (auto& [key, object] : schemaObjects(db).value_or(SchemaObjects {}))
            if (!made.layout.count(key))
                made.ownObjects.emplace(key, std::move(object));
        db.close();
        return made;
    }();
    return reference;
}

bool isOwnObject(const std::string& type, const std::string& name, const std::string& table, const std::string& sql)
{
    const auto& own = referenceSchema().ownObjects;
    auto found = own.find({ type, lowercased(name) });
    return found != own.end() && found->second == SchemaObject { lowercased(table), normalizedDefinition(sql) };
}

// What sets the file's tables, columns, constraints, indexes and triggers apart from the current
// layout, give or take our own objects as the application defines them; nothing when they are
// exactly those. Raises `failure(result)` when the schema cannot be read.
template <class Failure>
std::optional<std::string> schemaDifference(SQLiteBase& db, Failure failure)
{
    const auto& reference = referenceSchema();
    SQLiteBase::QueryResult unreadableSchema;
    const auto objects = schemaObjects(db, &unreadableSchema);
    if (!objects)
        throw failure(unreadableSchema);
    for (const auto& [key, object] : *objects) {
        auto layout = reference.layout.find(key);
        auto own = reference.ownObjects.find(key);
        const bool known = (layout != reference.layout.end() && layout->second == object)
            || (own != reference.ownObjects.end() && own->second == object);
        if (!known)
            return "a " + key.first + " \"" + key.second + "\" that the application does not create";
    }
    for (const auto& [key, object] : reference.layout)
        if (!objects->count(key))
            return "no " + key.first + " \"" + key.second + "\"";
    return std::nullopt;
}

// Raises unless the backup's schema is exactly the current layout (see schemaDifference). A backup
// changed elsewhere (a unique index on the log, a check, a table cut down) would lose or refuse the
// learner's answers after the swap.
void refuseSchemaDifferences(SQLiteBase& db)
{
    const auto difference = schemaDifference(db, [](const SQLiteBase::QueryResult&) { return refusal(restore_text::kDamaged, "The backup file is damaged"); });
    if (difference)
        throw refusal(restore_text::kForeign, "The backup file holds " + *difference);
}

// Raises unless the file at `path` is a sound database this application can read.
void validateReplacement(const fs::path& path)
{
    switch (DatabaseManager::inspectFile(path)) {
    case DatabaseManager::FileState::Valid:
        break;
    case DatabaseManager::FileState::Empty:
        throw refusal(restore_text::kEmpty, "The backup file is empty");
    case DatabaseManager::FileState::NotSQLite:
        throw refusal(restore_text::kNotDatabase, "The backup file is not a database");
    case DatabaseManager::FileState::Truncated:
        throw refusal(restore_text::kIncomplete, "The backup file is incomplete");
    }
    SQLiteBase candidate;
    platform::LogCapture quiet; // the checks below report their own reason
    const DatabaseError cannotOpen = refusal(restore_text::kDamaged, "The backup file cannot be opened");
    const DatabaseError damaged = refusal(restore_text::kDamaged, "The backup file is damaged");
    if (!candidate.open(path.string(), SQLiteBase::OpenMode::ReadWrite))
        throw cannotOpen;
    auto fail = [&](const DatabaseError& error) {
        candidate.close();
        return error;
    };
    // Nothing the file's schema names (a trigger, a view, an index expression) may call a function
    // that is not marked harmless while the file is examined.
    if (!candidate.checkedQuery("PRAGMA trusted_schema=OFF").ok())
        throw fail(cannotOpen);
    // integrity_check, unlike quick_check, also compares every index with its table: a backup
    // whose indexes disagree with its rows would break the live database after the swap.
    auto check = candidate.checkedQuery("PRAGMA integrity_check");
    if (!check.ok() || check.rows.size() != 1 || textOf(check.rows[0], "integrity_check") != "ok")
        throw fail(damaged);
    try {
        refuseForeignSchema(candidate);
    } catch (const DatabaseError& error) {
        throw fail(error);
    }
    for (const auto& table : Schema::coreTables()) {
        auto found = candidate.checkedQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", SQLParams { table });
        if (!found.ok())
            throw fail(damaged);
        if (found.rows.empty())
            throw fail(refusal(restore_text::kForeign, "The backup file holds no " + table + " table"));
    }
    auto versionRows = candidate.checkedQuery("PRAGMA user_version");
    if (!versionRows.ok() || versionRows.rows.size() != 1)
        throw fail(damaged);
    const int64_t version = rowInt(versionRows.rows[0], "user_version").value_or(0);
    // A file at our version is compared now; an older one once it has been upgraded.
    if (version == Schema::kVersion || version == Schema::kEarlierIndexVersion) {
        try {
            refuseSchemaDifferences(candidate);
        } catch (const DatabaseError& error) {
            throw fail(error);
        }
    }
    if (!candidate.close())
        throw refusal(restore_text::kNotReplaced, "The backup file cannot be closed");
    if (version > Schema::kVersion && version != Schema::kEarlierIndexVersion)
        throw refusal(restore_text::kNewer, "The backup was made by a newer version of the application (database version " + std::to_string(version) + ")");
}

} // namespace

std::unique_ptr<DatabaseManager>& DatabaseManager::shared()
{
    static std::unique_ptr<DatabaseManager> manager;
    return manager;
}

void DatabaseManager::setEnvironment(std::optional<DatabaseEnvironment> environment)
{
    environmentStorage() = std::move(environment);
}

DatabaseEnvironment DatabaseManager::environment()
{
    if (const auto& set = environmentStorage())
        return *set;
    return standardEnvironment();
}

DatabaseEnvironment DatabaseManager::standardEnvironment()
{
    static StandardPreferences preferences;
    auto& folders = platform::AppFolders::shared();
    return DatabaseEnvironment { folders.applicationSupport(), folders.documents(), platform::Bundle::main().root(), &preferences };
}

fs::path DatabaseManager::databaseUrl()
{
    const auto folder = environment().applicationSupportFolder;
    if (folder.empty())
        throw DatabaseError("No application-support folder");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw DatabaseError("Could not create " + folder.string() + ": " + error.message());
    return folder / kFileName;
}

std::string DatabaseManager::installDatabaseFile()
{
    const auto documents = environment().documentsFolder;
    const fs::path legacyTest = documents / kLegacyFileName;
    const fs::path legacyCopy = documents / kFileName;
    const fs::path target = databaseUrl();
    if (!documents.empty() && fs::exists(legacyTest))
        moveWithoutReplacing(legacyTest, target);
    if (!documents.empty() && fs::exists(legacyCopy))
        moveWithoutReplacing(legacyCopy, target);
    if (fs::exists(target))
        return target.string();
    installSeed(target);
    return target.string();
}

DatabaseManager::FileState DatabaseManager::inspectFile(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return FileState::NotSQLite;
    if (size == 0)
        return FileState::Empty;
    std::array<unsigned char, 100> header {};
    std::ifstream in(path, std::ios::binary);
    if (size < header.size() || !in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return FileState::NotSQLite;
    if (std::memcmp(header.data(), "SQLite format 3\0", 16) != 0)
        return FileState::NotSQLite;
    auto bigEndian = [&](size_t offset, size_t count) {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | header[offset + i];
        return value;
    };
    uint32_t pageSize = bigEndian(16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return FileState::NotSQLite;
    if (size % pageSize != 0)
        return FileState::Truncated;
    const uint32_t pageCount = bigEndian(28, 4);
    const bool pageCountIsCurrent = bigEndian(24, 4) == bigEndian(92, 4);
    if (pageCountIsCurrent && pageCount > 0 && size < static_cast<uintmax_t>(pageCount) * pageSize)
        return FileState::Truncated;
    return FileState::Valid;
}

DatabaseManager::DatabaseManager()
{
    try {
        openAndMigrate();
    } catch (const DatabaseError& error) {
        m_failure = error;
    } catch (const SQLiteDamagedError& error) {
        // Met by a statement after the placement checks (an upgrade step, the version read).
        SQLiteBase::shared().close();
        m_failure = DatabaseError("The database file " + (environment().applicationSupportFolder / kFileName).string() + " is damaged (" + error.what() + "); it was left as it is", DatabaseError::Kind::Damaged);
    } catch (const std::exception& error) {
        m_failure = DatabaseError(error.what());
    }
    if (m_failure && m_failure->kind() != DatabaseError::Kind::Newer)
        SQLiteBase::shared().close(); // nothing may run on a file that is not at our layout
    if (m_failure)
        platform::printLine(std::string("caught: ") + m_failure->what());
    else
        checkOwnObjects();
}

DatabaseManager::DatabaseManager(Opened)
{
    checkOwnObjects();
}

DatabaseManager::~DatabaseManager()
{
    stopOwnObjectsBuild();
}

void DatabaseManager::checkOwnObjects()
{
    // A file whose schema cannot be read here fails at its first read anyway.
    m_lacksOwnObjects = SQLiteBase::shared().isOpen() && Schema::lacksOwnObjects(SQLiteBase::shared()).value_or(false);
}

namespace {

// Set once the program is ending (RunScope): no build starts any more.
std::atomic<bool> g_ending { false };

} // namespace

DatabaseManager::RunScope::RunScope()
{
    g_ending = false;
}

DatabaseManager::RunScope::~RunScope()
{
    end();
}

void DatabaseManager::RunScope::end()
{
    g_ending = true;
    if (auto& manager = shared())
        manager->stopOwnObjectsBuild(Stop::Now);
}

void DatabaseManager::buildOwnObjectsInBackground()
{
    std::lock_guard lock(m_buildMutex); // overlapping start-ups start one build
    if (g_ending || !m_lacksOwnObjects || m_build)
        return;
    m_build = std::make_unique<OwnObjectsBuild>(environment().applicationSupportFolder / kFileName);
    m_buildThread = std::thread([build = m_build.get()] { build->run(); });
}

bool DatabaseManager::buildOwnObjects()
{
    stopOwnObjectsBuild();
    if (m_lacksOwnObjects)
        OwnObjectsBuild(environment().applicationSupportFolder / kFileName).run();
    checkOwnObjects();
    return !m_lacksOwnObjects;
}

void DatabaseManager::waitForOwnObjects()
{
    if (m_buildThread.joinable())
        m_buildThread.join();
}

void DatabaseManager::stopOwnObjectsBuild(Stop stop)
{
    std::lock_guard lock(m_buildMutex);
    if (m_build && stop == Stop::Now)
        m_build->interrupt();
    else if (m_build)
        m_build->cancel();
    waitForOwnObjects();
    m_build.reset();
}

void DatabaseManager::rollBackHotJournal(const fs::path& path)
{
    std::error_code error;
    if (!fs::exists(path.string() + "-journal", error))
        return;
    // Reading the schema makes SQLite roll back a journal left by a process killed inside a
    // commit, which puts the file back at its size and content before that commit.
    SQLiteBase probe;
    probe.setBusyTimeout(SQLiteBase::shared().busyTimeout());
    if (!probe.open(path.string(), SQLiteBase::OpenMode::ReadWrite))
        return;
    platform::LogCapture quiet; // a file that is not sound is judged and reported below
    auto schema = probe.checkedQuery("SELECT 1 AS found FROM sqlite_master LIMIT 1");
    probe.close();
    if (schema.failure == SQLiteBase::Failure::Busy)
        throw unreadable(path, schema);
}

void DatabaseManager::openAndMigrate()
{
    const fs::path path = installDatabaseFile();
    SQLiteBase& db = SQLiteBase::shared();
    db.close();
    rollBackHotJournal(path);
    switch (inspectFile(path)) {
    case FileState::Valid:
        break;
    case FileState::Empty:
        // A zero-length file is a database with nothing in it: it gets the seed, not the upgrades.
        db.close();
        installSeed(path);
        break;
    case FileState::NotSQLite:
        db.close();
        throw DatabaseError("The database file " + path.string() + " is not a database; it was left as it is");
    case FileState::Truncated:
        db.close();
        throw DatabaseError("The database file " + path.string() + " is incomplete; it was left as it is");
    }
    if (!db.open(path.string()))
        throw DatabaseError("The database file " + path.string() + " could not be opened");
    // Only a file that answers both questions and holds nothing at version 0 is a new one; a failed
    // query (damaged, locked by another instance) must never read as "empty" and get the seed.
    auto versionRows = db.checkedQuery("PRAGMA user_version");
    auto tableRows = versionRows.ok() ? db.checkedQuery("SELECT 1 AS found FROM sqlite_master LIMIT 1") : versionRows;
    if (!tableRows.ok()) {
        db.close();
        throw unreadable(path, tableRows);
    }
    const bool isVersionZero = versionRows.rows.size() == 1 && rowInt(versionRows.rows[0], "user_version").value_or(-1) == 0;
    if (isVersionZero && tableRows.rows.empty()) {
        if (!db.close())
            throw DatabaseError("The database cannot be closed");
        installSeed(path);
        if (!db.open(path.string()))
            throw DatabaseError("The database file " + path.string() + " could not be opened");
    }
    ConnectionSettings::apply(db);
    claimLock(db, path);
    const int64_t version = db.userVersion();
    // Only a file of exactly the layout our earlier build stamped with its version is ours; any
    // other file past our version was written by a newer one, and stays as it is.
    const bool stampedEarlier = version == Schema::kEarlierIndexVersion
        && !schemaDifference(db, [&](const SQLiteBase::QueryResult& result) { return unreadable(path, result); });
    if (version > Schema::kVersion && !stampedEarlier) {
        db.open(path.string(), SQLiteBase::OpenMode::ReadOnly);
        throw DatabaseError("The database was written by a newer version of the application (database version " + std::to_string(version) + "); it is opened read-only", DatabaseError::Kind::Newer);
    }
    refuseUnwritable(db, path);
    // The build of our own objects is the first to change a file that lacks them (it drops and
    // makes their tables anew, the upgrade steps come before it): damage that the start's reads do
    // not meet is found now, before anything of the file changes, and the file is left as it is.
    // Once built, a file is not checked again at start.
    if (Schema::lacksOwnObjects(db).value_or(true)) {
        try {
            refuseDamaged(db, path);
        } catch (...) {
            db.close();
            throw;
        }
    }
    // The file is ours now (its lock is held): no build of it runs, and one a killed run left goes,
    // as do the files of a restore a killed run was making.
    OwnObjectsBuild::removeBuildFile(path);
    removeRestoreLeftovers(path);
    if (stampedEarlier && !db.executeWithChanges("PRAGMA user_version=" + std::to_string(Schema::kVersion)).ok)
        throw MigrationError("Upgrade to database version " + std::to_string(Schema::kVersion) + " failed, the version could not be written");
    migrate();
}

void DatabaseManager::migrate()
{
    SQLiteBase& db = SQLiteBase::shared();
    const DatabaseEnvironment current = environment();
    MigrationContext context { current.bundleFolder, current.preferences };
    const int64_t version = db.userVersion();
    for (const auto& step : MigrationsProvider::migrations()) {
        if (step->version() <= version)
            continue;
        std::optional<std::string> failure;
        std::optional<SQLiteDamagedError> damage;
        const auto outcome = db.transaction([&] {
            try {
                step->migrate(db, context);
                AbstractMigration::run(db, "PRAGMA user_version=" + std::to_string(step->version()));
            } catch (const SQLiteDamagedError& error) {
                damage = error;
                return TransactionBody::RollBack;
            } catch (const std::exception& error) {
                failure = error.what();
                return TransactionBody::RollBack;
            }
            return TransactionBody::Commit;
        });
        if (outcome.result == TransactionOutcome::Result::BeginFailed)
            throw SQLiteError("could not start transaction");
        if (damage)
            throw *damage;
        if (failure)
            throw MigrationError("Upgrade to database version " + std::to_string(step->version()) + " failed, " + *failure);
        if (db.userVersion() != step->version())
            throw MigrationError("Upgrade to database version " + std::to_string(step->version()) + " could not be committed");
    }
}

void DatabaseManager::replaceDatabase(const Blob& data)
{
    // Every failure reaches the learner as an interface text; the technical account is its message.
    try {
        replaceDatabaseFile(data);
    } catch (const DatabaseError& error) {
        if (error.hasTextKey())
            throw;
        throw DatabaseError(error.what(), error.kind(), restore_text::kNotReplaced);
    } catch (const std::exception& error) {
        throw DatabaseError(error.what(), DatabaseError::Kind::Failed, restore_text::kNotReplaced);
    }
}

void DatabaseManager::replaceDatabaseFile(const Blob& data)
{
    const fs::path target = databaseUrl();
    const fs::path incoming = temporaryBeside(target, "restore");
    try {
        writeDurably(incoming, data);
        validateReplacement(incoming);
    } catch (...) {
        removeQuietly(incoming);
        removeJournals(incoming);
        throw;
    }
    removeJournals(incoming);

    SQLiteBase& db = SQLiteBase::shared();
    if (shared())
        shared()->stopOwnObjectsBuild();
    if (!db.close()) {
        removeQuietly(incoming);
        throw DatabaseError("The database is in use and cannot be replaced");
    }
    shared().reset();

    // Keep the live file under a second name until the new one has opened and upgraded.
    const fs::path previous = temporaryBeside(target, "previous");
    removeQuietly(previous);
    std::error_code linkError;
    const bool hadPrevious = fs::exists(target);
    if (hadPrevious)
        fs::create_hard_link(target, previous, linkError);
    // The previous file open again, as at start-up.
    auto reopen = [] {
        shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager());
        shared()->buildOwnObjectsInBackground();
    };
    if (hadPrevious && linkError) {
        removeQuietly(incoming);
        reopen();
        throw DatabaseError("Could not keep the current database while restoring: " + linkError.message());
    }
    std::error_code renameError;
    fs::rename(incoming, target, renameError);
    if (renameError) {
        removeQuietly(incoming);
        removeQuietly(previous);
        reopen();
        throw DatabaseError("Could not put the restored database in place: " + renameError.message());
    }
    removeJournals(target);

    // Puts the previous file back and opens it again; `error` is then raised.
    auto restorePrevious = [&](const DatabaseError& error) {
        db.close();
        if (hadPrevious) {
            fs::rename(previous, target);
            removeJournals(target);
        }
        reopen();
        return error;
    };
    try {
        openAndMigrate();
    } catch (const MigrationError& error) {
        throw restorePrevious(refusal(restore_text::kUpgradeFailed, std::string("The restored database could not be opened: ") + error.what()));
    } catch (const SQLiteDamagedError& error) {
        throw restorePrevious(refusal(restore_text::kDamaged, std::string("The restored database could not be opened: ") + error.what()));
    } catch (const DatabaseError& error) {
        const char* key = error.kind() == DatabaseError::Kind::Damaged ? restore_text::kDamaged : restore_text::kNotReplaced;
        throw restorePrevious(refusal(key, std::string("The restored database could not be opened: ") + error.what()));
    } catch (const std::exception& error) {
        throw restorePrevious(refusal(restore_text::kNotReplaced, std::string("The restored database could not be opened: ") + error.what()));
    }
    try {
        refuseSchemaDifferences(db);
    } catch (const DatabaseError& error) {
        throw restorePrevious(error);
    }
    removeQuietly(previous);
    shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager(Opened {}));
    shared()->buildOwnObjectsInBackground();
}
