#pragma once

#include "persistence/NativeLanguage.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/rx/Single.h"
#include "transfer/PrintWordsOptions.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;
class Word;

namespace platform::kit {
class Painter;
}

// Where a word list is drawn: pages begun one after another, each drawn through the painter.
class PdfPageCanvas {
public:
    virtual ~PdfPageCanvas() = default;
    virtual void beginPage() = 0;
    virtual platform::kit::Painter& painter() = 0;
};

// Turns words into an A4 word list, one row per word: the word with its transcription, its
// translation, its usage examples with their translations and its picture, each shown by the print
// options. The file is "lexafy_export.pdf" in the temporary folder, replaced on every run.
//
// One shared instance made by the container; it keeps no state between runs. A run happens on the
// thread that subscribes (a background one: pictures may be downloaded), one run at a time.
class PdfCreator {
public:
    static constexpr platform::kit::Size kPageSize { 595.2, 841.8 };
    static constexpr double kMargin = 32;
    static constexpr double kWordColumnWidth = 100;
    static constexpr double kTranslationColumnWidth = 120;
    static constexpr double kMaxPictureWidth = 80;
    static constexpr double kPictureCornerRadius = 4;
    // Pixels per point of a picture in the file (about 216 dots per inch).
    static constexpr double kPicturePrintScale = 3;
    static constexpr const char* kFileName = "lexafy_export.pdf";

    // The sizes of one text size, in points.
    struct Metrics {
        double fontSize = 12;
        double columnGap = 16; // also between two examples
        double lineGap = 4;    // word to transcription, example to its translation
        double rowGap = 32;    // after each row
    };
    static Metrics metrics(PrintWordsTextSize size);

    PdfCreator(DataRepository& dataRepository, SettingsDefaults& settings, std::filesystem::path temporaryFolder);

    // A single result: the written file's path. The work runs when subscribed; `progress` gets
    // fractions from 0 to 1 on the working thread. A run whose subscription is disposed stops at
    // the next word and delivers nothing. A file that cannot be written is the error.
    rx::Single<std::string> createPdf(std::vector<Word> words, PrintWordsOptions options, std::function<void(double)> progress) const;

    // The height of `text` in `font` wrapped at `width`.
    static double textHeight(const std::string& text, const platform::kit::Font& font, double width);

    // Draws the rows of `words` on `canvas`, beginning the first page. `progress` (optional) gets
    // (index + 1) / count after each row; `isCancelled` (optional) is asked before each row.
    void drawPages(std::vector<Word> words, const PrintWordsOptions& options, NativeLanguage language, PdfPageCanvas& canvas,
        const std::function<void(double)>& progress = {}, const std::function<bool()>& isCancelled = {}) const;

    std::filesystem::path targetPath() const { return m_temporaryFolder / kFileName; }

    DataRepository& dataRepository;
    SettingsDefaults& settings;

private:
    std::filesystem::path m_temporaryFolder;
};
