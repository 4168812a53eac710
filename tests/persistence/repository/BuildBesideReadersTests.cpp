#include "RepositoryFixture.h"

#include "persistence/ConnectionSettings.h"
#include "persistence/OwnObjectsBuild.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"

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
        db.execute("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 3000)"
                   " INSERT INTO word (id, word, rus, q_rec, q_rep) SELECT v, 'Wort' || v, 'слово' || v, v % 5, v % 3 FROM n");
        db.execute("INSERT INTO word_category (word_id, category_id) SELECT id, 'c' FROM word");
        db.execute("WITH RECURSIVE k(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM k WHERE v < 3)"
                   " INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
                   " SELECT 1777975200 - (w.id * 7 + k.v * 13) % 60 * 86400, date(1777975200 - (w.id * 7 + k.v * 13) % 60 * 86400, 'unixepoch'),"
                   " w.id, 1 + (w.id + k.v) % 2, CASE WHEN k.v < 2 THEN 1 ELSE 2 END, 1, CASE WHEN k.v < 2 THEN 2 ELSE 2 + 2 * (w.id % 2) END,"
                   " 0 FROM word AS w, k");
        db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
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
