// Process entry. The window and its screens join once the app shell exists; until then the program
// prepares the learner's data (folders, database placement, seeding and upgrades) and reports it.

#include "core/BaseService.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/AppFolders.h"

#include <cstdio>
#include <optional>
#include <cstring>
#include <string>

namespace {

// A count the report shows; a failed query is no count at all (never a 0).
std::optional<int64_t> countOf(const std::string& sql, SQLiteBase::QueryResult* failed)
{
    auto result = SQLiteBase::shared().checkedQuery(sql);
    if (result.ok() && result.rows.size() == 1)
        return rowInt(result.rows[0], "n");
    *failed = std::move(result);
    return std::nullopt;
}

void reportDamaged(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "Lexafy: the database %s is damaged (%s). It was kept as it is; nothing was changed.\n", path.c_str(), reason.c_str());
}

void printUsage()
{
    std::printf("usage: lexafy [--data-dir DIR] [--api-base URL]\n");
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
    }
    auto dataRoot = platform::AppFolders::dataDirFromArguments(argc, argv);
    if (!dataRoot)
        dataRoot = platform::AppFolders::defaultRoot();
    if (!dataRoot) {
        std::fprintf(stderr, "Lexafy: no home folder is known for the learner's data (HOME is not set and the account has none). Start with --data-dir DIR.\n");
        return 1;
    }
    platform::AppFolders::configure(*dataRoot);
    if (auto status = platform::AppFolders::shared().checkRoot(); !status) {
        std::fprintf(stderr, "Lexafy: refusing the data folder %s. Choose another one with --data-dir DIR.\n", status.error.c_str());
        return 1;
    }
    BaseService::configureApiBase(argc, argv);

    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    const std::string path = (DatabaseManager::environment().applicationSupportFolder / DatabaseManager::kFileName).string();
    if (const auto& failure = DatabaseManager::shared()->failure()) {
        switch (failure->kind()) {
        case DatabaseError::Kind::InUse:
            std::fprintf(stderr, "Lexafy: the database %s is in use by another running Lexafy; this one exits without touching it.\n", path.c_str());
            return 3;
        case DatabaseError::Kind::Damaged:
            std::fprintf(stderr, "Lexafy: %s. Nothing was changed.\n", failure->what());
            return 2;
        case DatabaseError::Kind::Failed:
            break;
        }
    }
    if (!SQLiteBase::shared().isOpen()) {
        std::fprintf(stderr, "Lexafy: the database %s could not be opened\n", path.c_str());
        return 1;
    }
    SQLiteBase::QueryResult failed;
    const auto words = countOf("SELECT COUNT(*) AS n FROM word", &failed);
    const auto categories = words ? countOf("SELECT COUNT(*) AS n FROM category", &failed) : std::nullopt;
    if (!words || !categories) {
        SQLiteBase::shared().close();
        if (failed.failure == SQLiteBase::Failure::Damaged)
            reportDamaged(path, failed.message);
        else
            std::fprintf(stderr, "Lexafy: the database %s could not be read (%s)\n", path.c_str(), failed.message.c_str());
        return 2;
    }
    std::printf("Lexafy: German vocabulary trainer (no window yet)\n");
    std::printf("Database: %s\n", path.c_str());
    std::printf("%lld words in %lld categories\n", static_cast<long long>(*words), static_cast<long long>(*categories));
    return 0;
}
