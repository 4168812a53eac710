/*
 * Chooses where the import screen's category comes from and hands back one shared, read-only
 * result. The source is a category file unpacked by its reader, a CSV file read by the CSV reader,
 * or data set earlier. readCategory makes the choice at subscription time, so it sees the type,
 * path and data as they are then. setOpenedFile sets the type and path from the file's extension.
 */
#include "transfer/CategoryToImportProvider.h"

#include "platform/base/Text.h"
#include "platform/services/FilePicker.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/TransferMessages.h"

#include <filesystem>

using Result = std::shared_ptr<const CategoryToImportData>;

CategoryToImportProvider::CategoryToImportProvider(CSVWordsReader& csvReader, ApkgReader& apkgReader, LexafyCategoryExporterImporter& lexafyReader)
    : m_csvReader(csvReader)
    , m_apkgReader(apkgReader)
    , m_lexafyReader(lexafyReader)
{
}

rx::Completable CategoryToImportProvider::clearTemporaryFolders() const
{
    // Both removals swallow their failures, so the pair always completes.
    return rx::Completable::zip({
        m_apkgReader.removeUnzippedFolderStream(),
        rx::Completable::fromAction([this] { m_lexafyReader.clearImportFolder(); }),
    });
}

rx::Single<Result> CategoryToImportProvider::readCategory() const
{
    return rx::Single<Result>::deferred([this]() -> rx::Single<Result> {
        switch (type) {
        case ImportType::Lexafy:
            if (!fileUrl)
                return rx::Single<Result>::error(transfer::plainError(transfer::message::kNothingToImport));
            return rx::Single<Result>::fromCallable([this, path = *fileUrl] {
                // The import folder is emptied before unpacking so that files of an earlier
                // archive cannot mix in. The file access is held only while importArchive runs.
                m_lexafyReader.clearImportFolder();
                platform::ScopedFileAccess access(path);
                return m_lexafyReader.importArchive(path);
            });
        case ImportType::Csv:
            if (!fileUrl)
                return rx::Single<Result>::error(transfer::plainError(transfer::message::kNothingToImport));
            return m_csvReader.read(*fileUrl);
        case ImportType::Data:
            break;
        }
        if (!data)
            return rx::Single<Result>::error(transfer::plainError(transfer::message::kNothingToImport));
        return rx::Single<Result>::just(data);
    });
}

bool CategoryToImportProvider::setOpenedFile(const std::string& path)
{
    // For example "Words.CSV" gives ".csv" and selects Csv. A path without an extension gives an
    // empty string and is refused.
    const std::string extension = platform::text::lowercase(std::filesystem::path(path).extension().string());
    if (extension == ".lexafy")
        type = ImportType::Lexafy;
    else if (extension == ".csv")
        type = ImportType::Csv;
    else
        return false;
    fileUrl = path;
    return true;
}
