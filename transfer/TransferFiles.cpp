#include "transfer/TransferFiles.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "platform/base/AppFolders.h"
#include "platform/rx/Error.h"

namespace fs = std::filesystem;

namespace transfer {

bool isPlainName(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::optional<Blob> readMediaFile(const fs::path& folder, const std::string& name)
{
    if (!isPlainName(name))
        return std::nullopt;
    const fs::path path = folder / name;
    if (platform::files::isSymbolicLink(path) || !platform::files::isRegularFile(path))
        return std::nullopt;
    auto bytes = platform::files::readBytes(path);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

std::string readDocument(const fs::path& path)
{
    if (auto size = platform::files::size(path); size && *size > kMaxDocumentBytes)
        throw rx::Error("The file " + path.filename().string() + " is too large to be read (more than 256 MB).");
    std::string error;
    auto text = platform::files::readText(path, &error);
    if (!text)
        throw rx::Error("The file " + path.filename().string() + " cannot be read: " + error);
    return std::move(*text);
}

NativeLanguage nativeLanguage(const BaseDefaults& settings)
{
    const auto raw = settings.getString(PreferenceKeys::nativeLanguage, "").value_or("");
    return nativeLanguageFromRawValue(raw).value_or(NativeLanguage::None);
}

void removeFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace transfer
