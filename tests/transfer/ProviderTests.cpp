/*
 * Tests the import provider that picks a reader by the opened file's extension, returns data
 * already set, and empties its scratch folders. The fixture wires a CSV reader, a package reader
 * and the Lexafy importer into one provider over the shared settings, repository and temporary
 * folders. `clear` subscribes to the clearing result and returns an empty string on completion,
 * the error message on failure, or "<pending>" when neither callback has run by the time subscribe
 * returns.
 */
#include "TransferFixture.h"

#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/LexafyError.h"

namespace fs = std::filesystem;

namespace {

class ProviderTest : public TransferTest {
protected:
    CSVWordsReader csv { settings };
    ApkgReader apkg { settings, support() };
    LexafyCategoryExporterImporter lexafy { repository, settings, caches() };
    CategoryToImportProvider provider { csv, apkg, lexafy };

    std::string clear()
    {
        // The marker stays only if the result neither completes nor fails during subscribe, so
        // comparing with "" also catches a result that is not delivered synchronously.
        std::string outcome = "<pending>";
        auto subscription = provider.clearTemporaryFolders().subscribe([&] { outcome = ""; }, [&](const rx::Error& e) { outcome = e.message(); });
        return outcome;
    }
};

} // namespace

TEST_F(ProviderTest, ReadsTheSourceOfItsType)
{
    // With `data` already set, readCategory is expected to hand back that very pointer without
    // touching any file.
    auto stored = std::make_shared<const CategoryToImportData>();
    provider.data = stored;
    EXPECT_EQ(run(provider.readCategory()).value, stored);

    // Upper-case ".CSV" and a non-ASCII file name are still expected to be taken as CSV.
    writeFile(temp / "Wörter.CSV", "Haus;дом\n");
    ASSERT_TRUE(provider.setOpenedFile((temp / "Wörter.CSV").string()));
    EXPECT_EQ(provider.type, CategoryToImportProvider::ImportType::Csv);
    auto csvOutcome = run(provider.readCategory());
    ASSERT_TRUE(csvOutcome.value) << csvOutcome.error;
    EXPECT_EQ((*csvOutcome.value)->words.size(), 1u);

    packFiles(temp / "cat.lexafy", { { "data", R"({"flavor":"deu","words":[{"wrd":"Haus","rus":"дом"}]})" } });
    // A leftover file in import_tmp is expected to be gone after the Lexafy read.
    writeFile(caches() / "import_tmp/stale", "from an earlier read");
    ASSERT_TRUE(provider.setOpenedFile((temp / "cat.lexafy").string()));
    auto lexafyOutcome = run(provider.readCategory());
    ASSERT_TRUE(lexafyOutcome.value) << lexafyOutcome.error;
    EXPECT_EQ((*lexafyOutcome.value)->words.size(), 1u);
    EXPECT_FALSE(fs::exists(caches() / "import_tmp/stale"));

    packFiles(temp / "eng.lexafy", { { "data", R"({"flavor":"eng","words":[]})" } });
    // Setting `fileUrl` directly skips setOpenedFile; the "eng" flavor is expected to fail with an
    // error that carries that flavor.
    provider.fileUrl = (temp / "eng.lexafy").string();
    EXPECT_EQ(LexafyError::wrongFlavorOf(rx::Error(run(provider.readCategory()).error)), "eng");

    // A refused path must leave the previous `fileUrl` in place.
    EXPECT_FALSE(provider.setOpenedFile("/a/deck.apkg"));
    EXPECT_EQ(provider.fileUrl, (temp / "eng.lexafy").string());
}

TEST_F(ProviderTest, ClearingTheTemporaryFoldersAlwaysCompletes)
{
    // Clearing when none of the folders exist must still complete.
    EXPECT_EQ(clear(), "");
    writeFile(caches() / "import_tmp/data", "x");
    writeFile(support() / "anki_tmp/collection.anki2", "x");
    // export_tmp is not one of the folders that is cleared and must survive.
    writeFile(caches() / "export_tmp/data", "kept");
    EXPECT_EQ(clear(), "");
    EXPECT_FALSE(fs::exists(caches() / "import_tmp"));
    EXPECT_FALSE(fs::exists(support() / "anki_tmp"));
    EXPECT_TRUE(fs::exists(caches() / "export_tmp/data"));
}
