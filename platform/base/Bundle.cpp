/*
 * Locates the folder of bundled resources, resolves resource names inside it, and provides
 * fatal(), which ends the process with a message. main() finds the bundle once, from an
 * environment variable naming a folder or else by climbing from the running executable's path, and
 * keeps it for the process. Lookups build "<name>.<type>" inside an optional sub-folder, refuse
 * names that would leave the bundle and return nothing for an absent file. The required variants
 * turn that absence into fatal() with a message naming the resource.
 */
#include "platform/base/Bundle.h"

#include "platform/base/AppFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

void fatal(std::string_view message)
{
    // %.*s prints exactly message.size() characters, since a string_view need not end in a null
    // character.
    std::fprintf(stderr, "Fatal: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::fflush(stdout);
    // _Exit skips atexit handlers and static destructors, which is why both streams are flushed by
    // hand first.
    std::_Exit(EXIT_FAILURE);
}

Bundle::Bundle(fs::path root)
    : m_root(std::move(root))
{
}

std::optional<fs::path> Bundle::locateMainBundle()
{
    std::error_code ec;
    if (const char* env = std::getenv("LEXAFY_BUNDLE"); env && *env) {
        if (fs::is_directory(env, ec))
            return fs::path(env);
    }
    // /proc/self/exe is the Linux link to the running executable.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    return locateBundleNear(exe);
}

std::optional<fs::path> Bundle::locateBundleNear(const fs::path& executable)
{
    // build/<type>/app/lexafy, build/<type>/tools/<name>/<name> and the tests in their folders all
    // find build/<type>/bundle.
    std::error_code ec;
    fs::path folder = executable.parent_path();
    // Checks the executable's folder and up to three parents; e.g. build/t/tools/x/x checks
    // build/t/tools/x, then build/t/tools, then build/t, where build/t/bundle is found. The file
    // system root, whose parent is itself, ends the climb.
    for (int level = 0; level < 4 && !folder.empty(); ++level) {
        if (fs::is_directory(folder / "bundle", ec))
            return folder / "bundle";
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

const Bundle& Bundle::main()
{
    // Initialized once on the first call; an empty root when nothing is found, which isValid()
    // reports and every lookup answers with nothing.
    static const Bundle bundle(locateMainBundle().value_or(fs::path()));
    return bundle;
}

bool Bundle::isValid() const
{
    return !m_root.empty() && files::isDirectory(m_root);
}

static bool isPlainName(std::string_view s)
{
    // Resource names never climb out of the bundle.
    return s.find('/') == std::string_view::npos && s != ".." && s != ".";
}

// The folder `subdirectory` names inside the bundle; nothing when it would leave the bundle.
static std::optional<fs::path> folderInside(const fs::path& root, std::string_view subdirectory)
{
    if (subdirectory.empty())
        return root;
    const fs::path sub(subdirectory);
    if (sub.is_absolute())
        return std::nullopt;
    // Components are compared whole, so "a/../b" is refused while a name such as "a..b" passes.
    for (const auto& part : sub)
        if (part == "..")
            return std::nullopt;
    return root / sub;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    if (m_root.empty() || name.empty() || !isPlainName(name) || !isPlainName(type))
        return std::nullopt;
    const auto inside = folderInside(m_root, subdirectory);
    if (!inside)
        return std::nullopt;
    const fs::path& folder = *inside;
    std::string file(name);
    std::string suffix = ".";
    suffix += type;
    // The type is appended unless the name already ends with it, so ("words", "json") and
    // ("words.json", "json") both give words.json.
    if (!type.empty() && !file.ends_with(suffix))
        file += suffix;
    fs::path path = folder / file;
    if (!files::exists(path))
        return std::nullopt;
    return path;
}

std::vector<fs::path> Bundle::pathsForResources(std::string_view type, std::string_view subdirectory) const
{
    std::vector<fs::path> out;
    if (m_root.empty() || !isPlainName(type))
        return out;
    const auto inside = folderInside(m_root, subdirectory);
    if (!inside)
        return out;
    const fs::path& folder = *inside;
    std::string suffix = ".";
    suffix += type;
    for (const auto& name : files::list(folder))
        if (type.empty() || (name.size() > suffix.size() && name.ends_with(suffix)))
            out.push_back(folder / name);
    return out;
}

std::optional<Bytes> Bundle::data(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    auto path = pathForResource(name, type, subdirectory);
    if (!path)
        return std::nullopt;
    return files::readBytes(*path);
}

std::optional<std::string> Bundle::text(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    auto path = pathForResource(name, type, subdirectory);
    if (!path)
        return std::nullopt;
    return files::readText(*path);
}

static std::string describe(const fs::path& root, std::string_view name, std::string_view type, std::string_view subdirectory)
{
    std::string out = "the resource \"";
    if (!subdirectory.empty()) {
        out += subdirectory;
        out += '/';
    }
    out += name;
    if (!type.empty()) {
        out += '.';
        out += type;
    }
    out += "\" is missing from the application bundle (";
    // An empty root means no bundle folder was found at all, so the message says how to name one.
    out += root.empty() ? std::string("no bundle folder found; set LEXAFY_BUNDLE") : root.string();
    out += ')';
    return out;
}

fs::path Bundle::requiredPath(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    auto path = pathForResource(name, type, subdirectory);
    if (!path)
        fatal(describe(m_root, name, type, subdirectory));
    return *path;
}

Bytes Bundle::requiredData(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    auto bytes = data(name, type, subdirectory);
    if (!bytes)
        fatal(describe(m_root, name, type, subdirectory));
    return *bytes;
}

std::string Bundle::requiredText(std::string_view name, std::string_view type, std::string_view subdirectory) const
{
    auto content = text(name, type, subdirectory);
    if (!content)
        fatal(describe(m_root, name, type, subdirectory));
    return *content;
}

} // namespace platform
