// Process entry. The window and its screens join once the app shell exists; until then the program
// prepares the learner's data (folders, database placement, seeding and upgrades) and reports it.

#include "core/BaseService.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/SQLiteCursor.h"
#include "platform/base/AppFolders.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int64_t countOf(const std::string& sql)
{
    auto cursor = SQLiteBase::shared().cursor(sql);
    if (!cursor)
        return 0;
    auto row = cursor->next();
    return row ? rowInt(*row, "n").value_or(0) : 0;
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
    if (auto dataDir = platform::AppFolders::dataDirFromArguments(argc, argv))
        platform::AppFolders::configure(*dataDir);
    BaseService::configureApiBase(argc, argv);

    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    if (!SQLiteBase::shared().isOpen()) {
        std::fprintf(stderr, "Lexafy: the database could not be opened\n");
        return 1;
    }
    std::printf("Lexafy: German vocabulary trainer (no window yet)\n");
    std::printf("Database: %s\n", DatabaseManager::databaseUrl().string().c_str());
    std::printf("%lld words in %lld categories\n",
        static_cast<long long>(countOf("SELECT COUNT(*) AS n FROM word")),
        static_cast<long long>(countOf("SELECT COUNT(*) AS n FROM category")));
    return 0;
}
