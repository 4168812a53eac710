#pragma once

#include "platform/base/PreferenceValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The outcome of a file operation: success, or the reason it failed (a message for people, naming
// the path).
struct FileStatus {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
    static FileStatus success() { return {}; }
    static FileStatus failure(std::string message) { return FileStatus { message.empty() ? "failed" : std::move(message) }; }
};

// The application's folders under one data root: by default $XDG_DATA_HOME/lexafy (or
// ~/.local/share/lexafy, the home coming from $HOME or else the account's entry), or the folder
// given with --data-dir. Each folder is created (mode 0700) when first asked for, only under a root
// that passes checkRoot(). Thread-safe.
class AppFolders {
public:
    explicit AppFolders(std::filesystem::path root);

    // The process's folders. configure() sets the root before first use (from --data-dir).
    static AppFolders& shared();
    static void configure(std::filesystem::path root);
    // Nothing when no home folder is known: the application then refuses to start rather than use a
    // shared folder.
    static std::optional<std::filesystem::path> defaultRoot();
    // The home folder of the process's account in the user database.
    static std::optional<std::filesystem::path> accountHome();
    // The value of "--data-dir DIR" or "--data-dir=DIR", if given.
    static std::optional<std::filesystem::path> dataDirFromArguments(int argc, const char* const* argv);

    const std::filesystem::path& root() const { return m_root; }
    // Success when the root is missing (it will be created) or is a folder of this user; a symbolic
    // link, a file or another user's folder is refused.
    FileStatus checkRoot() const;
    std::filesystem::path applicationSupport() const; // "Application Support"
    std::filesystem::path documents() const;          // "Documents"
    std::filesystem::path caches() const;             // "Caches"
    std::filesystem::path tmp() const;                // "tmp"

    // The preference files, inside "Preferences".
    std::filesystem::path preferencesFile() const;
    std::filesystem::path secretsFile() const;

private:
    std::filesystem::path folder(std::string_view name) const;

    std::filesystem::path m_root;
};

// File helpers. None throws; failures come back as FileStatus or nullopt with the reason in `error`.
namespace files {

bool exists(const std::filesystem::path& path);
bool isDirectory(const std::filesystem::path& path);
bool isRegularFile(const std::filesystem::path& path); // follows links
bool isSymbolicLink(const std::filesystem::path& path);
// Makes a file (not a link) readable and writable by its owner alone; false when it could not.
bool makePrivate(const std::filesystem::path& path);
FileStatus createDirectories(const std::filesystem::path& path);
// Moves (renames, or copies and removes across file systems). Fails when `to` exists.
FileStatus move(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves a damaged file aside as "<file>.corrupt-<stamp>" (with "-<n>" when that name is taken) so a
// new one can start; `aside` receives the name used.
FileStatus moveAsideAsCorrupt(const std::filesystem::path& file, int64_t stamp, std::filesystem::path* aside);
// Copies a file or a folder tree. Fails when `to` exists.
FileStatus copy(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file or a whole folder tree. Removing what does not exist fails.
FileStatus remove(const std::filesystem::path& path);
// Removes when present; absence is success.
FileStatus removeIfExists(const std::filesystem::path& path);

// Reads the whole file; a folder or anything else that is no regular file is an error.
std::optional<Bytes> readBytes(const std::filesystem::path& path, std::string* error = nullptr);
// Reads a file that must be readable by its owner alone (secrets): a symbolic link, anything but a
// regular file, or a file of another user is refused; a file others may read is made 0600 first.
std::optional<Bytes> readPrivateBytes(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<std::string> readText(const std::filesystem::path& path, std::string* error = nullptr);
// Replaces the file atomically (temporary file, flush, rename). `mode` applies to new files.
FileStatus writeBytes(const std::filesystem::path& path, const void* data, size_t size, unsigned mode = 0644);
FileStatus writeBytes(const std::filesystem::path& path, const Bytes& bytes, unsigned mode = 0644);
FileStatus writeText(const std::filesystem::path& path, std::string_view text, unsigned mode = 0644);

// When the file or folder was created (Unix seconds); the modification time where the file system
// keeps no birth time; nullopt when it cannot be read.
std::optional<int64_t> creationDate(const std::filesystem::path& path);
std::optional<int64_t> modificationDate(const std::filesystem::path& path);
std::optional<uint64_t> size(const std::filesystem::path& path);
// The names in a folder (hidden ones included), sorted.
std::vector<std::string> list(const std::filesystem::path& folder, std::string* error = nullptr);

} // namespace files

} // namespace platform
