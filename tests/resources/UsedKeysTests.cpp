// Every text key the code looks up by a literal exists in every interface-language folder, the
// interface texts in Localizable.json and the platform sheets' texts in Services.json.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root of the source tree; every searched folder and string table is joined to it.
const fs::path kSource = LEXAFY_SOURCE_DIR;

// Reads the whole file unchanged; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Group 1 is the quoted key after localized(, localizedFormat(, localizedArray(, withTextKey( or a
// kNameTextKey = constant. Keys built at run time or passed in variables are not found.
std::set<std::string> keysLookedUpInCode()
{
    // A lookup, an error that names the text it shows, or a constant that holds such a key.
    static const std::regex lookup(
        R"re((?:localized(?:Format|Array)?\(|withTextKey\(|\bk[A-Za-z]+TextKey\s*=)\s*"([A-Za-z0-9_]+)")re");
    std::set<std::string> keys;
    for (const char* folder : { "core", "learning", "persistence", "ui", "shell", "study", "words", "categories",
             "transfer", "account", "settings", "stats", "app" }) {
        // A listed folder that does not exist is skipped instead of failing.
        if (!fs::exists(kSource / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const auto text = readFile(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it)
                keys.insert((*it)[1].str());
        }
    }
    return keys;
}

// The keys the platform's own sheets look up in Services.json.
std::set<std::string> serviceKeysLookedUpInCode()
{
    static const std::regex lookup(R"re(serviceText\(\s*"([A-Za-z0-9_]+)")re");
    std::set<std::string> keys;
    // Unlike the list above, the platform folder must exist, or the directory iterator throws.
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "platform")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const auto text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it)
            keys.insert((*it)[1].str());
    }
    return keys;
}

// Sorted so that failures are reported in a stable order.
std::vector<fs::path> languageFolders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kSource / "resources" / "strings"))
        if (entry.is_directory() && entry.path().extension() == ".lproj")
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// An array is stored as key + "_count" and key + "_0" onward.
bool hasKey(const nlohmann::json& table, const std::string& key)
{
    // A key "weekdays" is met either by "weekdays" itself or by "weekdays_count".
    return table.contains(key) || table.contains(key + "_count");
}

} // namespace

TEST(UsedKeys, EveryLiteralLookupExistsInEveryInterfaceLanguage)
{
    const auto keys = keysLookedUpInCode();
    const auto folders = languageFolders();
    // Fourteen .lproj folders are expected.
    EXPECT_EQ(folders.size(), 14u) << "one folder per interface language";
    for (const auto& folder : folders) {
        const auto path = folder / "Localizable.json";
        ASSERT_TRUE(fs::exists(path)) << path;
        // parse throws on malformed JSON, which fails the test.
        const auto table = nlohmann::json::parse(readFile(path));
        for (const auto& key : keys)
            EXPECT_TRUE(hasKey(table, key)) << "missing \"" << key << "\" in " << folder.filename().string()
                                            << " (resources/strings/missing_keys.py lists every missing key)";
    }
}

TEST(UsedKeys, EveryPlatformSheetTextExistsInEveryInterfaceLanguage)
{
    const auto keys = serviceKeysLookedUpInCode();
    // An empty set would mean the pattern matched nothing, so the loop would pass without checking
    // anything.
    EXPECT_FALSE(keys.empty());
    for (const auto& folder : languageFolders()) {
        const auto path = folder / "Services.json";
        ASSERT_TRUE(fs::exists(path)) << path;
        const auto table = nlohmann::json::parse(readFile(path));
        for (const auto& key : keys)
            EXPECT_TRUE(table.contains(key)) << "missing \"" << key << "\" in " << folder.filename().string() << "/Services.json";
    }
}
