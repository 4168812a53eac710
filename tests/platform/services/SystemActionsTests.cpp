/*
 * Tests DesktopSystemActions, which opens addresses through the desktop's xdg-open and asks
 * xdg-mime for scheme handlers. It also covers RecordingSystemActions and the failure-notice hook.
 * FakeDesktopTools writes shell scripts with those names into a fresh temporary folder and makes
 * that folder the entire PATH for its lifetime. The actions under test therefore run the scripts,
 * and the tests read back the arguments xdg-open received. The cases cover which addresses may
 * open, argument passing, not waiting on the opener's children, results on the main loop, and
 * reading declared schemes from a property list.
 */
#include "platform/services/DesktopSystemActions.h"
#include "platform/services/RecordingSystemActions.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Stand-ins for the desktop's opener and handler query on a private PATH: xdg-open records its
// arguments one per line (and ends with `openerExit`, as it does without a browser); xdg-mime
// names a handler for mailto and lexafy-eng only.
class FakeDesktopTools {
public:
    // The folder name joins the process id with a counter, so fixtures in one process or in
    // parallel test processes never share a folder.
    explicit FakeDesktopTools(bool withOpener = true, int openerExit = 0)
    {
        folder = fs::temp_directory_path() / ("lexafy-xdg-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        record = folder / "opened.txt";
        // The opener appends each argument as its own line to the record file and then exits with
        // openerExit, so a nonzero exit looks like an opener that found no browser.
        if (withOpener)
            script("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.string() + "'; done\nexit "
                    + std::to_string(openerExit) + "\n");
        script("xdg-mime",
            "case \"$3\" in x-scheme-handler/mailto|x-scheme-handler/lexafy-eng) printf 'handler.desktop\\n' ;; *) printf '\\n' ;; esac\n");
        // PATH is saved only when set; if it was unset, the destructor sets it to an empty string.
        if (const char* old = getenv("PATH"))
            previousPath = old;
        // PATH holds only the fake folder, so the real desktop tools cannot be found. The scripts
        // reach the shell through their #! line and sleep by absolute path.
        setenv("PATH", folder.c_str(), 1);
    }
    ~FakeDesktopTools()
    {
        setenv("PATH", previousPath.c_str(), 1);
        fs::remove_all(folder);
    }

    // Reads one line per recorded argument; returns an empty list when nothing was opened and no
    // record file exists.
    std::vector<std::string> opened() const
    {
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path folder;
    fs::path record;

    void script(const std::string& name, const std::string& body)
    {
        fs::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        // Mode 0700 lets the owner run the script, which the lookup through PATH requires.
        chmod(path.c_str(), 0700);
    }

private:
    std::string previousPath;
    static inline int counter = 0;
};

// Whether the process runs: an ended one may stay a zombie for a while, which kill(pid, 0) still finds.
bool isRunning(pid_t pid)
{
    // Reads /proc/<pid>/stat and returns false when it cannot be read, as for an ended and reaped
    // process.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state letter follows ") " after the command name, and rfind skips any ')' inside that
    // name. In "1234 (sleep) S ..." the letter is 'S', so the process counts as running. A 'Z'
    // zombie counts as ended.
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z';
}

} // namespace

TEST(SystemActions, CanOpenWebAddressesMailAndDeclaredSchemesWithAHandler)
{
    FakeDesktopTools tools;
    DesktopSystemActions actions({ "lexafy-eng", "LEXAFY-FRA" });
    const struct {
        const char* url;
        bool canOpen;
    } cases[] = {
        { "https://example.com/words", true },
        { "HTTP://example.com", true },
        { "mailto:support@example.com", true },
        { "lexafy-eng://", true },
        { "lexafy-fra://", false }, // declared, but nothing handles it
        { "lexafy-spa://", false }, // not declared
        { "ftp://example.com", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "", false },
        { "no scheme at all", false },
        { "https://example.com/\nsecond line", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(actions.canOpenUrl(c.url), c.canOpen) << c.url;
}

TEST(SystemActions, OpensExactlyWhatItCanAsOneArgument)
{
    FakeDesktopTools tools;
    DesktopSystemActions actions({ "lexafy-eng" });
    // Spaces, quotes, a semicolon, an ampersand and $() must all reach the opener unchanged, as
    // one argument on one recorded line.
    const std::string tricky = "https://example.com/search?q=a b;touch '/tmp/x'&$(id)";
    EXPECT_TRUE(actions.openUrlAndWait(tricky));
    EXPECT_TRUE(actions.openUrlAndWait("lexafy-eng://"));
    EXPECT_FALSE(actions.openUrlAndWait("lexafy-spa://"));
    EXPECT_FALSE(actions.openUrlAndWait("ftp://example.com"));
    // Only the two addresses that can open reached the opener, in the order they were opened.
    EXPECT_EQ(tools.opened(), (std::vector<std::string> { tricky, "lexafy-eng://" }));
}

// An opener hands the address to a browser it leaves running, and that browser may keep the
// opener's output open for as long as it runs: the answer must not wait for it.
TEST(SystemActions, TheAnswerComesWhenTheOpenerExitsThoughItsChildKeepsItsOutputOpen)
{
    FakeDesktopTools tools;
    const fs::path childPid = tools.folder / "child.pid";
    // Replaces the recording opener with one that starts a long sleep in the background, writes
    // its pid and exits at once.
    tools.script("xdg-open", "/bin/sleep 30 &\necho $! > '" + childPid.string() + "'\nexit 0\n");
    DesktopSystemActions actions({});
    EXPECT_TRUE(actions.openUrlAndWait("https://lexafy.app/review"));
    pid_t child = 0;
    std::ifstream(childPid) >> child;
    ASSERT_GT(child, 0);
    // The child is still running, so openUrlAndWait answered when the opener exited rather than
    // when its child's output closed.
    EXPECT_TRUE(isRunning(child)) << "answered only once the browser had gone";
    // Ends the background sleep so it does not outlive the test.
    kill(child, SIGTERM);
}

TEST(SystemActions, WithoutAnOpenerNothingOpens)
{
    // Without an opener, even web and mail addresses count as unopenable, although xdg-mime still
    // names a mail handler.
    FakeDesktopTools tools(false);
    DesktopSystemActions actions({ "lexafy-eng" });
    EXPECT_FALSE(actions.canOpenUrl("https://example.com"));
    EXPECT_FALSE(actions.canOpenUrl("mailto:a@example.com"));
}

TEST(SystemActions, TheCallerHearsOnTheMainLoopWhetherTheAddressOpened)
{
    VirtualTime time;
    std::vector<std::string> notices;
    setOpenUrlFailureNotice([&](const std::string& url) { notices.push_back(url); });
    const struct {
        const char* name;
        bool withOpener;
        int openerExit;
        const char* url;
        bool opened;
    } cases[] = {
        { "opened", true, 0, "https://lexafy.app/en/support", true },
        { "no opener", false, 0, "https://lexafy.app/en/support", false },
        { "the opener finds no browser", true, 3, "https://lexafy.app/review", false },
        { "no handler for the scheme", true, 0, "lexafy-spa://", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktopTools tools(c.withOpener, c.openerExit);
        // lexafy-spa is declared here, so the last case fails only because xdg-mime names no
        // handler for it.
        DesktopSystemActions actions({ "lexafy-spa" });
        std::optional<bool> told;
        actions.openUrlAndTell(c.url, [&](bool opened) { told = opened; });
        // The callback is never called during openUrlAndTell itself; the result arrives only once
        // the main loop runs.
        EXPECT_FALSE(told.has_value()) << "told on the main loop, later";
        time.runUntilIdle();
        EXPECT_EQ(told, std::optional<bool>(c.opened));
        // With a callback of its own, a failed open never reaches the default failure notice.
        EXPECT_TRUE(notices.empty()) << "a caller that hears the result says it itself";
    }
    // Clears the hook so later tests do not push into this test's vector.
    setOpenUrlFailureNotice(nullptr);
}

// A caller that hands on no result of its own leaves a failure to the default notice; the fake
// desktop tells its result the same way.
TEST(SystemActions, WithoutAResultOfItsOwnAFailureGetsTheNotice)
{
    VirtualTime time;
    std::vector<std::string> notices;
    setOpenUrlFailureNotice([&](const std::string& url) { notices.push_back(url); });
    // Opens succeed until setOpens(false); only the failed open without a callback reaches the
    // notice, while the one with a callback is told false.
    RecordingSystemActions actions;
    actions.openUrl("https://lexafy.app/en/faq");
    actions.setOpens(false);
    actions.openUrl("https://lexafy.app/en/support");
    std::optional<bool> told;
    actions.openUrl("https://lexafy.app/en/courses", [&](bool opened) { told = opened; });
    EXPECT_TRUE(notices.empty()) << "on the main loop, later";
    time.runUntilIdle();
    EXPECT_EQ(notices, std::vector<std::string> { "https://lexafy.app/en/support" });
    EXPECT_EQ(told, std::optional<bool>(false));
    // All three addresses are recorded, whether or not they opened.
    EXPECT_EQ(actions.openedUrls().size(), 3u);
    setOpenUrlFailureNotice(nullptr);
}

TEST(SystemActions, DeclaredSchemesComeFromThePropertyList)
{
    const std::string plist = R"(<plist><dict><key>CFBundleDisplayName</key><string>Lexafy</string>
        <key>LSApplicationQueriesSchemes</key><array><string>lexafy-eng</string><string>Lexafy-Fra</string></array>
        <key>Other</key><array><string>nope</string></array></dict></plist>)";
    // Only strings in the array after LSApplicationQueriesSchemes count, lowercased; arrays under
    // other keys are ignored, and no such key gives an empty list.
    EXPECT_EQ(DesktopSystemActions::declaredSchemes(plist), (std::vector<std::string> { "lexafy-eng", "lexafy-fra" }));
    EXPECT_TRUE(DesktopSystemActions::declaredSchemes("<plist><dict></dict></plist>").empty());
}

// The desktop has no in-app rating prompt: the rating opens the store's review page instead.
TEST(SystemActions, TheDesktopHasNoInAppRatingPrompt)
{
    FakeDesktopTools tools;
    DesktopSystemActions actions({});
    // canRequestReview is false even with working desktop tools on PATH.
    EXPECT_FALSE(actions.canRequestReview());
}
