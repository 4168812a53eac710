#pragma once

class ApkgReader;
class CSVWordsReader;
class CategoryToImportProvider;
class LexafyCategoryExporterImporter;
class PdfCreator;

// The transfer layer's shared services, each made once on first use from any thread and kept for
// the life of the process, over the shared data repository, the shared settings and the
// application's folders.
class TransferDI {
public:
    TransferDI() = delete;

    static LexafyCategoryExporterImporter& categoryExporterImporter();
    static CSVWordsReader& csvWordsReader();
    static ApkgReader& apkgReader();
    static CategoryToImportProvider& categoryToImportProvider();
    static PdfCreator& pdfCreator();
};
