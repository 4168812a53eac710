#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/SQLValue.h"
#include "transfer/CategoryToImportData.h"

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BaseDefaults;

// Small file rules shared by the readers and the writer of this folder. Any thread.
namespace transfer {

// Documents that are read whole (a CSV file, a category file's "data") may be at most this large.
inline constexpr uint64_t kMaxDocumentBytes = 256ull << 20;

// Whether `name` is one plain file-name component: not empty, not "." or "..", no "/", "\", NUL or
// control character, at most 200 bytes. Names that come from a file are resolved only when they are.
bool isPlainName(std::string_view name);

// A picture or recording of an import file may be at most this large; a larger one fails the
// import with a message naming it.
enum class MediaKind { Picture, Recording };
inline constexpr uint64_t kMaxPictureBytes = 20ull << 20;
inline constexpr uint64_t kMaxRecordingBytes = 20ull << 20;

// The bytes of the file `name` inside `folder`; nothing when the name is not plain, the file is
// missing, no regular file (a link counts as missing) or unreadable. A file over the kind's cap is
// refused with the kind's message naming `shownName` (the name the words use) before it is read.
std::optional<Blob> readMediaFile(const std::filesystem::path& folder, const std::string& name, MediaKind kind,
    const std::string& shownName);

// Reads each media file of one folder once, however many words name it: later calls share the
// bytes the first one read. One thread at a time.
class MediaFiles {
public:
    explicit MediaFiles(std::filesystem::path folder);
    // The shared bytes of `name` (holding nothing when readMediaFile finds nothing); throws as
    // readMediaFile does.
    ImportMedia::Bytes read(const std::string& name, MediaKind kind, const std::string& shownName);

private:
    std::filesystem::path m_folder;
    std::map<std::string, ImportMedia::Bytes> m_read;
};

// Reads a whole document after checking its size against kMaxDocumentBytes; throws rx::Error with
// the interface message naming the file.
std::string readDocument(const std::filesystem::path& path);

// Writes a file that lives only until an archive is packed from it: written whole, but not flushed
// to disk (the archive is, when publishFile hands it out). Throws rx::Error naming the file.
void writeScratchFile(const std::filesystem::path& path, const Blob& bytes);

// Flushes the finished file `from` to disk, renames it to `to` (replacing a file of that name) and
// flushes the folder, so `to` appears whole or not at all. Throws rx::Error naming the file; `from`
// is removed on failure.
void publishFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Adds a word read from a file to its list; a file with more than `maxWords` words is refused with
// the too-many-words message, which names ImportWordList::kMaxWords.
void appendWord(ImportWordList& words, const WordToImport& word, size_t maxWords = ImportWordList::kMaxWords);

// The learner's native language from the "native_language" setting; None when unset or unknown.
NativeLanguage nativeLanguage(const BaseDefaults& settings);

// Removes a folder with everything in it; failures are ignored.
void removeFolder(const std::filesystem::path& folder);

} // namespace transfer
