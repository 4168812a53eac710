#pragma once

#include "platform/rx/Error.h"

#include <filesystem>
#include <string>

// The failures of imports and exports as the learner reads them: interface texts in the interface
// language, each naming the file where it has one. The technical cause goes to the log. Any thread.
namespace transfer {

// Interface text keys of the messages below.
namespace message {
inline constexpr const char* kFileUnreadable = "import_error_file_unreadable";
inline constexpr const char* kFileTooLarge = "import_error_file_too_large";
inline constexpr const char* kFileNotText = "import_error_file_not_text";
inline constexpr const char* kFileDamaged = "import_error_file_damaged";
inline constexpr const char* kPackageNewerFormat = "import_error_package_newer_format";
inline constexpr const char* kPictureTooLarge = "import_error_picture_too_large";
inline constexpr const char* kRecordingTooLarge = "import_error_recording_too_large";
inline constexpr const char* kNothingToImport = "import_error_nothing_to_import";
inline constexpr const char* kNoWords = "import_words_error_message_no_words";
// Names the file and says how a row gives a word.
inline constexpr const char* kNoWordsInCsv = "import_csv_error_no_words";
// Names the figure of ImportWordList::kMaxWords in its text.
inline constexpr const char* kTooManyWords = "import_error_too_many_words";
inline constexpr const char* kFileUnwritable = "export_error_file_unwritable";
// Names the file ("%1$@") and the row ("%2$@").
inline constexpr const char* kFieldTooLong = "import_error_field_too_long";
} // namespace message

// The text of `key` with its "%@" filled with the file's name.
std::string fileMessage(const char* key, const std::filesystem::path& file);

// An error with the text of `key` naming `file`; `cause`, when given, is logged with it.
rx::Error fileError(const char* key, const std::filesystem::path& file, const std::string& cause = {});

// An error with the text of `key` naming `file` ("%1$@") and the row `row` ("%2$@"); `cause` is
// logged with it.
rx::Error fileRowError(const char* key, const std::filesystem::path& file, size_t row, const std::string& cause);

// The failure of unpacking the archive `file` (a category file or a package) as the learner reads
// it: too large, damaged, or unreadable; `cause` is the archive's own message, which is logged.
rx::Error unpackError(const std::filesystem::path& file, const std::string& cause);

// An error with the text of `key`, which names no file.
rx::Error plainError(const char* key, const std::string& cause = {});

} // namespace transfer
