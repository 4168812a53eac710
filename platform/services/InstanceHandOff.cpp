/*
 * Lets one running instance per data root own that root and receive launch requests from later
 * instances over a Unix socket. claim() hashes the root's canonical path into a lock file name and
 * a socket name inside a private folder. Whoever wins the exclusive flock becomes primary and
 * starts a listener thread; the others stay secondary and may only send(). A sender writes a kind
 * line plus a value, half-closes, and waits for "OK\n". The listener checks the peer's user,
 * decodes the message and posts it to the main loop for the receiver given to setReceiver().
 */
#include "platform/services/InstanceHandOff.h"

#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "platform/base/RunLoop.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaximumMessageBytes = 8192;
constexpr size_t kMaximumActionBytes = 128;

// An id is 1 to 128 characters from letters, digits, underscore, hyphen and dot, so it never holds
// the newline that separates kind from value.
bool isActionId(const std::string& id)
{
    if (id.empty() || id.size() > kMaximumActionBytes)
        return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// The path must start with '/', stay under kMaximumPathBytes and hold no NUL or newline, so the
// value stays one line.
bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/' && path.size() < InstanceHandOff::kMaximumPathBytes && path.find('\0') == std::string::npos
        && path.find('\n') == std::string::npos;
}

// A private folder is ours alone: owned by this user, a real folder, nobody else may enter it.
bool isPrivateFolder(const fs::path& folder)
{
    struct stat st {};
    // lstat is used rather than stat, so a symbolic link to a folder is not accepted; all of the
    // group and other bits (0077) must be clear.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

// The comparison uses >= because sun_path needs room for a terminating zero. The address is zeroed
// first, so the copied bytes are followed by zeros.
bool fillAddress(const fs::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& p = path.native();
    if (p.size() >= sizeof address.sun_path)
        return false;
    p.copy(address.sun_path, p.size());
    return true;
}

// The result is ignored. Once the timeout passes, a blocking send or recv fails, and writeAll or
// readAll then report failure.
void setTimeout(int fd, int option, int seconds)
{
    timeval tv {};
    tv.tv_sec = seconds;
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL makes a peer that closed early give an error instead of SIGPIPE. A partial
        // write continues from `done`; EINTR retries.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads until the peer closes its side; nothing when it sends more than `limit` or times out.
std::optional<std::string> readAll(int fd, size_t limit)
{
    std::string data;
    char buffer[1024];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return data;
        data.append(buffer, size_t(n));
        // The limit is checked after each append. With limit 16, a 17-byte reply is refused even
        // though the data so far was read.
        if (data.size() > limit)
            return std::nullopt;
    }
}

} // namespace

struct InstanceHandOff::Impl {
    fs::path socketPath;
    bool isPrimary = false;
    int lockFd = -1;
    int listenFd = -1;
    int wake[2] = { -1, -1 };
    std::thread listener;
    std::mutex mutex;
    // This pointer is never replaced: setReceiver assigns through it under the mutex, and handle
    // posts only weak copies. A task that runs after the Impl is destroyed therefore calls
    // nothing.
    std::shared_ptr<std::function<void(const LaunchItems&)>> receiver = std::make_shared<std::function<void(const LaunchItems&)>>();

    // Wakes the listener with one byte on the pipe and joins it before closing anything it polls.
    // The lock closes last, so the root stays claimed until the socket file is gone.
    ~Impl()
    {
        if (listener.joinable()) {
            char c = 0;
            [[maybe_unused]] auto ignored = ::write(wake[1], &c, 1);
            listener.join();
        }
        if (listenFd >= 0) {
            close(listenFd);
            unlink(socketPath.c_str());
        }
        for (int fd : wake) {
            if (fd >= 0)
                close(fd);
        }
        if (lockFd >= 0)
            close(lockFd); // releases the claim
    }

    // Waits with no timeout on both descriptors. Connections are served one at a time on this
    // thread, so a stalled sender holds up the next one for up to the 2-second timeouts.
    void listen()
    {
        for (;;) {
            pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            int ready = poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // The wake check comes before accept, so a shutdown wins over a pending connection; a
            // poll error also ends the thread.
            if (ready < 0 || (fds[1].revents & POLLIN))
                return;
            if (fds[0].revents & POLLIN) {
                int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    handle(connection);
                    close(connection);
                }
            }
        }
    }

    void handle(int connection)
    {
        ucred peer {};
        socklen_t size = sizeof peer;
        // SO_PEERCRED gives the connecting process's credentials; only the same user is served.
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
            log("Hand-off refused: the peer is another user");
            return;
        }
        setTimeout(connection, SO_RCVTIMEO, 2);
        setTimeout(connection, SO_SNDTIMEO, 2);
        auto message = readAll(connection, kMaximumMessageBytes);
        auto items = message ? decode(*message) : std::nullopt;
        if (!items) {
            log("Hand-off dropped: not one quick action, one absolute path or a plain start");
            writeAll(connection, "NO\n");
            return;
        }
        std::weak_ptr<std::function<void(const LaunchItems&)>> weak;
        {
            std::lock_guard lock(mutex);
            weak = receiver;
        }
        // The reply "OK\n" is sent once the items are posted, not after the receiver has run.
        mainLoop().post([weak, items = *items] {
            if (auto r = weak.lock(); r && *r)
                (*r)(items);
        });
        writeAll(connection, "OK\n");
    }
};

InstanceHandOff::InstanceHandOff(std::unique_ptr<Impl> impl)
    : m(std::move(impl))
{
}

InstanceHandOff::~InstanceHandOff() = default;

// XDG_RUNTIME_DIR is used when it is absolute and private. Otherwise /tmp/lexafy-UID is made with
// mode 0700. An existing folder is accepted only if it passes the same privacy check, else
// nullopt.
std::optional<fs::path> InstanceHandOff::socketFolder()
{
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && isPrivateFolder(runtime))
        return fs::path(runtime);
    fs::path folder = fs::path("/tmp") / ("lexafy-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

std::unique_ptr<InstanceHandOff> InstanceHandOff::claim(const fs::path& dataRoot)
{
    auto folder = socketFolder();
    if (!folder) {
        log("Hand-off: no private folder for the socket");
        return nullptr;
    }
    std::error_code ec;
    // weakly_canonical makes different spellings of one root give the same key; errors land in ec
    // and are not checked. The key is the first 16 hex characters of the MD5, shared by the socket
    // and lock names.
    fs::path root = fs::weakly_canonical(fs::absolute(dataRoot, ec), ec);
    const std::string key = md5Hex(root.string()).substr(0, 16);
    auto impl = std::make_unique<Impl>();
    impl->socketPath = *folder / ("lexafy-" + key + ".sock");
    sockaddr_un address {};
    if (!fillAddress(impl->socketPath, address)) {
        log("Hand-off: the socket path is too long");
        return nullptr;
    }

    fs::path lockPath = *folder / ("lexafy-" + key + ".lock");
    // O_NOFOLLOW refuses a symbolic link at the lock path. The lock file is never deleted; only
    // the flock marks the claim.
    impl->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (impl->lockFd < 0) {
        log("Hand-off: the lock file cannot be opened");
        return nullptr;
    }
    // LOCK_NB keeps claim from waiting. On failure this instance becomes secondary, with lockFd
    // -1, and keeps socketPath for send().
    if (flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
        // Another instance holds the root.
        close(impl->lockFd);
        impl->lockFd = -1;
        return std::unique_ptr<InstanceHandOff>(new InstanceHandOff(std::move(impl)));
    }

    impl->isPrimary = true;
    // bind fails on an existing file, so the leftover socket is removed first; only the lock
    // holder does this.
    unlink(impl->socketPath.c_str()); // left by an instance that crashed
    impl->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Any failure here still yields a primary, since it holds the lock, but no listener starts and
    // hand-offs to it fail.
    if (impl->listenFd < 0 || bind(impl->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || chmod(impl->socketPath.c_str(), 0600) != 0 || ::listen(impl->listenFd, 8) != 0 || pipe2(impl->wake, O_CLOEXEC) != 0) {
        log("Hand-off: cannot listen on the socket");
        return std::unique_ptr<InstanceHandOff>(new InstanceHandOff(std::move(impl))); // primary without hand-offs
    }
    Impl* raw = impl.get();
    // The thread keeps the raw pointer; the destructor joins it before the Impl's members are
    // destroyed.
    impl->listener = std::thread([raw] { raw->listen(); });
    return std::unique_ptr<InstanceHandOff>(new InstanceHandOff(std::move(impl)));
}

bool InstanceHandOff::isPrimary() const
{
    return m->isPrimary;
}

void InstanceHandOff::setReceiver(std::function<void(const LaunchItems&)> receiver)
{
    std::lock_guard lock(m->mutex);
    *m->receiver = std::move(receiver);
}

// Exactly one kind goes out, and a quick action wins over a file path. For example, action
// "open.deck" gives "quick-action\nopen.deck"; with neither set, the message is "show\n".
std::optional<std::string> InstanceHandOff::encode(const LaunchItems& items)
{
    if (items.quickAction)
        return isActionId(*items.quickAction) ? std::optional<std::string>("quick-action\n" + *items.quickAction) : std::nullopt;
    if (items.filePath)
        return isAbsolutePath(*items.filePath) ? std::optional<std::string>("file\n" + *items.filePath) : std::nullopt;
    return std::string("show\n");
}

// Splits at the first newline. "show\n" gives empty items, "show\nx" is refused, and "file\n/a/b"
// sets filePath.
std::optional<LaunchItems> InstanceHandOff::decode(const std::string& message)
{
    auto newline = message.find('\n');
    if (newline == std::string::npos)
        return std::nullopt;
    std::string kind = message.substr(0, newline);
    std::string value = message.substr(newline + 1);
    LaunchItems items;
    if (kind == "quick-action" && isActionId(value))
        items.quickAction = value;
    else if (kind == "file" && isAbsolutePath(value))
        items.filePath = value;
    else if (kind != "show" || !value.empty())
        return std::nullopt;
    return items;
}

bool InstanceHandOff::send(const LaunchItems& items)
{
    // A primary never hands off to itself.
    if (m->isPrimary)
        return false;
    auto message = encode(items);
    if (!message) {
        log("Hand-off not sent: not one quick action or one absolute path");
        return false;
    }
    sockaddr_un address {};
    if (!fillAddress(m->socketPath, address))
        return false;
    // The running instance may be between claiming the root and listening; give it a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            int error = errno;
            close(fd);
            if (error != ENOENT && error != ECONNREFUSED)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        setTimeout(fd, SO_RCVTIMEO, 5);
        setTimeout(fd, SO_SNDTIMEO, 5);
        // shutdown(SHUT_WR) gives the listener's readAll its end of data. The reply is capped at
        // 16 bytes, and only the exact "OK\n" counts.
        bool ok = writeAll(fd, *message) && shutdown(fd, SHUT_WR) == 0;
        auto reply = ok ? readAll(fd, 16) : std::nullopt;
        close(fd);
        return reply && *reply == "OK\n";
    }
    return false;
}

} // namespace platform
