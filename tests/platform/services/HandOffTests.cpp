/*
 * Tests single-instance hand-off. The first claim on a data root becomes primary and exposes a
 * socket, and later claims on that root forward launch items to it; the primary's receiver sees
 * them only after the virtual main loop runs. RuntimeFolder points XDG_RUNTIME_DIR at a fresh
 * folder so the socket can be found there. sendRaw skips the client so hand-made messages can be
 * fed in and the OK or NO reply read. The tests also check that malformed messages are refused and
 * that the socket folder belongs to this user alone.
 */
#include "platform/services/InstanceHandOff.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A private runtime folder for the test's sockets, restored afterwards.
class RuntimeFolder {
public:
    explicit RuntimeFolder(unsigned mode = 0700)
    {
        // The pid and a per-process counter keep folders distinct across parallel test processes
        // and across several RuntimeFolders in one run.
        path = fs::temp_directory_path() / ("lexafy-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path);
        // chmod runs after creation because create_directories is subject to the umask; a 0755
        // mode lets a test offer a folder others may enter.
        chmod(path.c_str(), mode);
        if (const char* old = getenv("XDG_RUNTIME_DIR"))
            previous = old;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        // Restores the caller's value, or unsets it when none existed, so later tests see the
        // original environment.
        if (previous)
            setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(path);
    }
    fs::path path;

private:
    std::optional<std::string> previous;
    static inline int counter = 0;
};

// Sends raw bytes to the primary's socket, as a misbehaving client would; gives its reply.
std::string sendRaw(const fs::path& socketPath, const std::string& message)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // copy writes no terminating NUL; the zero-initialised address supplies it, so the path must
    // be shorter than sun_path.
    socketPath.native().copy(address.sun_path, socketPath.native().size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "no connection";
    }
    size_t done = 0;
    while (done < message.size()) {
        // MSG_NOSIGNAL turns a peer that closed early into an error instead of a SIGPIPE that
        // would kill the test; the loop stops and the reply is still read.
        ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // Half-closing the write side marks the end of the message, so the primary can judge it and
    // answer while we read until it closes.
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[64];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, size_t(n));
    close(fd);
    return reply;
}

// Gives the first .sock entry, or an empty path, which then makes the stat below fail.
fs::path onlySocket(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".sock")
            return entry.path();
    }
    return {};
}

} // namespace

TEST(HandOff, ASecondStartPassesItsItemToTheRunningOne)
{
    VirtualTime time;
    RuntimeFolder runtime;
    auto primary = InstanceHandOff::claim("/tmp/lexafy-root-a");
    ASSERT_NE(primary, nullptr);
    ASSERT_TRUE(primary->isPrimary());
    std::vector<LaunchItems> received;
    primary->setReceiver([&](const LaunchItems& items) { received.push_back(items); });

    struct stat st {};
    ASSERT_EQ(stat(onlySocket(runtime.path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto second = InstanceHandOff::claim("/tmp/lexafy-root-a");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isPrimary());
    EXPECT_TRUE(second->send({ "create_word", "/ignored/when/an/action/is/given.csv" }));
    EXPECT_TRUE(second->send({ std::nullopt, "/home/learner/words.csv" }));
    // A plain start asks for nothing but the window, and the running one is told of it.
    EXPECT_TRUE(second->send({}));
    // send has already returned true, yet nothing reaches the receiver until runUntilIdle drains
    // the loop.
    EXPECT_TRUE(received.empty()) << "delivered on the main loop";
    time.runUntilIdle();
    ASSERT_EQ(received.size(), 3u);
    // When an action is given, the path sent alongside it is dropped.
    EXPECT_EQ(received[0], (LaunchItems { "create_word", std::nullopt }));
    EXPECT_EQ(received[1], (LaunchItems { std::nullopt, "/home/learner/words.csv" }));
    EXPECT_EQ(received[2], LaunchItems {});

    // Another data root has its own instance.
    auto other = InstanceHandOff::claim("/tmp/lexafy-root-b");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isPrimary());

    // Once the running one ends, the next start takes over the root.
    primary.reset();
    second.reset();
    auto next = InstanceHandOff::claim("/tmp/lexafy-root-a");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isPrimary());
}

TEST(HandOff, AnythingButOneActionIdOneAbsolutePathOrAPlainStartIsDropped)
{
    VirtualTime time;
    RuntimeFolder runtime;
    auto primary = InstanceHandOff::claim("/tmp/lexafy-root-c");
    ASSERT_NE(primary, nullptr);
    std::vector<LaunchItems> received;
    primary->setReceiver([&](const LaunchItems& items) { received.push_back(items); });
    fs::path socketPath = onlySocket(runtime.path);

    // Each entry breaks one rule: empty or malformed action id, two items, relative path, a
    // 4096-byte path, an embedded NUL, an unknown keyword, show with or without an argument, or an
    // oversized message.
    const std::string refused[] = {
        "",
        "quick-action\n",
        "quick-action\ncreate word",
        "quick-action\ncreate_word\nfile\n/a.csv",
        "file\nrelative/words.csv",
        "file\n/" + std::string(4095, 'a'),
        std::string("file\n/a\0b.csv", 13),
        "open\n/a.csv",
        "show",
        "show\nnow",
        std::string(20000, 'x'),
    };
    for (const auto& message : refused)
        EXPECT_EQ(sendRaw(socketPath, message), "NO\n") << message.substr(0, 40);
    // This path is 4095 bytes, one below the refused case, and it is the only message delivered,
    // hence exactly one item below.
    EXPECT_EQ(sendRaw(socketPath, "file\n/" + std::string(4094, 'a')), "OK\n") << "just under 4 KiB";
    time.runUntilIdle();
    EXPECT_EQ(received.size(), 1u);

    auto second = InstanceHandOff::claim("/tmp/lexafy-root-c");
    // send reports false for a relative path and for an id containing a space and '!'.
    EXPECT_FALSE(second->send({ std::nullopt, "relative.csv" }));
    EXPECT_FALSE(second->send({ "bad id!", std::nullopt }));

}

TEST(HandOff, SocketsLiveOnlyInAFolderOfThisUserAlone)
{
    RuntimeFolder open(0755);
    auto folder = InstanceHandOff::socketFolder();
    ASSERT_TRUE(folder.has_value());
    // The 0755 folder is passed over; the folder returned must deny group and other access and be
    // owned by the current user.
    EXPECT_NE(*folder, open.path) << "a folder others may enter is not used";
    struct stat st {};
    ASSERT_EQ(stat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_uid, getuid());
}
