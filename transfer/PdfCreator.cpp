/*
 * Lays out each word as one row of up to four columns and draws the rows top to bottom onto PDF
 * pages: the word with its transcription, its translation, its examples and its picture. createPdf
 * opens the file, wraps it in a DocumentCanvas and hands it to drawPages. drawPages measures every
 * block of a row before drawing it, so the row's height decides whether a new page begins. Sizes
 * come from metrics for the chosen text size, and columns move left when translation or examples
 * are off. Each row's picture is a local of that row, so at most one is held at a time.
 */
#include "transfer/PdfCreator.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Image.h"
#include "platform/kit/Painter.h"
#include "platform/kit/PdfDocument.h"
#include "platform/kit/TextLayout.h"
#include "settings/SettingsDefaults.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <optional>
#include <utility>

using namespace platform::kit;

namespace {

// The x where the examples column and the picture must end: 595.2 - 32 = 563.2.
constexpr double kRightEdge = PdfCreator::kPageSize.width - PdfCreator::kMargin;

// Every measurement and every drawn text goes through these options, so textHeight, block heights
// and the drawn text agree.
TextLayout layOut(const AttributedText& text, double width, const Font& font)
{
    TextLayoutOptions options;
    options.width = width;
    options.font = font; // for the line height of empty text
    options.lineBreak = LineBreakMode::WordWrap;
    return TextLayout(text, options);
}

// Text ready to draw in a column, with the height it takes there.
struct Block {
    TextLayout layout;
    double height = 0;
};

Block block(const AttributedText& text, double width, const Font& font)
{
    Block b { layOut(text, width, font) };
    b.height = b.layout.size().height;
    return b;
}

// Strips ASCII whitespace from both ends: "  ab  " gives "ab", and text made only of whitespace
// gives an empty string.
std::string trimmed(const std::string& text)
{
    constexpr const char* kSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Draws on the pages of a PDF file; the file starts with its first page.
class DocumentCanvas final : public PdfPageCanvas {
public:
    explicit DocumentCanvas(PdfDocument& document)
        : m_document(document)
    {
    }
    // The document already holds a page when it is opened, so the first call uses that page and
    // only later calls add one; drawPages can always begin with beginPage without leaving a blank
    // first page.
    void beginPage() override
    {
        if (!m_first)
            m_document.newPage();
        m_first = false;
    }
    Painter& painter() override { return m_document.painter(); }

private:
    PdfDocument& m_document;
    bool m_first = true;
};

} // namespace

// Each case is { fontSize, columnGap, lineGap, rowGap }; Medium breaks out to the shared return,
// which also serves any value not named in the switch.
PdfCreator::Metrics PdfCreator::metrics(PrintWordsTextSize size)
{
    switch (size) {
    case PrintWordsTextSize::Small:
        return { 8, 12, 2, 24 };
    case PrintWordsTextSize::Large:
        return { 18, 24, 8, 48 };
    case PrintWordsTextSize::Medium:
        break;
    }
    return { 12, 16, 4, 32 };
}

PdfCreator::PdfCreator(DataRepository& dataRepository, SettingsDefaults& settings, std::filesystem::path temporaryFolder)
    : dataRepository(dataRepository)
    , settings(settings)
    , m_temporaryFolder(std::move(temporaryFolder))
{
}

// Uses the same layOut as the rows, so a height measured here matches what drawPages draws at that
// width.
double PdfCreator::textHeight(const std::string& text, const Font& font, double width)
{
    return layOut(AttributedText(text, { font }), width, font).size().height;
}

rx::Single<std::string> PdfCreator::createPdf(std::vector<Word> words, PrintWordsOptions options, std::function<void(double)> progress) const
{
    // The shared instance lives for the whole process, so the body may refer to it.
    return rx::Single<std::string>::create([this, words = std::move(words), options, progress = std::move(progress)](rx::SingleEmitter<std::string> emitter) {
        // Read once at the start of the run, so every row of one file uses the same language.
        const NativeLanguage language = settings.nativeLanguage();
        if (progress)
            progress(0);
        const auto target = targetPath();
        // A folder that cannot be made is not reported here; the PdfDocument validity check below
        // turns that case into the unwritable error.
        std::error_code ignored;
        std::filesystem::create_directories(m_temporaryFolder, ignored);
        PdfDocument document(target.string(), kPageSize);
        // The learner reads why in the interface language; the file is named.
        auto unwritable = [&target] {
            std::string text = localized("export_error_file_unwritable");
            // Only the first "%@" is replaced; a text without it is used as it is.
            if (auto at = text.find("%@"); at != std::string::npos)
                text.replace(at, 2, target.filename().string());
            return rx::Error(std::move(text));
        };
        if (!document.isValid()) {
            emitter.onError(unwritable());
            return;
        }
        DocumentCanvas canvas(document);
        // Cancellation is asked of the emitter before each row, so a disposed run stops at the
        // next word.
        drawPages(words, options, language, canvas, progress, [&emitter] { return emitter.isDisposed(); });
        // finish also runs after a cancelled draw, so the file is closed before the run returns.
        if (!document.finish()) {
            emitter.onError(unwritable());
            return;
        }
        if (emitter.isDisposed())
            return;
        if (progress)
            progress(1);
        emitter.onSuccess(target.string());
    });
}

void PdfCreator::drawPages(std::vector<Word> words, const PrintWordsOptions& options, NativeLanguage language, PdfPageCanvas& canvas,
    const std::function<void(double)>& progress, const std::function<bool()>& isCancelled) const
{
    const Metrics m = metrics(options.textSize);
    const double g = m.columnGap;
    const Font regular = Font::system(m.fontSize);
    const Font bold = Font::system(m.fontSize, FontWeight::Bold);
    const Color& primary = ColorScheme::pdfTextPrimary();
    const Color& secondary = ColorScheme::pdfTextSecondary();
    // The examples limit is held between 1 and 999: 0 becomes 1, and 5000 becomes 999.
    const size_t count = std::max<size_t>(1, std::min<int64_t>(options.examplesMaxCount, PrintWordsOptions::kMaxExamplesCount));

    // The first row's page; any later page begins only in the row-break check below.
    canvas.beginPage();
    double y = kMargin;
    bool pageHasRows = false;
    for (size_t index = 0; index < words.size(); ++index) {
        // Checked before the row's picture is loaded, so a cancelled run fetches no further
        // pictures.
        if (isCancelled && isCancelled())
            return;
        Word& word = words[index];

        // One picture in memory at a time: it goes with this row. A picture that cannot be had, or
        // has no pixels, is no picture; why it could not be had goes to the log.
        Image picture;
        if (options.showPictures && word.pictureId) {
            std::optional<std::string> failure;
            try {
                picture = dataRepository.getPictureData(word);
            } catch (const rx::Error& error) {
                failure = error.message();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            if (failure) {
                platform::log("PdfCreator - a picture is left out: " + *failure);
                picture = {};
            }
            // A picture with zero or negative width or height is dropped too, which keeps the
            // aspect-ratio division below from dividing by zero.
            if (!picture.isNull() && (picture.size().width <= 0 || picture.size().height <= 0))
                picture = {};
        }

        const std::string transcription = trimmed(word.transcription.value_or(""));
        const std::string translation = word.translation(language);
        // An empty transcription or translation hides its block even when its option is on, so no
        // empty line or gap is reserved for it.
        const bool showTranscription = options.showTranscription && !transcription.empty();
        const bool showTranslation = options.showTranslation && !translation.empty();
        const bool showExamples = options.showExamples;
        const bool showPicture = !picture.isNull();

        // Word column.
        Block wordBlock = block(AttributedText(word.word(), { regular, primary }), kWordColumnWidth, regular);
        std::optional<Block> transcriptionBlock;
        double wordColumnHeight = wordBlock.height;
        if (showTranscription) {
            transcriptionBlock = block(AttributedText(transcription, { regular, secondary }), kWordColumnWidth, regular);
            wordColumnHeight += m.lineGap + transcriptionBlock->height;
        }

        // Translation column.
        const double translationX = kMargin + kWordColumnWidth + g;
        std::optional<Block> translationBlock;
        if (showTranslation)
            translationBlock = block(AttributedText(translation, { regular, primary }), kTranslationColumnWidth, regular);

        // Examples column.
        const double examplesX = showTranslation ? translationX + kTranslationColumnWidth + g : translationX;
        // For Medium with translation and picture shown: examplesX = 148 + 120 + 16 = 284, and the
        // width is 563.2 - 284 - (80 + 16) = 183.2.
        const double examplesWidth = kRightEdge - examplesX - (showPicture ? kMaxPictureWidth + g : 0);
        struct ExampleBlocks {
            Block example;
            std::optional<Block> translation;
        };
        std::vector<ExampleBlocks> examples;
        double examplesHeight = 0;
        if (showExamples) {
            const auto& all = word.examples(language);
            for (size_t i = 0; i < all.size() && i < count; ++i) {
                ExampleBlocks e { block(UiUtils::markedAttributedText(all[i].o, regular, bold, primary), examplesWidth, regular), std::nullopt };
                // The column gap separates examples, and lineGap comes before each translation:
                // two 14-point examples with 14-point translations give 14 + 4 + 14 + 16 + 14 + 4
                // + 14 = 80 for Medium.
                examplesHeight += (i ? g : 0) + e.example.height;
                if (options.showExamplesTranslation) {
                    e.translation = block(UiUtils::markedAttributedText(all[i].t, regular, bold, secondary), examplesWidth, regular);
                    examplesHeight += m.lineGap + e.translation->height;
                }
                examples.push_back(std::move(e));
            }
        }

        // Picture: at most 80 wide, in its own proportions.
        Size pictureSize;
        if (showPicture) {
            const Size natural = picture.size();
            pictureSize.width = std::min(natural.width, kMaxPictureWidth);
            // The height keeps the aspect ratio: 200 x 100 gives 80 x 40, while 50 x 100 stays 50
            // x 100, because pictures are never enlarged.
            pictureSize.height = pictureSize.width * natural.height / natural.width;
        }

        // The tallest column sets the row's height, and that height alone decides the page break
        // before anything is drawn.
        const double rowHeight = std::max({ wordColumnHeight, translationBlock ? translationBlock->height : 0.0, examplesHeight, pictureSize.height });
        // Rows are never split. A row taller than a whole page still starts on the page it is
        // given when nothing is drawn there yet, rather than leaving that page blank.
        if (y + rowHeight + kMargin > kPageSize.height && pageHasRows) {
            canvas.beginPage();
            y = kMargin;
        }

        Painter& painter = canvas.painter();
        // bottom is rebuilt from the same block heights while drawing, so it ends at y +
        // rowHeight.
        double bottom = y;
        painter.drawText(wordBlock.layout, { kMargin, y });
        bottom = std::max(bottom, y + wordBlock.height);
        if (transcriptionBlock) {
            const double top = y + wordBlock.height + m.lineGap;
            painter.drawText(transcriptionBlock->layout, { kMargin, top });
            bottom = std::max(bottom, top + transcriptionBlock->height);
        }
        if (translationBlock) {
            painter.drawText(translationBlock->layout, { translationX, y });
            bottom = std::max(bottom, y + translationBlock->height);
        }
        double top = y;
        for (size_t i = 0; i < examples.size(); ++i) {
            if (i)
                top += g;
            painter.drawText(examples[i].example.layout, { examplesX, top });
            top += examples[i].example.height;
            if (examples[i].translation) {
                top += m.lineGap;
                painter.drawText(examples[i].translation->layout, { examplesX, top });
                top += examples[i].translation->height;
            }
        }
        bottom = std::max(bottom, top);
        if (showPicture) {
            double pictureX;
            // The picture sits after the last visible column: right of the examples, else right of
            // the translation, else where the translation would start.
            if (showExamples)
                pictureX = examplesX + examplesWidth + g;
            else if (showTranslation)
                pictureX = translationX + kTranslationColumnWidth + g;
            else
                pictureX = translationX;
            const Rect frame { pictureX, y, pictureSize.width, pictureSize.height };
            // The file keeps the picture at print resolution, not at its full size.
            if (picture.pixelWidth() > pictureSize.width * kPicturePrintScale)
                picture = picture.scaledTo(pictureSize, kPicturePrintScale);
            // save and restore limit the rounded clip to this picture, so later rows draw
            // unclipped.
            painter.save();
            painter.clipToPath(Path::roundedRect(frame, kPictureCornerRadius));
            painter.drawImage(picture, frame);
            painter.restore();
            bottom = std::max(bottom, frame.maxY());
        }
        pageHasRows = true;
        y = bottom + m.rowGap;

        // Fractions count finished rows: the third of 10 words reports 0.3.
        if (progress)
            progress(double(index + 1) / double(words.size()));
    }
}
