/*
 * Builds the learner-facing errors of imports and exports from localized texts. The file name or
 * row number is filled into the placeholders, and the technical cause is logged separately.
 * fileError and fileRowError share fileMessage for the file name. unpackError maps an archive's
 * own message to one of three keys by matching phrases.
 */
#include "transfer/TransferMessages.h"

#include "core/Localization.h"
#include "platform/base/Log.h"

namespace transfer {

std::string fileMessage(const char* key, const std::filesystem::path& file)
{
    std::string text = localized(key);
    // The numbered placeholder is tried first. Only its first occurrence is filled, and the plain
    // one is then left alone.
    for (const std::string placeholder : { "%1$@", "%@" }) {
        if (auto at = text.find(placeholder); at != std::string::npos) {
            // Only the last path component is shown, so "/tmp/x/words.csv" appears as "words.csv".
            text.replace(at, placeholder.size(), file.filename().string());
            break;
        }
    }
    return text;
}

rx::Error fileError(const char* key, const std::filesystem::path& file, const std::string& cause)
{
    std::string text = fileMessage(key, file);
    // The log also names only the file name, never the folder.
    if (!cause.empty())
        platform::log("Import or export of " + file.filename().string() + " failed: " + cause);
    return rx::Error(std::move(text));
}

rx::Error fileRowError(const char* key, const std::filesystem::path& file, size_t row, const std::string& cause)
{
    std::string text = fileMessage(key, file);
    // fileMessage has already filled "%1$@". The literal 4 is the length of "%2$@".
    if (auto at = text.find("%2$@"); at != std::string::npos)
        text.replace(at, 4, std::to_string(row));
    platform::log("Import of " + file.filename().string() + " failed: " + cause);
    return rx::Error(std::move(text));
}

rx::Error unpackError(const std::filesystem::path& file, const std::string& cause)
{
    // The check is a plain substring search in the archive's message.
    const auto names = [&](const char* text) { return cause.find(text) != std::string::npos; };
    const char* key = message::kFileUnreadable;
    // Size phrases are tested first, so a message that holds both a size phrase and "cannot be
    // read" counts as too large. A message with none of the phrases stays unreadable.
    if (names("larger than the limit") || names("entries"))
        key = message::kFileTooLarge;
    else if (names("cannot be unpacked") || names("cannot be read"))
        key = message::kFileDamaged;
    return fileError(key, file, cause);
}

rx::Error plainError(const char* key, const std::string& cause)
{
    // The cause is logged only when it is given, and it never reaches the shown text.
    if (!cause.empty())
        platform::log(std::string("Import or export failed: ") + cause);
    return rx::Error(localized(key));
}

} // namespace transfer
