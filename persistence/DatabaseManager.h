#pragma once

#include "persistence/SQLValue.h"
#include "platform/rx/Error.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

class OwnObjectsBuild;
class PreferenceAccess;

// A file step of the database manager failed; the message says which and why, and names the file.
// An error the learner reads (a refused restore) also carries the key of the interface text that
// tells it: as a stream error it keeps that key, and the message stays the account for the log.
class DatabaseError : public std::runtime_error, public rx::Error {
public:
    enum class Kind {
        Failed, // any other failure
        Damaged, // SQLite found the file damaged or not a database; it was left as it is
        InUse, // another running instance holds the file's lock; nothing was touched
        Newer, // written by a newer version of the application; opened read-only
        Unwritable, // the file, its folder or its mount cannot be written; nothing was touched
    };
    explicit DatabaseError(const std::string& message, Kind kind = Kind::Failed, std::string textKey = {})
        : std::runtime_error(message)
        , rx::Error(textKey.empty() ? rx::Error(message) : rx::Error::withTextKey(std::move(textKey), message))
        , m_kind(kind)
    {
    }
    const char* what() const noexcept override { return std::runtime_error::what(); }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Keys of the interface texts that tell why a restore was refused or failed.
namespace restore_text {
inline constexpr const char* kEmpty = "Empty file";
inline constexpr const char* kNotDatabase = "restore_error_not_database";
inline constexpr const char* kIncomplete = "restore_error_incomplete";
inline constexpr const char* kDamaged = "restore_error_damaged";
inline constexpr const char* kForeign = "restore_error_foreign";
inline constexpr const char* kNewer = "restore_error_newer";
inline constexpr const char* kUpgradeFailed = "restore_error_upgrade_failed";
inline constexpr const char* kNotReplaced = "restore_error_not_replaced";
} // namespace restore_text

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
// The objects of our own that keep figures for speed (Schema::createOwnIndexes) are not made on
// open: a file that lacks them (one from an older build) gets them from a build that runs beside the
// application once it has started (buildOwnObjectsInBackground).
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
    // Stops a build of our own objects that is still running.
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // Why start-up could not make the database ready; nothing when it could.
    const std::optional<DatabaseError>& failure() const { return m_failure; }

    // Whether the open file lacked objects of our own when it was opened.
    bool lacksOwnObjects() const { return m_lacksOwnObjects; }
    // Makes the objects of our own the file lacks on a thread of its own (see OwnObjectsBuild),
    // once; nothing when none lacks.
    void buildOwnObjectsInBackground();
    // The same on the calling thread; true when none lacks afterwards.
    bool buildOwnObjects();
    // Waits until the background build has ended.
    void waitForOwnObjects();

    // Held by main() for the program's run. However the program ends (its window closed, a
    // screenshot taken, a start-up failure acknowledged, after a restore), the build beside the
    // application is stopped at once and waited for before main's locals and the process's static
    // objects it reads go, and none starts after that; its build file goes with it.
    class RunScope {
    public:
        RunScope();
        ~RunScope();
        // What the end of the scope does, earlier: the program's end stops the build before it
        // waits for the rest of the background work. Later calls (the destructor's) do nothing more.
        void end();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
    };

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
    explicit DatabaseManager(Opened);
    // replaceDatabase's steps; raises errors with or without a text key.
    static void replaceDatabaseFile(const Blob& data);
    // Install, check, open and migrate; raises instead of printing.
    static void openAndMigrate();
    // Lets SQLite roll back a journal a killed commit left beside the file, so that the file is
    // judged as it was before that commit; raises when another instance holds the file.
    static void rollBackHotJournal(const std::filesystem::path& path);
    // Notes whether the open file lacks objects of our own.
    void checkOwnObjects();
    // Cancels a running build and waits for it to end; `Now` also interrupts its statement on the
    // shared connection (see OwnObjectsBuild::interrupt).
    enum class Stop { AtNextStatement, Now };
    void stopOwnObjectsBuild(Stop stop = Stop::AtNextStatement);

    std::optional<DatabaseError> m_failure;
    bool m_lacksOwnObjects { false };
    std::mutex m_buildMutex; // guards the build's start and end
    std::unique_ptr<OwnObjectsBuild> m_build;
    std::thread m_buildThread;
};
