#pragma once

#include "platform/rx/Completable.h"
#include "platform/rx/Single.h"
#include "transfer/CategoryToImportData.h"

#include <memory>
#include <optional>
#include <string>

class ApkgReader;
class CSVWordsReader;
class LexafyCategoryExporterImporter;

// What the import category screen imports next: a category file or a CSV file by its path, or a
// result read earlier (the package import's words). The callers set the fields on the main thread
// before they open the import screen; nothing resets them after an import.
//
// One shared instance (TransferDI::categoryToImportProvider()) lives for the process; the stream
// bodies capture `this`.
class CategoryToImportProvider {
public:
    enum class ImportType { Lexafy, Csv, Data };

    CategoryToImportProvider(CSVWordsReader& csvReader, ApkgReader& apkgReader, LexafyCategoryExporterImporter& lexafyReader);

    // Empties the unpack folders of the package reader and of the category-file reader; always
    // completes. Run at launch and after every import.
    rx::Completable clearTemporaryFolders() const;
    // Reads the current source when subscribed; errors of the readers pass through unchanged.
    rx::Single<std::shared_ptr<const CategoryToImportData>> readCategory() const;

    // A file opened with the application: "lexafy" and "csv" files (by extension, any letter case)
    // set `fileUrl` and `type`; false, with nothing changed, for any other file.
    bool setOpenedFile(const std::string& path);

    std::shared_ptr<const CategoryToImportData> data;
    ImportType type { ImportType::Data };
    std::optional<std::string> fileUrl;

private:
    CSVWordsReader& m_csvReader;
    ApkgReader& m_apkgReader;
    LexafyCategoryExporterImporter& m_lexafyReader;
};
