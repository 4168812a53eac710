/*
 * Resolves the process's data root, hands out its sub-folders (created owner-only on demand) and
 * implements the non-throwing file helpers declared beside it. shared() builds the process
 * instance lazily from defaultRoot() under g_sharedMutex, and configure() replaces it with a new
 * one. Both keep every instance in g_instances, so references handed out earlier stay valid.
 * Folder accessors go through folder(), which creates only after checkRoot() accepts the root.
 * Reads go through readOpenFile on a descriptor checked with fstat; writes replace a file by
 * writing a temporary beside it, syncing it and renaming it over the target.
 */
#include "platform/base/AppFolders.h"

#include "platform/base/Bundle.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Guards g_instances and g_shared; shared() and configure() both hold it, so lazy creation and
// replacement never interleave.
std::mutex g_sharedMutex;
std::vector<std::unique_ptr<AppFolders>> g_instances; // earlier ones stay alive for old references
// Points at the last element of g_instances; null until shared() or configure() first runs.
AppFolders* g_shared = nullptr;

// Builds the message every failure in this file carries: the path in double quotes, a colon, then
// the reason, e.g. "/a/b": already exists.
std::string describe(const fs::path& path, const std::string& what)
{
    std::string out = "\"";
    out += path.string();
    out += "\": ";
    out += what;
    return out;
}

// Callers pass a saved copy of errno, because later calls may overwrite it before the text is
// built.
std::string errnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

} // namespace

AppFolders::AppFolders(fs::path root)
    : m_root(std::move(root))
{
}

std::optional<fs::path> AppFolders::defaultRoot()
{
    // XDG_DATA_HOME counts only when set, non-empty and absolute; a relative value falls through
    // to HOME instead of being resolved against the working directory.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "lexafy";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".local" / "share" / "lexafy";
    // Without HOME, the user-database entry of the effective user supplies the home folder.
    if (auto account = accountHome())
        return *account / ".local" / "share" / "lexafy";
    // Never a shared folder such as /tmp: others could read or plant the learner's files there.
    return std::nullopt;
}

std::optional<fs::path> AppFolders::accountHome()
{
    // sysconf may give -1 when the system suggests no size; the buffer then holds 16384 bytes for
    // the strings getpwuid_r copies into it.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Fails when the lookup errs, finds no entry for the effective user, or the entry has no home
    // field.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    const fs::path home(found->pw_dir);
    // An empty or relative home field is refused, so the data root never depends on the working
    // directory.
    if (home.empty() || !home.is_absolute())
        return std::nullopt;
    return home;
}

FileStatus AppFolders::checkRoot() const
{
    struct stat info {};
    // lstat rather than stat, so a symbolic link is reported as itself and not as the folder it
    // points to.
    if (::lstat(m_root.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return FileStatus::success(); // created on first use, private to this user
        return FileStatus::failure(describe(m_root, errnoText(errno)));
    }
    if (S_ISLNK(info.st_mode))
        return FileStatus::failure(describe(m_root, "is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return FileStatus::failure(describe(m_root, "is not a folder"));
    // Ownership is compared with the effective user, the same one that creates and reads the files
    // under the root.
    if (info.st_uid != ::geteuid())
        return FileStatus::failure(describe(m_root, "belongs to another user"));
    return FileStatus::success();
}

// Scans from index 1 and takes the first match: {"app", "--data-dir", "/d"} and {"app",
// "--data-dir=/d"} both give /d. A bare --data-dir as the last argument is skipped, and
// "--data-dirx" does not match because the character after the flag must be '='.
std::optional<fs::path> AppFolders::dataDirFromArguments(int argc, const char* const* argv)
{
    constexpr std::string_view kFlag = "--data-dir";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == kFlag && i + 1 < argc)
            return fs::path(argv[i + 1]);
        if (arg.starts_with(kFlag) && arg.size() > kFlag.size() && arg[kFlag.size()] == '=')
            return fs::path(arg.substr(kFlag.size() + 1));
    }
    return std::nullopt;
}

AppFolders& AppFolders::shared()
{
    std::lock_guard lock(g_sharedMutex);
    // Only the first call with no prior configure() creates the default instance; later calls
    // return that same one.
    if (!g_shared) {
        auto root = defaultRoot();
        // fatal() ends the process, so the dereference below runs only with a root.
        if (!root)
            fatal("no home folder for the application's data (HOME is not set and the account has none); start with --data-dir DIR");
        g_instances.push_back(std::make_unique<AppFolders>(*root));
        g_shared = g_instances.back().get();
    }
    return *g_shared;
}

void AppFolders::configure(fs::path root)
{
    std::lock_guard lock(g_sharedMutex);
    // The root is made absolute now, so a later change of working directory does not move the
    // data. The previous instance stays in g_instances with its old root.
    g_instances.push_back(std::make_unique<AppFolders>(fs::absolute(root)));
    g_shared = g_instances.back().get();
}

fs::path AppFolders::folder(std::string_view name) const
{
    fs::path path = m_root / name;
    std::error_code ec;
    // A root that is a link or someone else's folder is refused at start; it is never created
    // into or chmodded here.
    if (!fs::is_directory(path, ec) && checkRoot()) {
        // create_directories applies the umask, so the root and the folder are then set to 0700
        // explicitly.
        fs::create_directories(path, ec);
        ::chmod(m_root.c_str(), 0700);
        ::chmod(path.c_str(), 0700);
    }
    return path;
}

// Each accessor names a fixed sub-folder of the root and may create it; the two preference files
// share "Preferences", where the folder is created but the files are not.
fs::path AppFolders::applicationSupport() const { return folder("Application Support"); }
fs::path AppFolders::documents() const { return folder("Documents"); }
fs::path AppFolders::caches() const { return folder("Caches"); }
fs::path AppFolders::tmp() const { return folder("tmp"); }
fs::path AppFolders::preferencesFile() const { return folder("Preferences") / "preferences.json"; }
fs::path AppFolders::secretsFile() const { return folder("Preferences") / "secrets.json"; }

namespace files {

// symlink_status does not follow links, so a dangling symbolic link still counts as existing; a
// path that cannot be examined reports false.
bool exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool isDirectory(const fs::path& path)
{
    std::error_code ec;
    // is_directory follows links, so a link to a folder counts as a folder.
    return fs::is_directory(path, ec);
}

bool isRegularFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isSymbolicLink(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool makePrivate(const fs::path& path)
{
    // O_NOFOLLOW makes open fail on a symbolic link and O_NONBLOCK keeps a FIFO from blocking the
    // open; fchmod then acts on the very object that was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool done = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return done;
}

FileStatus createDirectories(const fs::path& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        return FileStatus::failure(describe(path, ec.message()));
    return FileStatus::success();
}

FileStatus copy(const fs::path& from, const fs::path& to)
{
    // An existing target is refused up front, so the copy never merges into or overwrites
    // anything; copy_symlinks copies links as links instead of their targets.
    if (files::exists(to))
        return FileStatus::failure(describe(to, "already exists"));
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec)
        return FileStatus::failure(describe(from, ec.message()));
    return FileStatus::success();
}

// Example: file a.json with stamp 100 tries a.json.corrupt-100, then a.json.corrupt-100-1, -2 and
// so on up to the first free name. `aside` receives that name before the move, even if the move
// then fails.
FileStatus moveAsideAsCorrupt(const fs::path& file, int64_t stamp, fs::path* aside)
{
    fs::path target = file;
    target += ".corrupt-" + std::to_string(stamp);
    for (int n = 1; files::exists(target); ++n) {
        target = file;
        target += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    if (aside)
        *aside = target;
    return move(file, target);
}

// Both checks use symlink_status, so a symbolic link is moved as the link itself.
FileStatus move(const fs::path& from, const fs::path& to)
{
    if (!files::exists(from))
        return FileStatus::failure(describe(from, "does not exist"));
    if (files::exists(to))
        return FileStatus::failure(describe(to, "already exists"));
    // renameat2 with RENAME_NOREPLACE closes the window between the check and the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return FileStatus::success();
    const int error = errno;
    if (error == EEXIST)
        return FileStatus::failure(describe(to, "already exists"));
    // Only errors meaning the rename cannot be done this way (across file systems, or a flag the
    // kernel or file system does not support) fall back to copying; any other error is final.
    if (error != EXDEV && error != EINVAL && error != ENOSYS)
        return FileStatus::failure(describe(from, errnoText(error)));
    // The copy completes before the source is removed; if removal then fails, both trees remain
    // and that failure is returned.
    if (auto status = files::copy(from, to); !status)
        return status;
    return files::remove(from);
}

FileStatus remove(const fs::path& path)
{
    if (!files::exists(path))
        return FileStatus::failure(describe(path, "does not exist"));
    std::error_code ec;
    // remove_all deletes a single file or a whole tree; on a symbolic link it removes the link,
    // not what it points to.
    fs::remove_all(path, ec);
    if (ec)
        return FileStatus::failure(describe(path, ec.message()));
    return FileStatus::success();
}

FileStatus removeIfExists(const fs::path& path)
{
    return files::exists(path) ? files::remove(path) : FileStatus::success();
}

namespace {

// Reads the whole of an open file in large blocks (a byte-wise stream read of the 2.5 MB seed was
// most of the first start's work). Anything but a regular file is refused: a folder would only fail
// halfway with an error of the stream.
std::optional<Bytes> readOpenFile(int fd, const fs::path& path, std::string* error)
{
    // Records the message when the caller asked for one and returns nullopt, so every failure
    // leaves the same way.
    auto fail = [&](const std::string& what) -> std::optional<Bytes> {
        if (error)
            *error = describe(path, what);
        return std::nullopt;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(errnoText(errno));
    if (S_ISDIR(info.st_mode))
        return fail("is a folder");
    if (!S_ISREG(info.st_mode))
        return fail("is not a regular file");
    Bytes bytes;
    // st_size only sizes the reservation; the loop reads until end of file instead of trusting it.
    bytes.reserve(static_cast<size_t>(info.st_size));
    constexpr size_t kBlock = 1 << 16;
    for (;;) {
        const size_t at = bytes.size();
        // Grows by one 64 KiB block, reads into its tail, then trims to what arrived; e.g. a 100
        // 000-byte file takes reads of 65 536 and 34 464 bytes and a third returning 0.
        bytes.resize(at + kBlock);
        const ssize_t n = ::read(fd, bytes.data() + at, kBlock);
        // An interrupted read drops the unused block and retries.
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            const int readError = errno;
            return fail(errnoText(readError));
        }
        bytes.resize(at + static_cast<size_t>(n));
        if (n == 0)
            return bytes;
    }
}

// Closes the descriptor on every return path of the read functions; the negative value of a failed
// open is left alone.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<Bytes> readBytes(const fs::path& path, std::string* error)
{
    FileDescriptor file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) }; // a pipe never blocks the read
    if (file.fd < 0) {
        if (error)
            *error = describe(path, errnoText(errno));
        return std::nullopt;
    }
    return readOpenFile(file.fd, path, error);
}

std::optional<Bytes> readPrivateBytes(const fs::path& path, std::string* error)
{
    // O_NOFOLLOW turns a symbolic link into an ELOOP failure, which is reported by name below.
    FileDescriptor file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) };
    if (file.fd < 0) {
        const int openError = errno;
        if (error)
            *error = describe(path, openError == ELOOP ? "is a symbolic link" : errnoText(openError));
        return std::nullopt;
    }
    struct stat info {};
    // Checked on the opened descriptor, so the type, owner and mode tested belong to the file that
    // is then read.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = describe(path, "is not a regular file");
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        if (error)
            *error = describe(path, "belongs to another user");
        return std::nullopt;
    }
    // Any group or other bit (mask 077) triggers fchmod to 0600: mode 0644 becomes 0600, while
    // 0400 is left as it is.
    if ((info.st_mode & 077) != 0 && ::fchmod(file.fd, 0600) != 0) {
        if (error)
            *error = describe(path, "cannot be made private: " + errnoText(errno));
        return std::nullopt;
    }
    return readOpenFile(file.fd, path, error);
}

std::optional<std::string> readText(const fs::path& path, std::string* error)
{
    auto bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    // The bytes are copied unchanged; no text encoding is checked.
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

FileStatus writeBytes(const fs::path& path, const void* data, size_t size, unsigned mode)
{
    // Process id plus counter keeps temporary names distinct within and across processes, e.g.
    // dir/prefs.json is first written through "dir/.prefs.json.tmp-<pid>-0".
    static std::atomic<uint64_t> counter { 0 };
    // The temporary sits in the target's own folder so the final rename stays on one file system
    // and replaces the file in one step.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string tempName = ".";
    tempName += path.filename().string();
    tempName += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const fs::path temp = folder / tempName;
    // O_EXCL refuses an existing name, so a leftover temporary is never written into.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return FileStatus::failure(describe(temp, errnoText(errno)));
    ::fchmod(fd, static_cast<mode_t>(mode)); // the umask must not widen or narrow the mode asked for
    const auto* p = static_cast<const char*>(data);
    size_t left = size;
    // Partial writes advance the pointer and loop; a write of zero bytes counts as an error so the
    // loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return FileStatus::failure(describe(temp, errnoText(error)));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data reaches the disk before the rename, so the name never points at contents still held
    // only in memory.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return FileStatus::failure(describe(temp, errnoText(error)));
    }
    // rename replaces an existing target in one step: readers see the old file or the new one,
    // never a half-written one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return FileStatus::failure(describe(path, errnoText(error)));
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileStatus::success();
}

FileStatus writeBytes(const fs::path& path, const Bytes& bytes, unsigned mode)
{
    return writeBytes(path, bytes.data(), bytes.size(), mode);
}

FileStatus writeText(const fs::path& path, std::string_view text, unsigned mode)
{
    return writeBytes(path, text.data(), text.size(), mode);
}

std::optional<int64_t> creationDate(const fs::path& path)
{
    // Both times are requested; the birth time is used only when the file system filled it in (its
    // bit set in stx_mask).
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    if (info.stx_mask & STATX_BTIME)
        return static_cast<int64_t>(info.stx_btime.tv_sec);
    return static_cast<int64_t>(info.stx_mtime.tv_sec);
}

std::optional<int64_t> modificationDate(const fs::path& path)
{
    struct stat info {};
    // stat follows links, so a link reports its target's time.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<int64_t>(info.st_mtim.tv_sec);
}

std::optional<uint64_t> size(const fs::path& path)
{
    std::error_code ec;
    // A folder or a missing path gives an error and so nullopt.
    const auto n = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return static_cast<uint64_t>(n);
}

std::vector<std::string> list(const fs::path& folder, std::string* error)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The iterator never yields "." or ".."; iteration stops at the first error, and names read
    // until then are still returned with the message in `error`.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec && error)
        *error = describe(folder, ec.message());
    // Sorted by byte value, since directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace files

} // namespace platform
