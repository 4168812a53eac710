#pragma once

#include "tests/persistence/repository/RepositoryFixture.h"
#include "tests/platform/base/TempFolder.h"
#include "tests/support/fixtures/PackageCollection.h"
#include "transfer/CategoryToImportData.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The repository fixture (an in-memory database, Russian as native language) with a temporary
// folder that stands for the caches and application-support folders.
class TransferTest : public RepositoryTest {
protected:
    TempFolder temp;
    std::filesystem::path caches() const { return temp / "Caches"; }
    std::filesystem::path support() const { return temp / "Application Support"; }

    // Every file and folder under the temporary folder, as relative names.
    std::vector<std::string> filesUnder(const std::filesystem::path& folder) const;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);
// Packs the files (name to bytes) of a fresh folder into an archive at `archive`.
void packFiles(const std::filesystem::path& archive, const std::map<std::string, std::string>& files);

// The value or the error message of a single result that runs on subscription.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string error;
};

template <class T>
Outcome<T> run(const rx::Single<T>& single)
{
    Outcome<T> outcome;
    auto subscription = single.subscribe([&](const T& v) { outcome.value = v; }, [&](const rx::Error& e) { outcome.error = e.message(); });
    return outcome;
}

// A flash-card package as a generator would write it.
using PackageNote = testdata::PackageNote;

struct PackageSpec {
    // note-type id to (name, field names); written as the JSON of col.models.
    std::string modelsJson;
    std::vector<PackageNote> notes;
    std::map<std::string, std::string> media;     // archive name to note name
    std::map<std::string, std::string> mediaFiles; // archive name to bytes
    std::string collectionName { "collection.anki2" };
    std::map<std::string, std::string> extraFiles; // more entries, written as given
    bool writeMediaMap { true };
    // Statements run on the collection once its rows are written (to make a hostile one).
    std::vector<std::string> collectionSql;
};

// Builds the collection with SQLite and packs everything into `archive`.
void writePackage(const std::filesystem::path& archive, const PackageSpec& spec);
// col.models JSON for (id, name, fields) triples.
std::string modelsJson(const std::vector<std::tuple<int64_t, std::string, std::vector<std::string>>>& models);
std::string joinFields(const std::vector<std::string>& values);
// A small PNG or JPEG image of the given size.
std::string pngImage(int width, int height);
