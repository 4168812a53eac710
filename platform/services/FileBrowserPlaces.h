#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A place the file sheet offers to start from: the home folder, a user folder of the desktop, or a
// mounted medium.
struct FileBrowserPlace {
    enum class Kind { Home, Desktop, Documents, Downloads, Pictures, Music, Media };
    Kind kind = Kind::Home;
    std::filesystem::path folder;
    // A medium's name (the last part of where it is mounted); the others are named in the
    // interface language (see title()).
    std::string name;

    std::string title() const;
    bool operator==(const FileBrowserPlace&) const = default;
};

// Where the places come from: the home folder, the desktop's list of user folders
// ("user-dirs.dirs", lines such as XDG_DOWNLOAD_DIR="$HOME/Downloads"), the environment's
// XDG_<NAME>_DIR for folders that list does not name, and the table of mounted file systems.
struct FileBrowserPlaceSources {
    std::filesystem::path home;
    std::filesystem::path userDirsFile;
    std::filesystem::path mountsFile;
    // Where media are mounted: a file system mounted below one of these is a medium.
    std::vector<std::filesystem::path> mediaRoots { "/media", "/run/media", "/mnt" };
    std::function<std::optional<std::string>(const std::string& name)> environment;
};

// The sources of this process: $HOME, $XDG_CONFIG_HOME/user-dirs.dirs (~/.config without it) and
// /proc/self/mounts.
FileBrowserPlaceSources desktopPlaceSources();

// The user folder of a kind (Desktop … Music): what the desktop's list or the environment names,
// else the English-named folder in the home folder; nothing when that folder does not exist or is
// the home folder itself (the desktop's way of switching one off).
std::optional<std::filesystem::path> userFolder(const FileBrowserPlaceSources& sources, FileBrowserPlace::Kind kind);

// Home, the user folders that exist (Desktop, Documents, Downloads, Pictures, Music, each once),
// then the media mounted below the media roots, in the order mounted.
std::vector<FileBrowserPlace> listPlaces(const FileBrowserPlaceSources& sources);

// What a learner typed as a path, made absolute: "~" and "~/…" start at `home`, a relative path at
// `current`; "." and ".." are resolved. Empty for empty text.
std::filesystem::path resolveTypedPath(std::string_view typed, const std::filesystem::path& current, const std::filesystem::path& home);

// A path as the sheet shows it: "~" for the home folder and "~/…" inside it, else as it is.
std::string displayedPath(const std::filesystem::path& path, const std::filesystem::path& home);

// The folder where the last choice of a kind ("save:lexafy", "public.image" …) was made, kept in
// the standard preference store. When that folder has gone, its nearest existing parent; without
// a remembered folder, `fallback`.
std::filesystem::path rememberedFolder(std::string_view kind, const std::filesystem::path& fallback);
void rememberFolder(std::string_view kind, const std::filesystem::path& folder);

} // namespace platform
