/*
 * Builds the places the file sheet offers, and converts between typed, shown and stored paths.
 * listPlaces adds the home folder first, then each user folder that userFolder resolves (the
 * user-dirs file, then the environment, then an English name under home), then every mount point
 * below a media root, skipping any folder already listed. resolveTypedPath and displayedPath map
 * between the path field's text and absolute folders. rememberedFolder and rememberFolder keep one
 * folder per kind in the standard preference store under "file_sheet_folder.<kind>".
 */
#include "platform/services/FileBrowserPlaces.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/services/ServiceTexts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

using Kind = FileBrowserPlace::Kind;

// Ties each user-folder kind to the NAME in its XDG variable and to the home sub-folder used when
// nothing names it.
struct UserFolderName {
    Kind kind;
    const char* xdgName;  // as in XDG_<NAME>_DIR
    const char* fallback; // in the home folder, when nothing names the folder
};

constexpr UserFolderName kUserFolders[] = {
    { Kind::Desktop, "DESKTOP", "Desktop" },
    { Kind::Documents, "DOCUMENTS", "Documents" },
    { Kind::Downloads, "DOWNLOAD", "Downloads" },
    { Kind::Pictures, "PICTURES", "Pictures" },
    { Kind::Music, "MUSIC", "Music" },
};

// A linear search over the five entries; Home and Media have none, so the result is nullptr and
// userFolder answers nothing for them.
const UserFolderName* userFolderName(Kind kind)
{
    auto it = std::find_if(std::begin(kUserFolders), std::end(kUserFolders), [kind](const UserFolderName& n) { return n.kind == kind; });
    return it == std::end(kUserFolders) ? nullptr : it;
}

// "/home/a/" and "/home/a" are one folder.
fs::path normalFolder(const fs::path& path)
{
    // lexically_normal keeps a trailing separator as an empty filename: "/home/a/" stays
    // "/home/a/", and parent_path then gives "/home/a". The root "/" has no relative path, so it
    // is kept.
    fs::path normal = path.lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

// A value of the user-dirs list or the environment: "$HOME/…" or an absolute path; anything else
// is not a folder.
std::optional<fs::path> expandUserDir(std::string value, const fs::path& home)
{
    // Values in the user-dirs file come quoted. With home "/home/a", "\"$HOME/Music\"" loses its
    // quotes, and substr(6) drops "$HOME/" to give "/home/a/Music".
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value == "$HOME")
        return normalFolder(home);
    if (value.rfind("$HOME/", 0) == 0)
        return normalFolder(home / value.substr(6));
    // A relative value, or one built on another variable, yields nullopt; userFolder then reports
    // no folder rather than using the fallback.
    if (!value.empty() && value.front() == '/')
        return normalFolder(value);
    return std::nullopt;
}

// Scans for uncommented "VARIABLE=value" lines after leading blanks, where the name must equal
// `variable` exactly. The value keeps its quotes for expandUserDir. A missing or unreadable file
// reads as no lines and gives nullopt.
std::optional<std::string> userDirsEntry(const fs::path& file, const std::string& variable)
{
    std::ifstream in(file);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const auto equals = line.find('=', start);
        if (equals == std::string::npos || line.substr(start, equals - start) != variable)
            continue;
        std::string value = line.substr(equals + 1);
        // Drops trailing blanks and a CR, so a file saved with CRLF line ends still parses.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        found = value; // a later line wins, as when the shell reads the file
    }
    return found;
}

// The mount table's escapes: "\040" for a space and the like.
std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded: "/media/a\040b" becomes
        // "/media/a b". Any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out.push_back(char(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// True only for a mount point strictly below a root. Against "/media", "/media/usb" gives "usb"
// and counts, "/media" itself gives "." and "/home" gives "../home", and neither counts.
bool isMediaMount(const fs::path& mountPoint, const std::vector<fs::path>& roots)
{
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
        const fs::path relative = mountPoint.lexically_relative(root);
        return !relative.empty() && relative != "." && *relative.begin() != "..";
    });
}

std::string preferenceKey(std::string_view kind)
{
    return "file_sheet_folder." + std::string(kind);
}

} // namespace

// Media has no fixed text, so it falls through to `name`, the mount point's last part.
std::string FileBrowserPlace::title() const
{
    switch (kind) {
    case Kind::Home:
        return serviceText("platform_places_home");
    case Kind::Desktop:
        return serviceText("platform_places_desktop");
    case Kind::Documents:
        return serviceText("platform_places_documents");
    case Kind::Downloads:
        return serviceText("platform_places_downloads");
    case Kind::Pictures:
        return serviceText("platform_places_pictures");
    case Kind::Music:
        return serviceText("platform_places_music");
    case Kind::Media:
        break;
    }
    return name;
}

// HOME is used when set and non-empty, else the account's home, else "/". XDG_CONFIG_HOME counts
// only when absolute. The environment lambda reads variables at each call and treats an empty one
// as unset.
FileBrowserPlaceSources desktopPlaceSources()
{
    FileBrowserPlaceSources sources;
    const char* home = std::getenv("HOME");
    if (home && *home)
        sources.home = home;
    else
        sources.home = AppFolders::accountHome().value_or("/");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path configHome = config && *config && fs::path(config).is_absolute() ? fs::path(config) : sources.home / ".config";
    sources.userDirsFile = configHome / "user-dirs.dirs";
    sources.mountsFile = "/proc/self/mounts";
    sources.environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value || !*value)
            return std::nullopt;
        return std::string(value);
    };
    return sources;
}

std::optional<fs::path> userFolder(const FileBrowserPlaceSources& sources, Kind kind)
{
    const UserFolderName* name = userFolderName(kind);
    if (!name)
        return std::nullopt;
    const std::string variable = std::string("XDG_") + name->xdgName + "_DIR";
    std::optional<std::string> value = userDirsEntry(sources.userDirsFile, variable);
    // The environment is asked only when the file has no line for the variable.
    if (!value && sources.environment)
        value = sources.environment(variable);
    fs::path folder = sources.home / name->fallback;
    if (value) {
        auto expanded = expandUserDir(*value, sources.home);
        if (!expanded)
            return std::nullopt;
        folder = *expanded;
    }
    // Both sides are normalized here, so "$HOME" or "$HOME/" switches the folder off. A folder
    // that is missing gives nothing as well.
    if (folder == normalFolder(sources.home) || !files::isDirectory(folder))
        return std::nullopt;
    return folder;
}

std::vector<FileBrowserPlace> listPlaces(const FileBrowserPlaceSources& sources)
{
    std::vector<FileBrowserPlace> places;
    // Compares folders by exact path, and the first place added wins. So home comes before the
    // user folders, and those before media. A Downloads entry that names the Documents folder
    // shows once, as Documents.
    auto add = [&](FileBrowserPlace place) {
        const bool known = std::any_of(places.begin(), places.end(), [&](const FileBrowserPlace& p) { return p.folder == place.folder; });
        if (!known)
            places.push_back(std::move(place));
    };
    if (files::isDirectory(sources.home))
        add({ Kind::Home, sources.home, {} });
    for (const auto& name : kUserFolders) {
        if (auto folder = userFolder(sources, name.kind))
            add({ name.kind, *folder, {} });
    }
    // With no mount table there are no media. The first two blank-separated fields are the device
    // and the mount point. Spaces inside the mount point are escaped, so it stays one field.
    std::ifstream mounts(sources.mountsFile);
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint))
            continue;
        const fs::path folder = fs::path(unescapeMountField(mountPoint)).lexically_normal();
        if (isMediaMount(folder, sources.mediaRoots) && files::isDirectory(folder))
            add({ Kind::Media, folder, folder.filename().string() });
    }
    return places;
}

// Leading and trailing blanks and newlines are trimmed first, and only blank text gives an empty
// path.
fs::path resolveTypedPath(std::string_view typed, const fs::path& current, const fs::path& home)
{
    std::string text(typed);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    // A path pasted from a file manager may come as a file address.
    if (text.rfind("file://", 0) == 0)
        text = text.substr(7);
    fs::path path;
    if (text == "~")
        path = home;
    else if (text.rfind("~/", 0) == 0)
        path = home / text.substr(2);
    else if (text.front() == '/')
        path = text;
    else
        path = current / text;
    // With current "/home/a/x", "../b" resolves to "/home/a/b".
    return normalFolder(path);
}

// With home "/home/a", "/home/a" shows as "~" and "/home/a/Music" as "~/Music". "/home/ab" gives
// "../ab" and "/etc" gives "../../etc", so both stay as they are. An empty home or "/" turns off
// the "~" form.
std::string displayedPath(const fs::path& path, const fs::path& home)
{
    const fs::path normalHome = normalFolder(home);
    if (home.empty() || !normalHome.has_relative_path())
        return path.string();
    const fs::path relative = normalFolder(path).lexically_relative(normalHome);
    if (relative.empty() || *relative.begin() == "..")
        return path.string();
    return relative == "." ? std::string("~") : "~/" + relative.string();
}

fs::path rememberedFolder(std::string_view kind, const fs::path& fallback)
{
    const auto stored = PreferenceStore::standard().getString(preferenceKey(kind));
    // Only an absolute stored path is used; anything else means the fallback.
    if (!stored || stored->empty() || stored->front() != '/')
        return fallback;
    // Walks up from the stored folder to the first one that exists. "/media/usb/photos" on an
    // unplugged medium tries "/media/usb" next, then "/media". It stops after the root.
    for (fs::path folder = fs::path(*stored); !folder.empty(); folder = folder.parent_path()) {
        if (files::isDirectory(folder))
            return folder;
        if (folder == folder.root_path())
            break;
    }
    return fallback;
}

void rememberFolder(std::string_view kind, const fs::path& folder)
{
    // Relative folders are not stored, and a stored one is normalized first.
    if (!folder.is_absolute())
        return;
    PreferenceStore::standard().setString(preferenceKey(kind), folder.lexically_normal().string());
}

} // namespace platform
