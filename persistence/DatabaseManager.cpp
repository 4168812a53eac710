#include "persistence/DatabaseManager.h"

#include "persistence/AbstractMigration.h"
#include "persistence/ConnectionSettings.h"
#include "persistence/SQLiteBase.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/Schema.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Bundle.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Log.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

bool hasNoTables(SQLiteBase& db)
{
    return db.query("SELECT 1 AS found FROM sqlite_master LIMIT 1").empty();
}

// Raises unless the file at `path` is a sound database this application can read.
void validateReplacement(const fs::path& path)
{
    switch (DatabaseManager::inspectFile(path)) {
    case DatabaseManager::FileState::Valid:
        break;
    case DatabaseManager::FileState::Empty:
        throw DatabaseError("The backup file is empty");
    case DatabaseManager::FileState::NotSQLite:
        throw DatabaseError("The backup file is not a database");
    case DatabaseManager::FileState::Truncated:
        throw DatabaseError("The backup file is incomplete");
    }
    SQLiteBase candidate;
    platform::LogCapture quiet; // the checks below report their own reason
    if (!candidate.open(path.string(), SQLiteBase::OpenMode::ReadWrite))
        throw DatabaseError("The backup file cannot be opened");
    auto check = candidate.query("PRAGMA quick_check");
    if (check.size() != 1 || !rowText(check[0], "quick_check") || *rowText(check[0], "quick_check") != "ok") {
        candidate.close();
        throw DatabaseError("The backup file is damaged");
    }
    for (const auto& table : Schema::coreTables()) {
        if (candidate.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", SQLParams { table }).empty()) {
            candidate.close();
            throw DatabaseError("The backup file holds no " + table + " table");
        }
    }
    int64_t version = candidate.userVersion();
    if (!candidate.close())
        throw DatabaseError("The backup file cannot be closed");
    if (version > Schema::kVersion)
        throw DatabaseError("The backup was made by a newer version of the application (database version " + std::to_string(version) + ")");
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
    } catch (const std::exception& error) {
        platform::printLine(std::string("caught: ") + error.what());
    }
}

void DatabaseManager::openAndMigrate()
{
    const fs::path path = installDatabaseFile();
    SQLiteBase& db = SQLiteBase::shared();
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
    if (db.userVersion() == 0 && hasNoTables(db)) {
        if (!db.close())
            throw DatabaseError("The database cannot be closed");
        installSeed(path);
        if (!db.open(path.string()))
            throw DatabaseError("The database file " + path.string() + " could not be opened");
    }
    ConnectionSettings::apply(db);
    const int64_t version = db.userVersion();
    if (version > Schema::kVersion) {
        db.open(path.string(), SQLiteBase::OpenMode::ReadOnly);
        throw DatabaseError("The database was written by a newer version of the application (database version " + std::to_string(version) + "); it is opened read-only");
    }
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
        db.transaction([&] {
            try {
                step->migrate(db, context);
                AbstractMigration::run(db, "PRAGMA user_version=" + std::to_string(step->version()));
            } catch (const std::exception& error) {
                failure = error.what();
                return true; // roll back
            }
            return false;
        });
        if (failure)
            throw MigrationError("Upgrade to database version " + std::to_string(step->version()) + " failed, " + *failure);
        if (db.userVersion() != step->version())
            throw MigrationError("Upgrade to database version " + std::to_string(step->version()) + " could not be committed");
    }
}

void DatabaseManager::replaceDatabase(const Blob& data)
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
    if (hadPrevious && linkError) {
        removeQuietly(incoming);
        shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager());
        throw DatabaseError("Could not keep the current database while restoring: " + linkError.message());
    }
    std::error_code renameError;
    fs::rename(incoming, target, renameError);
    if (renameError) {
        removeQuietly(incoming);
        removeQuietly(previous);
        shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager());
        throw DatabaseError("Could not put the restored database in place: " + renameError.message());
    }
    removeJournals(target);

    try {
        openAndMigrate();
    } catch (const std::exception& error) {
        const std::string reason = error.what();
        db.close();
        if (hadPrevious) {
            fs::rename(previous, target);
            removeJournals(target);
        }
        shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager());
        throw DatabaseError("The restored database could not be opened: " + reason);
    }
    removeQuietly(previous);
    shared() = std::unique_ptr<DatabaseManager>(new DatabaseManager(Opened {}));
}
