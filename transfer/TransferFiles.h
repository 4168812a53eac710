#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/SQLValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class BaseDefaults;

// Small file rules shared by the readers and the writer of this folder. Any thread.
namespace transfer {

// Documents that are read whole (a CSV file, a category file's "data") may be at most this large.
inline constexpr uint64_t kMaxDocumentBytes = 256ull << 20;

// Whether `name` is one plain file-name component: not empty, not "." or "..", no "/", "\", NUL or
// control character, at most 200 bytes. Names that come from a file are resolved only when they are.
bool isPlainName(std::string_view name);

// The bytes of the file `name` inside `folder`; nothing when the name is not plain, the file is
// missing, no regular file (a link counts as missing) or unreadable.
std::optional<Blob> readMediaFile(const std::filesystem::path& folder, const std::string& name);

// Reads a whole document after checking its size against kMaxDocumentBytes; throws rx::Error with a
// message naming the file.
std::string readDocument(const std::filesystem::path& path);

// The learner's native language from the "native_language" setting; None when unset or unknown.
NativeLanguage nativeLanguage(const BaseDefaults& settings);

// Removes a folder with everything in it; failures are ignored.
void removeFolder(const std::filesystem::path& folder);

} // namespace transfer
