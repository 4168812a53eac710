/*
 * Tests word printing at several levels: PdfCreator's page layout drawn onto a recording canvas,
 * the option store, PrintWordsPresenter against a recording view, and the PrintWordsController
 * screen driven through a test window. The layout tests check exact coordinates: a 32-point
 * margin, a word column 100 wide from x 32, a translation column 120 wide, an examples column, and
 * a picture at most 80 wide. Gaps grow with the text size, and rows move whole to a new page. The
 * presenter and screen tests check that options show and change in the interface language, are
 * stored only when printing, and that printing ends in a shared PDF or a failure state.
 */
#include "tests/categories/CategoriesFixture.h"
#include "tests/platform/base/TempFolder.h"

#include "persistence/Picture.h"
#include "persistence/Word.h"
#include "platform/base/Log.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Painter.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/services/RecordingShareSheet.h"
#include "transfer/PdfCreator.h"
#include "transfer/PrintWordsController.h"
#include "transfer/PrintWordsPresenter.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PickerDialogController.h"
#include "ui/ProgressHud.h"
#include "ui/ProgressViews.h"
#include "ui/ToggleRows.h"

#include <fstream>

using namespace platform::kit;

namespace {

// These are the right limit that the examples column and the picture are placed against, and the
// bottom limit that a row plus its 32-point gap must stay within.
constexpr double kRight = 563.2;
constexpr double kBottom = 841.8;

// The pages drawn, with every text, picture and clip in page coordinates.
class RecordingCanvas final : public PdfPageCanvas, public Painter {
public:
    // Text holds what drawText received; bottom() lets the tests chain vertical positions the way
    // the layout does.
    struct Text {
        std::string text;
        Point origin;
        double width = 0; // the column width it was wrapped at
        double height = 0;
        double fontSize = 0;
        double bottom() const { return origin.y + height; }
    };
    // saveDepth is the net count of save minus restore calls. Path clips need it above 0, and it
    // should be back at 0 when the page ends.
    struct Page {
        std::vector<Text> texts;
        std::vector<Rect> pictures;
        std::vector<Rect> clips;
        int saveDepth = 0;
    };
    std::vector<Page> pages;

    // Every recorder writes into pages.back(), so the creator must begin a page before it draws
    // anything.
    void beginPage() override { pages.emplace_back(); }
    Painter& painter() override { return *this; }

    void save() override { ++pages.back().saveDepth; }
    void restore() override { --pages.back().saveDepth; }
    // Transforms and opacity are ignored and transform() reports identity, so each recorded origin
    // and rect is the raw argument.
    void concat(const Transform&) override { }
    Transform transform() const override { return {}; }
    void multiplyOpacity(double) override { }
    double opacity() const override { return 1; }
    // Rect clips are recorded without a depth check; only path clips must be inside a save/restore
    // pair.
    void clipToRect(const Rect& r) override { pages.back().clips.push_back(r); }
    void clipToPath(const Path& p) override
    {
        EXPECT_GT(pages.back().saveDepth, 0) << "a clip outside save/restore";
        pages.back().clips.push_back(p.boundingBox());
    }
    void fillPath(const Path&, const Color&, BlendMode) override { }
    void fillPath(const Path&, const LinearGradient&) override { }
    void strokePath(const Path&, const Color&, const StrokeStyle&) override { }
    // Only the destination frame is kept, which is enough to check a picture's position and scaled
    // size.
    void drawImage(const Image&, const Rect& dest, const Color*) override { pages.back().pictures.push_back(dest); }
    void drawText(const TextLayout& layout, Point origin) override
    {
        pages.back().texts.push_back({ layout.displayedText(), origin, layout.options().width, double(layout.size().height), layout.options().font.size });
    }
    void drawShadow(const Path&, const Color&, double, Point) override { }
    void blurBackdrop(const Rect&, double) override { }

    // Returns the first match across all pages. On a miss it records a failure and returns a
    // static empty Text, so the caller keeps running with zeroed fields instead of crashing.
    const Text& text(const std::string& shown) const
    {
        for (const auto& page : pages)
            for (const auto& t : page.texts)
                if (t.text == shown)
                    return t;
        ADD_FAILURE() << "no text " << shown;
        static const Text none;
        return none;
    }
    // This is the same search as text(), but a miss is a plain false and not a failure, for checks
    // that text is absent.
    bool has(const std::string& shown) const
    {
        for (const auto& page : pages)
            for (const auto& t : page.texts)
                if (t.text == shown)
                    return true;
        return false;
    }
};

// Only the show switches are turned off; textSize and examplesMaxCount keep their defaults.
PrintWordsOptions allOff()
{
    PrintWordsOptions o;
    o.showTranslation = o.showTranscription = o.showPictures = o.showExamples = o.showExamplesTranslation = false;
    return o;
}

class PrintWordsTest : public CategoriesTest {
protected:
    // A Russian native language makes translations and examples come from their Russian slots,
    // which the word() helper fills.
    PrintWordsTest() { settings->setNativeLanguage(NativeLanguage::Russian); }

    // Builds an unsaved Word. The translation and examples go into the Russian slots, and a
    // transcription of nullopt means none.
    static Word word(const std::string& text, const std::string& translation = "", std::optional<std::string> transcription = std::nullopt,
        std::vector<Example> examples = {})
    {
        Word w;
        w.setWord(text);
        w.setTranslation(translation, NativeLanguage::Russian);
        w.transcription = std::move(transcription);
        w.setExamples(examples, NativeLanguage::Russian);
        return w;
    }
    // A stored picture of `size` points (an opaque PNG).
    int64_t picture(Size size)
    {
        auto png = Image::blank(size).encodePng();
        Picture row("user", "P" + std::to_string(++m_pictures), Blob(png.begin(), png.end()), 1);
        EXPECT_NE(row.insert(), 0);
        return *row.id;
    }
    // Draws onto a fresh recording canvas only; nothing is written to a file.
    RecordingCanvas draw(const std::vector<Word>& words, const PrintWordsOptions& options)
    {
        RecordingCanvas canvas;
        creator.drawPages(words, options, NativeLanguage::Russian, canvas);
        return canvas;
    }
    // Gives the height PdfCreator would lay out for `text` wrapped at `width` in the system font
    // of `size`.
    static double height(const std::string& text, double size, double width)
    {
        return PdfCreator::textHeight(text, Font::system(size), width);
    }

    TempFolder temp;
    // The creator writes its PDF into this test's temp folder, so the file tests find it there.
    PdfCreator creator { *repository, *settings, temp.path() };

private:
    int m_pictures = 0;
};

} // namespace

TEST(PrintWordsTextSize, RawValuesAndUnknownText)
{
    // Each size survives a round trip through its raw text.
    for (auto size : { PrintWordsTextSize::Small, PrintWordsTextSize::Medium, PrintWordsTextSize::Large })
        EXPECT_EQ(printWordsTextSizeFromRaw(rawValue(size)), size);
    EXPECT_EQ(rawValue(PrintWordsTextSize::Medium), "medium");
    // Raw names are case-sensitive, so "Large" and the empty text are unknown.
    EXPECT_EQ(printWordsTextSizeFromRaw("Large"), std::nullopt);
    EXPECT_EQ(printWordsTextSizeFromRaw(""), std::nullopt);
}

TEST_F(PrintWordsTest, StoredOptionsReadWithDefaultsClampsAndUnknownSizes)
{
    auto& defaults = PrintWordsSetupDefaults::shared();
    // With nothing stored, the options equal a default-built PrintWordsOptions.
    EXPECT_EQ(defaults.options(), PrintWordsOptions {});

    const struct {
        int64_t stored;
        int64_t read;
    } counts[] = { { 12, 12 }, { 0, 1 }, { -7, 1 }, { 1000, 999 }, { INT64_MAX, 999 } };
    for (const auto& c : counts) {
        prefs.standard().setInt64("print_words_examples_max_count", c.stored);
        EXPECT_EQ(defaults.examplesMaxCount(), c.read) << c.stored;
    }
    // An unknown or miscased size, or an empty one, falls back to Medium.
    for (const char* junk : { "huge", "", "Medium" }) {
        prefs.standard().setString("print_words_text_size", junk);
        EXPECT_EQ(defaults.textSize(), PrintWordsTextSize::Medium) << junk;
    }
    // A key of the wrong type reads as missing.
    prefs.standard().setString("print_words_show_pictures", "no");
    EXPECT_TRUE(defaults.options().showPictures);

    PrintWordsOptions chosen = allOff();
    chosen.textSize = PrintWordsTextSize::Large;
    chosen.examplesMaxCount = 12;
    // store() writes preferences, so reading back returns the same options and the raw size text
    // is lowercase.
    defaults.store(chosen);
    EXPECT_EQ(defaults.options(), chosen);
    EXPECT_EQ(preference("print_words_text_size"), "large");
    EXPECT_EQ(prefs.standard().getBool("print_words_show_examples"), false);
    EXPECT_EQ(rowText("print_words_text_size"), "<none>") << "print options stay out of the settings table";
}

TEST_F(PrintWordsTest, WithEverythingOffEachRowHoldsOnlyTheWord)
{
    // The first word's transcription and example, and the second's translation, are dropped by
    // allOff(); the third has no translation at all.
    auto canvas = draw({ word("Haus", "дом", "haʊs", { { "Das #Haus#", "Дом" } }), word("Hund", "собака"), word("Katze") }, allOff());
    ASSERT_EQ(canvas.pages.size(), 1u);
    const auto& texts = canvas.pages[0].texts;
    ASSERT_EQ(texts.size(), 3u);
    // Rows start at the 32-point margin, and each next row starts 32 (the Medium row gap) below
    // the previous word's bottom.
    double y = 32;
    for (const auto& [t, name] : { std::pair { texts[0], "Haus" }, { texts[1], "Hund" }, { texts[2], "Katze" } }) {
        EXPECT_EQ(t.text, name);
        EXPECT_EQ(t.origin.x, 32);
        EXPECT_EQ(t.origin.y, y) << name;
        EXPECT_EQ(t.width, 100);
        EXPECT_EQ(t.fontSize, 12);
        y = t.bottom() + 32;
    }
    EXPECT_TRUE(canvas.pages[0].pictures.empty());
}

// The table gives each size's font size, column gap, gap between lines of one cell, and gap
// between rows.
TEST_F(PrintWordsTest, ColumnsAndGapsFollowTheTextSize)
{
    const struct {
        PrintWordsTextSize size;
        double font, gap, lineGap, rowGap;
    } sizes[] = {
        { PrintWordsTextSize::Small, 8, 12, 2, 24 },
        { PrintWordsTextSize::Medium, 12, 16, 4, 32 },
        { PrintWordsTextSize::Large, 18, 24, 8, 48 },
    };
    // The transcription has spaces and a newline around it, to show it is trimmed. The "#" marks
    // show that markers are stripped.
    auto house = word("Haus", "дом", "  [haʊs]\n", { { "Das #Haus# ist groß", "Дом большой" }, { "Ein Haus", "Один дом" } });
    house.pictureId = picture({ 40, 30 });
    for (const auto& s : sizes) {
        SCOPED_TRACE(int(s.size));
        PrintWordsOptions options;
        options.textSize = s.size;
        auto canvas = draw({ house, word("Hund") }, options);
        const auto& page = canvas.pages.at(0);
        const auto& w = canvas.text("Haus");
        EXPECT_EQ(w.origin, (Point { 32, 32 }));
        EXPECT_EQ(w.fontSize, s.font);
        // The transcription is trimmed and sits one line gap below the word.
        const auto& transcription = canvas.text("[haʊs]");
        EXPECT_EQ(transcription.origin, (Point { 32, w.bottom() + s.lineGap }));
        const auto& translation = canvas.text("дом");
        // The translation column starts one gap after the 100-wide word column: for Medium, 132 +
        // 16 = 148.
        EXPECT_EQ(translation.origin, (Point { 132 + s.gap, 32 }));
        EXPECT_EQ(translation.width, 120);
        // The "#" marks are not printed.
        const auto& example = canvas.text("Das Haus ist groß");
        // Examples start two gaps after the translation's right edge at 252: for Medium, 284. With
        // a picture present, their width is kRight − 284 − 96.
        const double examplesX = 252 + 2 * s.gap;
        EXPECT_EQ(example.origin, (Point { examplesX, 32 }));
        EXPECT_DOUBLE_EQ(example.width, kRight - examplesX - (80 + s.gap));
        const auto& exampleTranslation = canvas.text("Дом большой");
        EXPECT_EQ(exampleTranslation.origin.y, example.bottom() + s.lineGap);
        const auto& second = canvas.text("Ein Haus");
        EXPECT_EQ(second.origin.y, exampleTranslation.bottom() + s.gap);
        // The picture keeps its size and sits after the examples column, clipped to its frame.
        ASSERT_EQ(page.pictures.size(), 1u);
        // The picture keeps its 40×30 size and sits 80 from the right limit, which leaves the
        // column gap before it.
        EXPECT_EQ(page.pictures[0], (Rect { kRight - 80, 32, 40, 30 }));
        EXPECT_EQ(page.clips, std::vector<Rect> { page.pictures[0] });
        EXPECT_EQ(page.saveDepth, 0);
        // The row ends at its lowest content: the transcription, the last example's translation,
        // or the picture's bottom at 32 + 30 = 62.
        const double rowBottom = std::max({ transcription.bottom(), canvas.text("Один дом").bottom(), 62.0 });
        EXPECT_EQ(canvas.text("Hund").origin.y, rowBottom + s.rowGap);
    }
}

TEST_F(PrintWordsTest, EmptyTranslationsAndBlankTranscriptionsTakeNoSpace)
{
    PrintWordsOptions options;
    options.showPictures = false;
    // A blank transcription of three spaces and an empty translation must not be drawn, nor take
    // room.
    auto canvas = draw({ word("Haus", "", "   ", { { "Das Haus", "Дом" } }), word("Hund", "собака") }, options);
    EXPECT_FALSE(canvas.has("   "));
    EXPECT_FALSE(canvas.has(""));
    // The examples start where the translation would have been, and reach the right margin.
    EXPECT_EQ(canvas.text("Das Haus").origin.x, 132 + 16);
    EXPECT_DOUBLE_EQ(canvas.text("Das Haus").width, kRight - 148);
    const auto& house = canvas.text("Haus");
    const double rowBottom = std::max(house.bottom(), canvas.text("Дом").bottom());
    EXPECT_EQ(canvas.text("Hund").origin.y, rowBottom + 32);
}

TEST_F(PrintWordsTest, OnlyTheFirstExamplesUpToTheCountArePrinted)
{
    std::vector<Example> five;
    for (int i = 1; i <= 5; ++i)
        five.push_back({ "Satz " + std::to_string(i), "Фраза " + std::to_string(i) });
    PrintWordsOptions options;
    options.examplesMaxCount = 3;
    options.showExamplesTranslation = false;
    auto canvas = draw({ word("Haus", "дом", std::nullopt, five) }, options);
    std::vector<std::string> shown;
    for (const auto& t : canvas.pages[0].texts)
        shown.push_back(t.text);
    // Texts come in drawing order: word, translation, then only the first three examples, with
    // their translations off.
    EXPECT_EQ(shown, (std::vector<std::string> { "Haus", "дом", "Satz 1", "Satz 2", "Satz 3" }));
}

TEST_F(PrintWordsTest, PicturesAreAtMost80WideAndMissingOnesLeaveTheFullWidth)
{
    // Empty example translations keep each row to one example line.
    auto wide = word("Haus", "дом", std::nullopt, { { "Das Haus", "" } });
    wide.pictureId = picture({ 160, 120 });
    auto missing = word("Hund", "собака", std::nullopt, { { "Der Hund", "" } });
    // A picture id with no row must be logged and skipped, not fail the drawing.
    missing.pictureId = 9999; // no such row
    auto none = word("Katze", "кошка", std::nullopt, { { "Die Katze", "" } });
    platform::LogCapture log;
    auto canvas = draw({ wide, missing, none }, PrintWordsOptions {});
    // The missing one is logged; a word without picture is no failure.
    EXPECT_EQ(log.lines(), std::vector<std::string> { "PdfCreator - a picture is left out: No picture found" });
    const auto& page = canvas.pages.at(0);
    ASSERT_EQ(page.pictures.size(), 1u);
    // The 160×120 picture is scaled to the 80-point maximum and keeps its ratio: 80×60.
    EXPECT_EQ(page.pictures[0].size, (Size { 80, 60 }));
    // Only the row that has a picture gives up 80 + 16 of the examples width. The missing and
    // absent pictures both leave kRight − 284.
    EXPECT_DOUBLE_EQ(canvas.text("Das Haus").width, kRight - 284 - 96);
    EXPECT_DOUBLE_EQ(canvas.text("Der Hund").width, kRight - 284);
    EXPECT_DOUBLE_EQ(canvas.text("Die Katze").width, kRight - 284);
    // The picture is taller than the one-line texts, so the next row starts at 32 + 60 + 32.
    EXPECT_EQ(canvas.text("Der Hund").origin.y, 32 + 60 + 32) << "the row is as tall as its picture";
}

TEST_F(PrintWordsTest, APictureFollowsTheLastShownColumnWithoutExamples)
{
    auto house = word("Haus", "дом");
    house.pictureId = picture({ 20, 20 });
    const struct {
        bool translation;
        double x;
    } cases[] = { { true, 252 + 32 }, { false, 132 + 16 } };
    for (const auto& c : cases) {
        PrintWordsOptions options = allOff();
        options.showPictures = true;
        options.showTranslation = c.translation;
        auto canvas = draw({ house }, options);
        ASSERT_EQ(canvas.pages.at(0).pictures.size(), 1u);
        EXPECT_EQ(canvas.pages[0].pictures[0], (Rect { c.x, 32, 20, 20 })) << c.translation;
    }
}

TEST_F(PrintWordsTest, RowsThatDoNotFitStartANewPageAndAreNeverSplit)
{
    std::vector<Word> words;
    // Sixty two-line rows in Large text need more than one page.
    for (int i = 0; i < 60; ++i)
        words.push_back(word("Wort" + std::to_string(i), "слово", "[vɔʁt]"));
    PrintWordsOptions options = allOff();
    options.textSize = PrintWordsTextSize::Large;
    options.showTranscription = true;
    auto canvas = draw(words, options);
    ASSERT_GT(canvas.pages.size(), 1u);
    size_t printed = 0;
    for (const auto& page : canvas.pages) {
        ASSERT_FALSE(page.texts.empty());
        EXPECT_EQ(page.texts.front().origin.y, 32);
        // Texts are read in word/transcription pairs. A pair split across pages would put a word
        // where a transcription is expected.
        for (size_t i = 0; i + 1 < page.texts.size(); i += 2) {
            EXPECT_EQ(page.texts[i + 1].text, "[vɔʁt]") << "a word and its transcription stay on one page";
            // Each row, plus the 32-point margin below it, must fit above the bottom limit.
            EXPECT_LE(page.texts[i + 1].bottom() + 32, kBottom);
            ++printed;
        }
    }
    EXPECT_EQ(printed, words.size());
}

TEST_F(PrintWordsTest, ARowTallerThanAPageStaysOnTheFirstPage)
{
    std::vector<Example> many;
    // Eighty examples make one row taller than a whole page.
    for (int i = 0; i < 80; ++i)
        many.push_back({ "Ein sehr langer Beispielsatz Nummer " + std::to_string(i), "Перевод" });
    PrintWordsOptions options;
    options.textSize = PrintWordsTextSize::Large;
    options.examplesMaxCount = 80;
    auto canvas = draw({ word("Haus", "дом", std::nullopt, many), word("Hund") }, options);
    // The oversized row is drawn on the first page instead of being pushed off it, and the next
    // word starts page 2.
    ASSERT_EQ(canvas.pages.size(), 2u);
    EXPECT_EQ(canvas.pages[0].texts.front().text, "Haus") << "no blank first page";
    EXPECT_EQ(canvas.pages[1].texts.front().text, "Hund");
}

TEST_F(PrintWordsTest, AnEmptyListIsOneEmptyPage)
{
    // Drawing nothing still yields one page, so the PDF is never empty of pages.
    auto canvas = draw({}, PrintWordsOptions {});
    ASSERT_EQ(canvas.pages.size(), 1u);
    EXPECT_TRUE(canvas.pages[0].texts.empty());
}

TEST_F(PrintWordsTest, CreatePdfWritesTheFileAndReportsProgress)
{
    std::vector<double> progress;
    std::optional<std::string> path;
    auto house = word("Haus", "дом", "haʊs", { { "Das #Haus#", "Дом" } });
    house.pictureId = picture({ 64, 48 });
    // An earlier file is replaced.
    { std::ofstream(temp / "lexafy_export.pdf") << "old"; }
    auto subscription = creator.createPdf({ house, word("Hund"), word("Katze") }, PrintWordsOptions {}, [&](double f) { progress.push_back(f); })
                            .subscribe([&](const std::string& p) { path = p; });
    ASSERT_EQ(path, (temp / "lexafy_export.pdf").string());
    // Progress is reported as 0 first, then after each of the three words, then a final 1 once the
    // file is done.
    EXPECT_EQ(progress, (std::vector<double> { 0, 1.0 / 3, 2.0 / 3, 1, 1 }));
    std::ifstream file(*path, std::ios::binary);
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

TEST_F(PrintWordsTest, AFileThatCannotBeWrittenIsTheError)
{
    { std::ofstream(temp / "blocked") << "a file where the folder should be"; }
    PdfCreator blocked(*repository, *settings, temp / "blocked");
    std::string error;
    bool delivered = false;
    auto subscription = blocked.createPdf({ word("Haus") }, PrintWordsOptions {}, {})
                            .subscribe([&](const std::string&) { delivered = true; }, [&](const rx::Error& e) { error = e.message(); });
    // The failure arrives only as an error with a message; no path is delivered.
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(error.empty());
}

namespace {

// Records each call the presenter makes, so the tests can compare rows, dialogs, progress and
// sharing in order.
class RecordingPrintView : public PrintWordsView {
public:
    std::vector<std::vector<SectionItem>> shown;
    std::vector<int64_t> countDialogs;
    std::vector<PrintWordsTextSize> pickers;
    std::vector<std::string> events;
    std::vector<double> fractions;

    void showSections(std::vector<SectionItem> sections) override { shown.push_back(std::move(sections)); }
    void showExamplesCountDialog(int64_t count) override { countDialogs.push_back(count); }
    void showTextSizePicker(const std::vector<std::string>&, const std::vector<PrintWordsTextSize>&, PrintWordsTextSize size) override
    {
        pickers.push_back(size);
    }
    void showPrintProgress() override { events.push_back("progress"); }
    void setPrintProgress(double fraction) override { fractions.push_back(fraction); }
    void hidePrintProgress(bool success) override { events.push_back(success ? "hidden" : "failed"); }
    void shareFile(const std::string& path) override { events.push_back("share " + std::filesystem::path(path).filename().string()); }

    // "section:row=value,…|…" of the last rows.
    std::string layout() const
    {
        std::string text;
        // Only the most recent showSections call is described. Switch rows show on/off, select
        // rows show their subtitle, and other rows show nothing after "=".
        for (const auto& section : shown.back()) {
            text += (text.empty() ? "" : "|") + section.id + ":";
            for (size_t i = 0; i < section.items.size(); ++i) {
                const auto& item = section.items[i];
                text += (i ? "," : "") + item->id + "=";
                if (auto* s = dynamic_cast<const SwitchAdapterDelegate::Item*>(item.get()))
                    text += s->selected ? "on" : "off";
                else if (auto* v = dynamic_cast<const SelectAdapterDelegate::Item*>(item.get()))
                    text += v->subtitle;
            }
        }
        return text;
    }
};

// The print options in a Russian interface.
class PrintPresenterTest : public PrintWordsTest {
protected:
    // A Russian interface makes the row titles and size names below come out in Russian.
    PrintPresenterTest() { prefs.standard().setString("ui_language", "ru"); }
    void open()
    {
        // Each open() builds a fresh presenter that reads the stored defaults again; runUntilIdle
        // lets the queued section update reach the view.
        presenter.emplace(creator, PrintWordsSetupDefaults::shared());
        presenter->attach(view);
        presenter->load();
        time.runUntilIdle();
    }
    void tap(const std::string& id)
    {
        // Row taps go through onItemClick; running until idle delivers the resulting redraw.
        presenter->onItemClick(ListItem(id));
        time.runUntilIdle();
    }

    RecordingPrintView view;
    std::optional<PrintWordsPresenter> presenter;
};

} // namespace

TEST_F(PrintPresenterTest, FirstOpeningShowsEveryOptionOnWithThreeExamplesAndStandardSize)
{
    open();
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=on,show_pictures=on,show_examples=on,"
                             "show_examples_translation=on,examples_max_count=3|text:text_size=Стандартный");
    // The first row of the first section is the translation switch, with its Russian title.
    auto* row = dynamic_cast<const SwitchAdapterDelegate::Item*>(view.shown.back()[0].items[0].get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title, "Перевод слов");
}

TEST_F(PrintPresenterTest, ExampleRowsFollowTheExamplesSwitchAndKeepTheirValues)
{
    open();
    // The count and the translation switch are changed before examples go off, to show that they
    // survive while hidden.
    presenter->onExamplesCountSelected(12);
    presenter->onSwitchChanged(ListItem("show_examples_translation"), false);
    presenter->onSwitchChanged(ListItem("show_examples"), false);
    time.runUntilIdle();
    // Turning examples off removes both example rows from the main section.
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=on,show_pictures=on,show_examples=off|text:text_size=Стандартный");
    presenter->onSwitchChanged(ListItem("show_examples"), true);
    time.runUntilIdle();
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=on,show_pictures=on,show_examples=on,"
                             "show_examples_translation=off,examples_max_count=12|text:text_size=Стандартный");
}

TEST_F(PrintPresenterTest, RowTapsToggleTheirOwnOptionOrOpenTheirSheet)
{
    open();
    tap("show_transcription");
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=off,show_pictures=on,show_examples=on,"
                             "show_examples_translation=on,examples_max_count=3|text:text_size=Стандартный");
    tap("examples_max_count");
    // The count dialog opens with the current value, 3.
    EXPECT_EQ(view.countDialogs, std::vector<int64_t> { 3 });
    tap("text_size");
    EXPECT_EQ(view.pickers, std::vector<PrintWordsTextSize> { PrintWordsTextSize::Medium });
    presenter->onTextSizeSelected(PrintWordsTextSize::Large);
    // An unknown id changes no option; its idle run lets the Large size show in the layout.
    tap("somewhere_else");
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=off,show_pictures=on,show_examples=on,"
                             "show_examples_translation=on,examples_max_count=3|text:text_size=Крупный");
}

TEST_F(PrintPresenterTest, OptionsAreStoredOnlyWhenPrinting)
{
    open();
    tap("show_pictures");
    presenter->onExamplesCountSelected(12);
    time.runUntilIdle();
    // Changes made on the screen are not written until printing.
    EXPECT_EQ(prefs.standard().getBool("print_words_show_pictures"), std::nullopt);
    // Dropping the presenter without printing must leave the next open on the defaults.
    presenter.reset();

    open();
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=on,show_pictures=on,show_examples=on,"
                             "show_examples_translation=on,examples_max_count=3|text:text_size=Стандартный");
    tap("show_pictures");
    presenter->onTextSizeSelected(PrintWordsTextSize::Small);
    // Printing stores the current options, including the switch tapped off and the Small size.
    presenter->printWords({ word("Haus", "дом") });
    time.runUntilIdle();
    EXPECT_EQ(prefs.standard().getBool("print_words_show_pictures"), false);
    EXPECT_EQ(preference("print_words_text_size"), "small");
    presenter.reset();

    open();
    // The reopened presenter reads the stored pictures switch and size.
    EXPECT_EQ(view.layout(), "main:show_translation=on,show_transcription=on,show_pictures=off,show_examples=on,"
                             "show_examples_translation=on,examples_max_count=3|text:text_size=Мелкий");
}

TEST_F(PrintPresenterTest, PrintingShowsProgressThenSharesTheFile)
{
    open();
    std::vector<Word> words;
    for (int i = 0; i < 250; ++i)
        words.push_back(word("Wort" + std::to_string(i), "слово"));
    presenter->printWords(words);
    // The second call while the first print runs must be ignored: only one progress, hide and
    // share appear.
    presenter->printWords(words); // a second tap while printing
    time.runUntilIdle();
    EXPECT_EQ(view.events, (std::vector<std::string> { "progress", "hidden", "share lexafy_export.pdf" }));
    ASSERT_FALSE(view.fractions.empty());
    EXPECT_EQ(view.fractions.front(), 0);
    EXPECT_EQ(view.fractions.back(), 1);
    // Once the share is done, the presenter no longer counts as printing, so a later print could
    // start.
    EXPECT_FALSE(presenter->isPrinting());
}

TEST_F(PrintPresenterTest, AFailedPrintFlashesTheErrorAndSharesNothing)
{
    { std::ofstream(temp / "blocked") << "x"; }
    PdfCreator blocked(*repository, *settings, temp / "blocked");
    // A local presenter over the failing creator shares the recording view with the fixture's
    // presenter.
    PrintWordsPresenter failing(blocked, PrintWordsSetupDefaults::shared());
    failing.attach(view);
    failing.load();
    failing.printWords({ word("Haus") });
    time.runUntilIdle();
    // A failure hides the progress as failed and shares no file.
    EXPECT_EQ(view.events, (std::vector<std::string> { "progress", "failed" }));
    // Detaching lets the view outlive this presenter's use of it.
    failing.detach();
}

namespace {

class PrintScreenTest : public PrintWordsTest {
protected:
    // In a Russian interface unless a test says otherwise.
    PrintScreenTest()
    {
        // The recording share sheet takes the place of the platform one, so shared files can be
        // inspected without a real sheet.
        prefs.standard().setString("ui_language", "ru");
        platform::setShareSheet(&shareSheet);
        window.makeKey();
        // The root navigation controller starts with an empty controller, so pushed print screens
        // can be popped back.
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        navigation = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
    }
    ~PrintScreenTest() override
    {
        // Any sheet still shown is dismissed, and time advanced, before the share sheet is unset.
        if (navigation->presentedViewController())
            navigation->dismiss(false);
        driver.advance(1);
        platform::setShareSheet(nullptr);
    }
    // Builds a print screen with a fresh presenter and pushes it without animation. The returned
    // reference stays valid while the navigation controller holds the screen.
    PrintWordsController& push(std::vector<Word> words)
    {
        auto screen = std::make_unique<PrintWordsController>(std::make_unique<PrintWordsPresenter>(creator, PrintWordsSetupDefaults::shared()));
        screen->words = std::move(words);
        auto& raw = *screen;
        navigation->pushViewController(std::move(screen), false);
        // Advancing a second lets the screen load and show its rows.
        driver.advance(1);
        return raw;
    }
    // Rows are found by their visible title; nullptr means the row is not shown.
    View* row(const std::string& title) { return driver.findText(title); }

    platform::RecordingShareSheet shareSheet;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    NavigationController* navigation = nullptr;
};

} // namespace

// The title counts the words and, with the rows, speaks the interface language.
TEST_F(PrintScreenTest, TheTitleAndRowsFollowTheInterfaceLanguage)
{
    // The cases cover plural forms: Russian uses "слова" for 1 and "слов" for 5, and English
    // switches between word and words.
    const struct {
        const char* language;
        size_t count;
        const char* title;
        const char* row;
    } cases[] = {
        { "en", 1, "Print 1 word", "Text size" },
        { "en", 2, "Print 2 words", "Text size" },
        { "ru", 1, "Печать 1 слова", "Размер шрифта" },
        { "ru", 5, "Печать 5 слов", "Размер шрифта" },
        { "tr", 2, "2 kelimeyi yazdır", "Yazı boyutu" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        prefs.standard().setString("ui_language", c.language);
        std::vector<Word> words;
        for (size_t i = 0; i < c.count; ++i)
            words.push_back(word("Wort" + std::to_string(i), "слово"));
        auto& screen = push(std::move(words));
        EXPECT_EQ(screen.navigationItem().title(), c.title);
        EXPECT_NE(row(c.row), nullptr);
        // Each case pops its screen before the next case pushes one in a different language.
        navigation->popViewController(false);
        driver.advance(1);
    }
}

TEST_F(PrintScreenTest, TheScreenTitlesItsWordsAndPrintsThroughTheShareSheet)
{
    auto& screen = push({ word("Haus", "дом"), word("Hund", "собака") });
    // Two words take the "слов" form of the title.
    EXPECT_EQ(screen.navigationItem().title(), "Печать 2 слов");
    ASSERT_NE(row("Перевод примеров употребления"), nullptr);

    // Switching examples off by a tap on its row takes the two example rows away.
    ASSERT_TRUE(driver.tap(*row("Примеры употребления")));
    driver.advance(1);
    EXPECT_EQ(row("Перевод примеров употребления"), nullptr);
    EXPECT_EQ(row("Максимум примеров для одного слова"), nullptr);

    // The start button prints, shares the file and stores the options, so the examples switch
    // turned off is saved.
    ASSERT_TRUE(driver.tap(*screen.btnStart));
    driver.advance(1);
    ASSERT_EQ(shareSheet.presentedFiles().size(), 1u);
    EXPECT_EQ(std::filesystem::path(shareSheet.presentedFiles()[0]).filename(), "lexafy_export.pdf");
    EXPECT_EQ(prefs.standard().getBool("print_words_show_examples"), false);
    // Closing the sheet here leaves none presented when the fixture tears down.
    shareSheet.close(true);
}

TEST_F(PrintScreenTest, TheSheetsChangeTheCountAndTheSize)
{
    auto& screen = push({ word("Haus") });
    ASSERT_TRUE(driver.tap(*row("Максимум примеров для одного слова")));
    driver.advance(1);
    auto* count = dynamic_cast<NumberInputDialogController*>(screen.presentedViewController());
    ASSERT_NE(count, nullptr);
    // The dialog's 1–999 bounds match the clamping the option store applies when reading.
    EXPECT_EQ(count->minValue, 1);
    EXPECT_EQ(count->maxValue, 999);
    // Calling the listener directly stands in for typing the number; the row then shows "12".
    count->onNumberSelectedListener(12);
    count->dismiss(false);
    driver.advance(1);
    EXPECT_NE(driver.findText("12"), nullptr);

    ASSERT_TRUE(driver.tap(*row("Размер шрифта")));
    driver.advance(1);
    auto* picker = dynamic_cast<PickerDialogController<PrintWordsTextSize>*>(screen.presentedViewController());
    ASSERT_NE(picker, nullptr);
    // Sizes are listed from small to large, with Medium's name in the middle.
    EXPECT_EQ(picker->titles, (std::vector<std::string> { "Мелкий", "Стандартный", "Крупный" }));
    picker->callback(PrintWordsTextSize::Large);
    picker->dismiss(false);
    driver.advance(1);
    EXPECT_NE(driver.findText("Крупный"), nullptr);
}

// A long print shows its percentage in the overlay; either end of it takes the overlay away, and
// the screen's rows take taps again.
TEST_F(PrintScreenTest, ALongPrintShowsItsPercentageAndLeavesNoOverlay)
{
    auto& screen = push({ word("Haus", "дом") });
    // Both outcomes must remove the overlay and leave the rows tappable.
    for (const bool success : { true, false }) {
        SCOPED_TRACE(success ? "printed" : "failed");
        screen.showPrintProgress();
        // Half a second is enough for the overlay to show, with the screen's progress view as its
        // content.
        driver.advance(0.5);
        ASSERT_TRUE(ProgressHud::shared().isVisible());
        ASSERT_NE(screen.progressView, nullptr);
        EXPECT_EQ(ProgressHud::shared().contentView(), screen.progressView);
        screen.setPrintProgress(0.25);
        // A fraction of 0.25 is shown as "25 %".
        EXPECT_EQ(screen.progressView->progressLabel().text(), "25 %");
        screen.hidePrintProgress(success);
        // Two seconds covers the overlay's hiding, including any failure flash.
        driver.advance(2);
        EXPECT_FALSE(ProgressHud::shared().isVisible());
        // The examples switch's row takes the tap: the example rows come or go.
        const bool examplesShown = row("Перевод примеров употребления") != nullptr;
        ASSERT_TRUE(driver.tap(*row("Примеры употребления")));
        driver.advance(1);
        // A tap that reached the row flips whether the example translation row is shown.
        EXPECT_NE(row("Перевод примеров употребления") != nullptr, examplesShown);
    }
}
