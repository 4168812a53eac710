/*
 * Helpers that build transfer inputs on disk and inspect results. They write plain files, pack
 * archives from a scratch ".src" folder beside the target, and render col.models JSON. They also
 * join note fields with 0x1f, make blank PNG images and assemble whole packages from a SQLite
 * collection, a media map, media files and extra entries. Each archive builder clears its scratch
 * folder, fills it, packs it and removes it. A failed pack records a fatal failure and returns
 * from the helper, not from the calling test.
 */
#include "TransferFixture.h"

#include "platform/archive/Archive.h"
#include "platform/kit/Image.h"
#include "tests/support/fixtures/PackageCollection.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

std::vector<std::string> TransferTest::filesUnder(const fs::path& folder) const
{
    std::vector<std::string> names;
    // recursive_directory_iterator throws on a missing folder, so an absent folder yields an empty
    // list instead.
    if (!fs::exists(folder))
        return names;
    // Folders are listed as well as files, and generic_string gives '/' separators on every
    // platform.
    for (auto& item : fs::recursive_directory_iterator(folder))
        names.push_back(item.path().lexically_relative(folder).generic_string());
    // Sorting makes the result independent of directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Creating the parent folders lets callers write nested paths such as "import_tmp/stale" in
    // one call.
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the function returns. Binary mode avoids newline translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives a failed stream and so an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void packFiles(const fs::path& archive, const std::map<std::string, std::string>& files)
{
    // For "cat.lexafy" the scratch folder is "cat.lexafy.src" in the same parent; removing it
    // first drops leftovers of an earlier failed run.
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        writeFile(folder / name, bytes);
    ASSERT_TRUE(platform::archive::pack(folder, archive));
    fs::remove_all(folder);
}

// For (1, "Basic", {"Front", "Back"}) this yields {"1": {"name": "Basic", "flds": [{"name":
// "Front", "ord": 0, "sticky": false}, {"name": "Back", "ord": 1, "sticky": false}], "type": 0,
// "css": ".card {}"}}.
std::string modelsJson(const std::vector<std::tuple<int64_t, std::string, std::vector<std::string>>>& models)
{
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [id, name, fields] : models) {
        nlohmann::json flds = nlohmann::json::array();
        for (size_t i = 0; i < fields.size(); ++i)
            flds.push_back({ { "name", fields[i] }, { "ord", i }, { "sticky", false } });
        json[std::to_string(id)] = { { "name", name }, { "flds", flds }, { "type", 0 }, { "css", ".card {}" } };
    }
    return json.dump();
}

std::string joinFields(const std::vector<std::string>& values)
{
    std::string out;
    // The separator goes only between values: {"a", "b"} gives "a\x1fb", and an empty list gives
    // "".
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += '\x1f';
        out += values[i];
    }
    return out;
}

std::string pngImage(int width, int height)
{
    auto png = platform::kit::Image::blank({ double(width), double(height) }, 1).encodePng();
    return std::string(png.begin(), png.end());
}

void writePackage(const fs::path& archive, const PackageSpec& spec)
{
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // An empty collection name leaves the package without a collection.
    if (!spec.collectionName.empty())
        testdata::writeCollection(folder / spec.collectionName, spec.modelsJson, spec.notes, spec.collectionSql);
    // With writeMediaMap false the "media" entry is left out entirely, while media files are still
    // written.
    if (spec.writeMediaMap) {
        nlohmann::json media = nlohmann::json::object();
        for (const auto& [archiveName, noteName] : spec.media)
            media[archiveName] = noteName;
        writeFile(folder / "media", media.dump());
    }
    for (const auto& [name, bytes] : spec.mediaFiles)
        writeFile(folder / name, bytes);
    // Extra entries are written last, so one with the same name as an earlier file replaces its
    // bytes.
    for (const auto& [name, bytes] : spec.extraFiles)
        writeFile(folder / name, bytes);
    ASSERT_TRUE(platform::archive::pack(folder, archive));
    fs::remove_all(folder);
}
