#include "TransferFixture.h"

#include "platform/archive/Archive.h"
#include "platform/kit/Image.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>

namespace fs = std::filesystem;

std::vector<std::string> TransferTest::filesUnder(const fs::path& folder) const
{
    std::vector<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (auto& item : fs::recursive_directory_iterator(folder))
        names.push_back(item.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void packFiles(const fs::path& archive, const std::map<std::string, std::string>& files)
{
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        writeFile(folder / name, bytes);
    ASSERT_TRUE(platform::archive::pack(folder, archive));
    fs::remove_all(folder);
}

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
    if (!spec.collectionName.empty()) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / spec.collectionName).c_str(), &db), SQLITE_OK);
        auto exec = [&](const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
        exec("CREATE TABLE col (id INTEGER PRIMARY KEY, models TEXT NOT NULL)");
        exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, guid TEXT NOT NULL, mid INTEGER NOT NULL, flds TEXT NOT NULL, sfld TEXT)");
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO col (id, models) VALUES (1, ?)", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, spec.modelsJson.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, "INSERT INTO notes (guid, mid, flds, sfld) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
        exec("BEGIN");
        for (const auto& note : spec.notes) {
            sqlite3_bind_text(stmt, 1, note.guid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, note.mid);
            sqlite3_bind_text(stmt, 3, note.flds.c_str(), int(note.flds.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 4, note.sfld.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_reset(stmt);
        }
        exec("COMMIT");
        sqlite3_finalize(stmt);
        for (const auto& sql : spec.collectionSql)
            exec(sql);
        sqlite3_close(db);
    }
    if (spec.writeMediaMap) {
        nlohmann::json media = nlohmann::json::object();
        for (const auto& [archiveName, noteName] : spec.media)
            media[archiveName] = noteName;
        writeFile(folder / "media", media.dump());
    }
    for (const auto& [name, bytes] : spec.mediaFiles)
        writeFile(folder / name, bytes);
    for (const auto& [name, bytes] : spec.extraFiles)
        writeFile(folder / name, bytes);
    ASSERT_TRUE(platform::archive::pack(folder, archive));
    fs::remove_all(folder);
}
