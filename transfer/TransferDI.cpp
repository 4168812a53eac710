/*
 * Builds each transfer service as a function-local static, so it is made on its first call, with
 * thread-safe initialisation, and lives until the process ends. A service that needs another one
 * gets it through these same accessors. So the first categoryToImportProvider call also makes the
 * CSV reader, the package reader and the exporter if they do not exist yet.
 */
#include "transfer/TransferDI.h"

#include "persistence/repository/RepositoryDI.h"
#include "platform/base/AppFolders.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/PdfCreator.h"

LexafyCategoryExporterImporter& TransferDI::categoryExporterImporter()
{
    static LexafyCategoryExporterImporter instance(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(),
        platform::AppFolders::shared().caches());
    return instance;
}

CSVWordsReader& TransferDI::csvWordsReader()
{
    static CSVWordsReader instance(SettingsDI::settingsDefaults());
    return instance;
}

ApkgReader& TransferDI::apkgReader()
{
    static ApkgReader instance(SettingsDI::settingsDefaults(), platform::AppFolders::shared().applicationSupport());
    return instance;
}

CategoryToImportProvider& TransferDI::categoryToImportProvider()
{
    static CategoryToImportProvider instance(csvWordsReader(), apkgReader(), categoryExporterImporter());
    return instance;
}

PdfCreator& TransferDI::pdfCreator()
{
    // PDF files are written under the temporary folder.
    static PdfCreator instance(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), platform::AppFolders::shared().tmp());
    return instance;
}
