#pragma once

#include "platform/base/PreferenceValue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Stops the program: logs `message` as one line and exits with status 1. For packaging faults
// (a resource the build always installs is missing), never for user data.
[[noreturn]] void fatal(std::string_view message);

// A folder of read-only resources installed with the application. Resources are found by name and
// type ("seed", "db" → "seed.db"), at the top of the folder or in a sub-folder. Thread-safe (it only
// reads files).
class Bundle {
public:
    explicit Bundle(std::filesystem::path root);

    // The application's bundle: $LEXAFY_BUNDLE, else a "bundle" folder beside the executable or in
    // one of the three folders above it. When none exists the bundle is empty (every lookup fails).
    static const Bundle& main();
    // The folder main() uses, if one was found.
    static std::optional<std::filesystem::path> locateMainBundle();
    // The "bundle" folder nearest above an executable's path (its own folder and three more).
    static std::optional<std::filesystem::path> locateBundleNear(const std::filesystem::path& executable);

    const std::filesystem::path& root() const { return m_root; }
    bool isValid() const;

    // The file of a resource; `type` may be empty (the name is the whole file name).
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
        std::string_view subdirectory = {}) const;
    // Every resource of a type in a folder ("lproj" → the localisation folders), sorted.
    std::vector<std::filesystem::path> pathsForResources(std::string_view type, std::string_view subdirectory = {}) const;

    std::optional<Bytes> data(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;
    std::optional<std::string> text(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;

    // The same lookups for resources the application cannot run without: a missing one is fatal.
    std::filesystem::path requiredPath(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;
    Bytes requiredData(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;
    std::string requiredText(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;

private:
    std::filesystem::path m_root;
};

} // namespace platform
