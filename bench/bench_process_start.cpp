// A start of the application as a new process, on a data folder whose files are in no cache: from
// the start of the program to the first frame that shows the main screen with its start list (the
// program prints "started" then and ends, see --exit-when-started). The folder holds a learner's
// database of 50,000 real words with about 1,000,000 log rows (LearningDatabase), its history moved
// to end today; the program draws offscreen on a notched phone. The first start, which may still build what the file lacks, is not
// counted.

#include "bench/BenchSupport.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "tests/support/fixtures/LearningDatabase.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The learner's history moved by whole days so that its last day is today: the program runs on the
// system's clock, and a history that ended months ago would make every learned word due. The
// figures kept from the log are made anew for the moved days.
void moveToToday(SQLiteBase& db)
{
    const int64_t days = (int64_t(std::time(nullptr)) - LearningDatabase::kNow) / 86400;
    if (days <= 0)
        return;
    const std::string seconds = std::to_string(days * 86400);
    const std::string dates = "'+" + std::to_string(days) + " days'";
    db.execute("BEGIN TRANSACTION");
    Schema::dropReviewFigures(db);
    db.execute("UPDATE word SET t_rec = t_rec + " + seconds + ", t_rep = t_rep + " + seconds);
    db.execute("UPDATE log SET timestamp = timestamp + " + seconds + ", local_date = date(local_date, " + dates + ")");
    db.execute("UPDATE daily_goal SET date = date(date, " + dates + ")");
    if (!Schema::createReviewFigures(db)) {
        std::fprintf(stderr, "the review figures could not be made for the moved history\n");
        std::abort();
    }
    db.execute("COMMIT");
}

// A data folder with the learner's database and preferences; removed at the end unless
// BENCH_PROCESS_START_KEEP_DB is set.
struct DataFolder {
    explicit DataFolder(int words)
    {
        std::string pattern = (fs::temp_directory_path() / "bench_process_start_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        root = pattern;
        const platform::AppFolders folders(root);
        setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
        {
            LearningDatabase database("bench_process_start", "BENCH_PROCESS_START_KEEP_DB", words, LearningDatabase::Vocabulary::Seed);
            moveToToday(SQLiteBase::shared());
            const auto file = folders.applicationSupport() / DatabaseManager::kFileName;
            SQLiteBase::shared().execute("VACUUM INTO ?", SQLParams {file.string()});
        }
        // The bench's own environment must not point the program elsewhere.
        unsetenv("LEXAFY_BUNDLE");
        platform::PreferenceStore preferences(folders.preferencesFile());
        preferences.setString("native_language", "RUS");
        preferences.setString("ui_language", "en");
        preferences.setString("daily_goal", "20");
    }
    ~DataFolder()
    {
        if (std::getenv("BENCH_PROCESS_START_KEEP_DB")) {
            std::printf("data folder kept at %s\n", root.c_str());
            return;
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// Evicts every file of the folder from the system's page cache, as after a reboot.
void dropFromPageCache(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Milliseconds from the program's start to its "started" line; nothing when it ended without one
// or failed.
std::optional<double> startOnce(const fs::path& dataFolder)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const auto begin = bench::Clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string data = dataFolder.string();
        ::execl(LEXAFY_APP_BINARY, LEXAFY_APP_BINARY, "--data-dir", data.c_str(), "--device", "phone-notch", "--light", "--exit-when-started",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::optional<double> elapsed;
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
        if (!elapsed && text.find("started\n") != std::string::npos)
            elapsed = std::chrono::duration<double, std::milli>(bench::Clock::now() - begin).count();
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return elapsed;
}

void ColdStartProcess(benchmark::State& state)
{
    DataFolder folder(int(state.range(0)));
    // The first start may still make what the file lacks and settle the preferences.
    if (!startOnce(folder.root)) {
        state.SkipWithError("the application did not start");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        for (int run = 0; run < 7; ++run) {
            dropFromPageCache(folder.root);
            const auto elapsed = startOnce(folder.root);
            if (!elapsed) {
                state.SkipWithError("the application did not start");
                return;
            }
            times.push_back(*elapsed);
        }
    }
    bench::reportTimes(state, times, {.medianMs = 500});
}

} // namespace

BENCHMARK(ColdStartProcess)->Arg(LearningDatabase::kWords)->Iterations(1)->Unit(benchmark::kMillisecond);
