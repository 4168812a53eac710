#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class PreferenceAccess;
class SQLiteBase;

// A failed upgrade step. The runner rolls the step back and stops; the version stays where it was.
class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the steps reach besides the connection: the folder of the "migrationNN.sql" scripts and the
// preference store (may be null: reads then give nothing and writes go nowhere).
struct MigrationContext {
    std::filesystem::path scriptsFolder;
    PreferenceAccess* preferences { nullptr };
};

// One upgrade step: produces schema version `version()` from the one before it. Every statement a
// step runs must succeed; the first failure raises MigrationError.
class AbstractMigration {
public:
    virtual ~AbstractMigration() = default;
    virtual int64_t version() const = 0;
    virtual void migrate(SQLiteBase& db, const MigrationContext& context) const = 0;

    // Runs the package script "migration<name>.sql"-style resource `name` + ".sql", one statement per
    // non-empty line. A missing script is a packaging fault and stops the application.
    static void runScript(const std::string& name, SQLiteBase& db, const MigrationContext& context);
    // The names of the table's indexes, in the order SQLite lists them.
    static std::vector<std::string> indexNames(const std::string& table, SQLiteBase& db);
    // Runs one statement; raises MigrationError when it fails.
    static void run(SQLiteBase& db, const std::string& sql, const std::vector<std::string>& textParameters = {});
};

class MigrationsProvider {
public:
    // One instance of each step, in ascending version order.
    static std::vector<std::unique_ptr<AbstractMigration>> migrations();
};
