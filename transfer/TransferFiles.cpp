/*
 * Checks and performs the file work of imports and exports. Names from import files pass
 * isPlainName before any path is built. Media and documents are size-checked before reading and
 * again after, and MediaFiles caches media per name. A written file goes first to a scratch path
 * and is then published by flush, rename and folder flush. Every failure leaves as an rx::Error
 * from TransferMessages, with the system cause logged.
 */
#include "transfer/TransferFiles.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "platform/base/AppFolders.h"
#include "platform/rx/Error.h"
#include "transfer/TransferMessages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace transfer {

bool isPlainName(std::string_view name)
{
    // "photo.jpg" passes, while "a/b", ".." and a 201-byte name fail. Bytes of 0x80 and above
    // pass, so UTF-8 names are accepted.
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        // Values below 0x20 include NUL. 0x7f is DEL.
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::optional<Blob> readMediaFile(const fs::path& folder, const std::string& name, MediaKind kind, const std::string& shownName)
{
    if (!isPlainName(name))
        return std::nullopt;
    const fs::path path = folder / name;
    // A symbolic link is treated as missing, even when it points at a regular file.
    if (platform::files::isSymbolicLink(path) || !platform::files::isRegularFile(path))
        return std::nullopt;
    // Both caps are 20 << 20 = 20,971,520 bytes.
    const uint64_t cap = kind == MediaKind::Picture ? kMaxPictureBytes : kMaxRecordingBytes;
    // When the size cannot be found, the file is still read, and the check after the read applies.
    if (auto size = platform::files::size(path); size && *size > cap)
        throw fileError(kind == MediaKind::Picture ? message::kPictureTooLarge : message::kRecordingTooLarge, shownName);
    auto bytes = platform::files::readBytes(path);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > cap) // it grew after the check
        throw fileError(kind == MediaKind::Picture ? message::kPictureTooLarge : message::kRecordingTooLarge, shownName);
    return std::move(*bytes);
}

MediaFiles::MediaFiles(fs::path folder)
    : m_folder(std::move(folder))
{
}

ImportMedia::Bytes MediaFiles::read(const std::string& name, MediaKind kind, const std::string& shownName)
{
    if (auto it = m_read.find(name); it != m_read.end())
        return it->second;
    // Only a result is cached, including "nothing". A throw stores no entry, so a later call for
    // the same name tries and throws again.
    auto bytes = std::make_shared<const std::optional<Blob>>(readMediaFile(m_folder, name, kind, shownName));
    // The key is the name alone, so the first call's kind and shown name decide for every later
    // call.
    m_read.emplace(name, bytes);
    return bytes;
}

std::string readDocument(const fs::path& path)
{
    // An unknown size lets the read go ahead.
    if (auto size = platform::files::size(path); size && *size > kMaxDocumentBytes)
        throw fileError(message::kFileTooLarge, path, "more than 256 MB");
    std::string error;
    // The reader's own error text becomes the logged cause.
    auto text = platform::files::readText(path, &error);
    if (!text)
        throw fileError(message::kFileUnreadable, path, error);
    return std::move(*text);
}

namespace {

rx::Error writeError(const fs::path& path, int error)
{
    return fileError(message::kFileUnwritable, path, std::strerror(error));
}

// Flushes an open file or folder; false with errno set when it could not.
bool syncPath(const fs::path& path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // errno is kept across close, which may overwrite it, so the caller sees the fsync or open
    // failure.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

void writeScratchFile(const fs::path& path, const Blob& bytes)
{
    // O_NOFOLLOW makes the open fail when the path is a symbolic link. O_TRUNC empties an existing
    // file. Mode 0644 is further narrowed by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw writeError(path, errno);
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    size_t left = bytes.size();
    // write may write fewer bytes than asked. For example, with 10 bytes left, a write of 4
    // advances data by 4 and leaves 6 for the next pass.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        // A call interrupted before writing anything is simply retried.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as EIO.
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            throw writeError(path, error);
        }
        data += written;
        left -= size_t(written);
    }
    // close can report a failure of the data written, so the partial file is removed then too.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        throw writeError(path, error);
    }
}

void publishFile(const fs::path& from, const fs::path& to)
{
    // Short-circuit evaluation skips the rename when the flush fails. errno then comes from
    // whichever call failed.
    if (!syncPath(from, O_RDONLY) || ::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(from.c_str());
        throw writeError(to, error);
    }
    // The rename itself must reach the disk too.
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    // A path without a folder part lives in the current folder. If this flush fails, the rename
    // has already happened, so `to` is in place when the error is thrown.
    if (!syncPath(folder, O_RDONLY | O_DIRECTORY))
        throw writeError(to, errno);
}

void appendWord(ImportWordList& words, const WordToImport& word, size_t maxWords)
{
    // The count is checked before adding, so the list reaches exactly maxWords. With maxWords 3,
    // the fourth word throws.
    if (words.size() >= maxWords)
        throw plainError(message::kTooManyWords, "more than " + std::to_string(maxWords) + " words");
    words.push_back(word);
}

NativeLanguage nativeLanguage(const BaseDefaults& settings)
{
    // A missing key and an unknown raw value both end as None.
    const auto raw = settings.getString(PreferenceKeys::nativeLanguage, "").value_or("");
    return nativeLanguageFromRawValue(raw).value_or(NativeLanguage::None);
}

void removeFolder(const fs::path& folder)
{
    // The error_code overload of remove_all reports through ec instead of throwing, and ec is then
    // dropped.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace transfer
