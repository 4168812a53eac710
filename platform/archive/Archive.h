#pragma once

#include "platform/base/AppFolders.h"

#include <cstdint>
#include <filesystem>
#include <functional>

// ZIP archives as the category files and the flash-card packages use them. Both directions stream
// entries to and from disk, so memory use does not grow with the archive. Any thread; calls share
// nothing.
namespace platform::archive {

// Called with the completed fraction, 0 to 1, on the working thread.
using Progress = std::function<void(double fraction)>;

// Packs the contents of `folder` (its files and sub-folders, not the folder itself) into a new
// archive at `archive`, replacing a file of that name. Every entry is stored without compression.
// A symbolic link or special file in the folder fails the packing; a failure leaves no archive.
FileStatus pack(const std::filesystem::path& folder, const std::filesystem::path& archive,
    const Progress& progress = {});

// What an archive may hold before unpacking refuses it.
struct Limits {
    uint64_t maxEntries { 200'000 };
    uint64_t maxEntryBytes { 1ull << 30 };
    uint64_t maxTotalBytes { 4ull << 30 };
};

struct UnpackOptions {
    Limits limits;
    Progress progress;
};

// Unpacks `archive` into `target`, which must be missing or an empty folder. Every name is checked
// before anything is written: an absolute name, a ".." component, a backslash, a name that leaves
// the target, a symbolic link or other special entry, or more entries than the limit refuse the
// whole archive. Sizes are counted as the bytes are written, so an entry whose header understates it
// stops at the limit; every entry's CRC-32 is checked. A refused or failed unpack leaves `target`
// as it was (nothing extracted).
FileStatus unpack(const std::filesystem::path& archive, const std::filesystem::path& target,
    const UnpackOptions& options = {});

} // namespace platform::archive
