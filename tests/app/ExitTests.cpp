// The program itself, started as a learner starts it, on a data folder made for each case: how it
// ends while the build of our own objects runs beside it.

#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "tests/support/fixtures/TestData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh data folder under the system temp folder, removed at the end.
struct DataFolder {
    DataFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "lexafy_exit_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temp folder");
        root = pattern;
        const platform::AppFolders folders(root);
        fs::create_directories(folders.applicationSupport());
        database = folders.applicationSupport() / DatabaseManager::kFileName;
        platform::PreferenceStore preferences(folders.preferencesFile());
        preferences.setString("native_language", "RUS");
        preferences.setString("ui_language", "en");
        preferences.setString("daily_goal", "20");
    }
    ~DataFolder()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    fs::path database;
};

// The learner's file: `words` words with four log rows each, without our own objects (as an
// earlier build left it) or with them.
void writeDatabase(const fs::path& path, int words, bool ownObjects)
{
    SQLiteBase db;
    if (!db.open(path.string()))
        throw std::runtime_error("the database could not be made");
    for (const auto& statement : ownObjects ? std::vector<std::string> {} : Schema::statements())
        db.execute(statement);
    if (ownObjects && !Schema::create(db))
        throw std::runtime_error("the layout could not be made");
    db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus, name_eng) VALUES ('c', 1, 1, 'Мои слова', 'My words')");
    testdata::fillEarlierLearner(db, words);
    db.close();
}

struct Ending {
    int status { -1 }; // the exit status; -1 when the program did not exit by itself
    std::string errors; // what it wrote to its error output
};

// A program started on a data folder: its process and what it writes to its error output, read as
// it comes so that it never waits on a full pipe.
struct Running {
    pid_t pid { -1 };
    std::shared_ptr<std::string> errors;
    std::thread reader;
};

// Starts the program on `data` with `flags`.
Running startProgram(const fs::path& data, const std::vector<std::string>& flags)
{
    std::vector<std::string> arguments { LEXAFY_APP_BINARY, "--data-dir", data.string(), "--device", "phone-small", "--light" };
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int errors[2];
    if (::pipe(errors) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("no fork");
    if (child == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(errors[0]);
        ::close(errors[1]);
        // The program finds its bundle beside it.
        ::unsetenv("LEXAFY_BUNDLE");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0", 1);
        ::execv(LEXAFY_APP_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    Running running;
    running.pid = child;
    running.errors = std::make_shared<std::string>();
    running.reader = std::thread([fd = errors[0], out = running.errors] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            out->append(buffer, size_t(n));
        ::close(fd);
    });
    return running;
}

// Waits for the end of a started program.
Ending waitForEnd(Running& running)
{
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    running.reader.join();
    Ending ending;
    ending.errors = *running.errors;
    if (WIFEXITED(status))
        ending.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        ending.errors += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return ending;
}

// Starts the program on `data` with `flags` and waits for its end.
Ending runProgram(const fs::path& data, const std::vector<std::string>& flags)
{
    Running running = startProgram(data, flags);
    return waitForEnd(running);
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The program ends while the build beside it still runs on a file of an earlier build with 40,000
// log rows: the build is stopped and waited for before anything it reads goes, so the program
// ends as it should, with no sanitizer report and no build file left beside the database.
TEST(ProgramExit, StopsTheBuildBesideItAndLeavesNoBuildFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> flags;
    };
    const Case cases[] = {
        { "a screenshot taken", { "--screenshot", "" } },
        { "ended once started", { "--exit-when-started" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder data;
        writeDatabase(data.database, 10000, false);
        auto flags = c.flags;
        if (flags.size() == 2 && flags[1].empty())
            flags[1] = (data.root / "shot.png").string();
        const Ending ending = runProgram(data.root, flags);
        EXPECT_EQ(ending.status, 0) << ending.errors;
        EXPECT_EQ(ending.errors.find("Sanitizer"), std::string::npos) << ending.errors;
        EXPECT_FALSE(fs::exists(data.database.string() + "-build"));
        EXPECT_FALSE(fs::exists(data.database.string() + "-build-journal"));
    }
}

// A build file that a killed run left beside the database goes at the next start, also when that
// start has nothing to build.
TEST(ProgramExit, ABuildFileLeftByAKilledRunGoesAtTheNextStart)
{
    DataFolder data;
    writeDatabase(data.database, 100, true);
    for (const char* suffix : { "-build", "-build-journal" }) {
        std::FILE* left = std::fopen((data.database.string() + suffix).c_str(), "w");
        ASSERT_TRUE(left);
        std::fputs("a build that was killed", left);
        std::fclose(left);
    }
    const Ending ending = runProgram(data.root, { "--screenshot", (data.root / "shot.png").string() });
    EXPECT_EQ(ending.status, 0) << ending.errors;
    EXPECT_FALSE(fs::exists(data.database.string() + "-build"));
    EXPECT_FALSE(fs::exists(data.database.string() + "-build-journal"));
}

// A signal to end (SIGTERM as a logout sends it, SIGINT as Ctrl+C does) while the program parses a
// large word list handed to it: it ends as closing its window does. The read stops at its next step
// and is waited for before the reader it uses goes, the reminders' pending list is saved, and the
// program ends with status 0, without a sanitizer report.
TEST(ProgramExit, ASignalWhileAHandedWordListIsReadEndsAsAClose)
{
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        { "SIGTERM", SIGTERM },
        { "SIGINT", SIGINT },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder data;
        writeDatabase(data.database, 100, true);
        const fs::path list = data.root / "many words.csv";
        {
            std::ofstream out(list);
            for (int i = 0; i < 300000; ++i)
                out << "das Wort " << i << ";слово " << i << "\n";
        }
        // The program has read the whole file once it closes it after reading from it (a look
        // whether it may be opened closes it unread first): it parses the rows from then on.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, list.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE), 0);
        Running program = startProgram(data.root, { list.string() });
        bool listRead = false;
        for (bool accessed = false; !listRead;) {
            pollfd read { watch, POLLIN, 0 };
            if (::poll(&read, 1, 120'000) != 1)
                break;
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                accessed = accessed || (event->mask & IN_ACCESS);
                listRead = listRead || (accessed && (event->mask & IN_CLOSE_NOWRITE));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        ::kill(program.pid, c.signal);
        const Ending ending = waitForEnd(program);
        ASSERT_TRUE(listRead) << "the program never read the list: " << ending.errors;
        EXPECT_EQ(ending.status, 0) << ending.errors;
        EXPECT_EQ(ending.errors.find("Sanitizer"), std::string::npos) << ending.errors;
        EXPECT_EQ(ending.errors.find("did not stop"), std::string::npos) << ending.errors;
        const std::string pending = readText(data.root / "Application Support" / "notifications" / "pending.json");
        EXPECT_NE(pending.find("\"daily\""), std::string::npos) << pending;
    }
}

// A SIGTERM while the program is still starting (it has just read the learner's preferences, its
// window is not up yet) ends it as a close does, with status 0, not killed by the signal.
TEST(ProgramExit, ASignalWhileStartingEndsAsAClose)
{
    DataFolder data;
    writeDatabase(data.database, 100, true);
    const fs::path preferences = platform::AppFolders(data.root).preferencesFile();
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, preferences.c_str(), IN_OPEN), 0);
    Running program = startProgram(data.root, {});
    pollfd read { watch, POLLIN, 0 };
    const bool opened = ::poll(&read, 1, 120'000) == 1;
    ::close(watch);
    ::kill(program.pid, SIGTERM);
    const Ending ending = waitForEnd(program);
    ASSERT_TRUE(opened) << "the program never read its preferences: " << ending.errors;
    EXPECT_EQ(ending.status, 0) << ending.errors;
    EXPECT_EQ(ending.errors.find("Sanitizer"), std::string::npos) << ending.errors;
}
