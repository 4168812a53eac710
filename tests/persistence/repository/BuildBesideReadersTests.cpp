#include "RepositoryFixture.h"

#include "persistence/ConnectionSettings.h"
#include "persistence/OwnObjectsBuild.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"
#include "tests/support/fixtures/TestData.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A learner's file from an earlier build (the layout without our own objects) with words and a
// log on the shared connection, set up as the application sets its connection up.
class BuildBesideReaders : public RepositoryTest {
protected:
    BuildBesideReaders()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto& db = SQLiteBase::shared();
        db.close();
        if (!db.open(file().string()))
            throw std::runtime_error("the file could not be opened");
        ConnectionSettings::apply(db);
        for (const auto& statement : Schema::statements())
            db.execute(statement);
        addCategory("c", "К");
        testdata::fillEarlierLearner(db, 3000);
    }
    ~BuildBesideReaders() override
    {
        SQLiteBase::shared().close();
        fs::remove_all(folder);
    }

    fs::path file() const { return folder / "words_en_ru.db"; }

    // What the statistics page and a search read, as one text.
    std::string reads()
    {
        std::string out;
        const auto all = repository.getPeriodStat(std::nullopt, std::nullopt);
        out += "all " + std::to_string(all.memorized) + " " + std::to_string(all.reviewed) + " " + std::to_string(all.learnedCompletely) + "\n";
        for (const auto& bar : valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::DAY, int64_t(kNow) - 14 * 86400, int64_t(kNow))))
            out += "bar " + std::to_string(bar.memorized) + " " + std::to_string(bar.reviewed) + "\n";
        out += "found " + std::to_string(valueOf(repository.searchWords("wort12")).size()) + "\n";
        out += "found " + std::to_string(valueOf(repository.searchWords("слово7")).size()) + "\n";
        return out;
    }

    const fs::path folder = fs::temp_directory_path() / ("lexafy-build-readers-" + std::to_string(::getpid()));
};

} // namespace

// Statistics and searches read one after another, without pause, for as long as the build runs:
// the build waits for them where it must and still makes every object of ours, and every read of
// the meantime gives what the file holds.
TEST_F(BuildBesideReaders, EveryKeptObjectIsBuiltWhileStatisticsAndSearchesRead)
{
    auto& db = SQLiteBase::shared();
    ASSERT_EQ(Schema::lacksOwnObjects(db), std::optional<bool>(true));
    const std::string before = reads();
    ASSERT_EQ(before.find("found 0\n"), std::string::npos) << before; // both searches find words

    platform::LogCapture log;
    OwnObjectsBuild build(file());
    std::atomic<bool> ended { false };
    bool built = false;
    std::thread beside([&] {
        built = build.run();
        ended = true;
    });
    // A second reader on a thread of its own, as the statistics page and the search read at once.
    std::atomic<int> wrong { 0 };
    std::thread searching([&] {
        while (!ended)
            if (valueOf(repository.searchWords("wort12")).empty() || repository.getPeriodStat(std::nullopt, std::nullopt).reviewed == 0)
                ++wrong;
    });
    int rounds = 0;
    while (!ended) {
        EXPECT_EQ(reads(), before) << "round " << rounds;
        ++rounds;
    }
    beside.join();
    searching.join();

    EXPECT_TRUE(built);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines()); // nothing failed on the way
    EXPECT_EQ(Schema::lacksOwnObjects(db), std::optional<bool>(false));
    for (auto group : { Schema::Kept::ReviewFigures, Schema::Kept::WordSearch, Schema::Kept::WordCounts, Schema::Kept::WordLower })
        EXPECT_TRUE(Schema::isKept(db, group)) << int(group);
    EXPECT_FALSE(fs::exists(build.buildFile()));
    EXPECT_EQ(reads(), before);
}
