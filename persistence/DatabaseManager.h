#pragma once

#include "persistence/SQLValue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class PreferenceAccess;

// A file step of the database manager failed; the message says which and why, and names the file.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Failed, // any other failure
        Damaged, // SQLite found the file damaged or not a database; it was left as it is
        InUse, // another running instance holds the file's lock; nothing was touched
        Newer, // written by a newer version of the application; opened read-only
    };
    explicit DatabaseError(const std::string& message, Kind kind = Kind::Failed)
        : std::runtime_error(message)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Where the database manager finds its folders and package resources. The application sets it once
// at start-up from its folders and bundle; tests point it at temporary folders.
struct DatabaseEnvironment {
    std::filesystem::path applicationSupportFolder; // holds "words_en_ru.db"; created when missing
    std::filesystem::path documentsFolder; // older copies "test.db" / "words_en_ru.db"
    std::filesystem::path bundleFolder; // seed "englishwordsdb" and the "migrationNN.sql" scripts
    PreferenceAccess* preferences { nullptr }; // for the upgrade steps that move settings
};

// Owns the application's database file: its place, its first content (the seed database), moving
// copies left by older versions into place, opening and upgrading the shared connection, and
// replacing the whole file on a restore.
//
// A file that is not SQLite, is truncated, damaged, locked by another instance, or has a newer
// version than this application knows is never modified: it is reported, and a newer one is opened
// read-only. Only a file that opened, answered both the version and the table query, and holds no
// table at version 0 gets the seed. Once open, the connection holds the file's lock for the whole
// run, so a second instance finds it in use instead of sharing it.
//
// Runs on the caller's thread (start-up, restore) while no other database work is in progress.
class DatabaseManager {
public:
    static constexpr const char* kFileName = "words_en_ru.db";
    static constexpr const char* kLegacyFileName = "test.db";
    static constexpr const char* kSeedName = "englishwordsdb";

    // Installs the file, opens `SQLiteBase::shared()` and runs the upgrade steps. Any error on the
    // way is printed as "caught: " + its message and kept in failure(); construction completes
    // anyway. Only a file of a newer version stays open (read-only) after an error; any other
    // failure, a failed upgrade step included, leaves the connection closed.
    DatabaseManager();

    // Why start-up could not make the database ready; nothing when it could.
    const std::optional<DatabaseError>& failure() const { return m_failure; }

    // The live manager: absent until start-up creates it; replaced by a restore.
    static std::unique_ptr<DatabaseManager>& shared();

    // The environment in use: the one set, else the standard one (the process's folders, bundle and
    // preference store). Setting nothing goes back to the standard one.
    static void setEnvironment(std::optional<DatabaseEnvironment> environment);
    static DatabaseEnvironment environment();
    static DatabaseEnvironment standardEnvironment();

    // The database file's address; creates the application-support folder when missing.
    static std::filesystem::path databaseUrl();
    // Moves an older copy into place or installs the seed when no file exists; returns the path.
    // A copy beside an existing file is never moved over it: that raises and keeps both.
    static std::string installDatabaseFile();
    // Runs every upgrade step above the file's version, each in its own transaction. Stops at the
    // first failed step (rolled back, version unchanged) and raises; raises SQLiteError("could not
    // start transaction") when a transaction cannot begin.
    static void migrate();
    // Replaces the database with a backup's bytes: writes them beside the file, checks them (SQLite
    // header, integrity_check, the core tables, no trigger, view or table the application does not
    // create, version not newer than ours; examined with the schema untrusted), swaps them in
    // atomically, reopens and upgrades. Its tables, indexes and triggers must then be defined
    // exactly as the current layout defines them (our own speed indexes may be there or not); a file
    // at our version is compared before the swap as well. On any failure the previous database
    // stays in place and open, and the error is raised.
    static void replaceDatabase(const Blob& data);

    enum class FileState { Valid, Empty, NotSQLite, Truncated };
    // A cheap look at a file's header and size.
    static FileState inspectFile(const std::filesystem::path& path);

private:
    struct Opened {};
    explicit DatabaseManager(Opened) { }
    // Install, check, open and migrate; raises instead of printing.
    static void openAndMigrate();
    // Lets SQLite roll back a journal a killed commit left beside the file, so that the file is
    // judged as it was before that commit; raises when another instance holds the file.
    static void rollBackHotJournal(const std::filesystem::path& path);

    std::optional<DatabaseError> m_failure;
};
