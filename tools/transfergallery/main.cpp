// The transfer gallery, in a desktop window or rendered to a PNG:
//
//   transfergallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]
//   transfergallery --pdf-dir DIR [--text-size small|medium|large]
//
// "fields": the field picker rows of the package import for a note type, as the import screen lists
// them: a field with its value, a field whose value is empty, the optional row left empty (its
// leave-empty text in "textLight", the field title hidden), and a row of a note type without text.
// "print…": the print options of a word list over a throwaway in-memory database and preference
// store, as first opened, with the examples off, and with the count and size sheets open.
// --pdf-dir writes the word list of 40 sample words (examples, pictures) to DIR/lexafy_export.pdf.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "settings/SettingsDefaults.h"
#include "transfer/PdfCreator.h"
#include "transfer/PrintWordsController.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "ui/CustomNavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "transfer/ApkgFieldsProvider.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

class Listener : public DiffAdapterListener {
public:
    void onItemClick(const ListItemPtr& item) override { std::fprintf(stderr, "click: %s\n", item->id.c_str()); }
};

std::vector<SectionItem> sections()
{
    ApkgReader::Note note;
    note.guid = "g1";
    note.textFields = { { "Front", "das Haus" }, { "Back", "дом, здание" }, { "Notes", "" } };
    ApkgFieldsProvider basic("1");
    basic.setPreviewNote(note);
    basic.selectField(basic.translationRowId(), "Back");
    ApkgFieldsProvider emptyValue("2");
    emptyValue.setPreviewNote(note);
    emptyValue.selectField(emptyValue.wordRowId(), "Notes");
    emptyValue.selectField(emptyValue.transcriptionRowId(), "Notes");
    ApkgReader::Note pictureOnly;
    ApkgFieldsProvider noText("3");
    noText.setPreviewNote(pictureOnly);
    auto asItems = [](const ApkgFieldsProvider::Rows& rows) { return std::vector<ListItemPtr>(rows.begin(), rows.end()); };
    return {
        SectionItem(asItems(basic.makeRows(note, basic.selectedFieldsSubject.value())), "1", std::string("Basic")),
        SectionItem(asItems(emptyValue.makeRows(note, emptyValue.selectedFieldsSubject.value())), "2", std::string("Empty values")),
        SectionItem(asItems(noText.makeRows(pictureOnly, noText.selectedFieldsSubject.value())), "3", std::string("No text fields")),
    };
}

class GalleryView : public View {
public:
    explicit GalleryView(Listener& listener)
        : m_adapter({ std::make_shared<ApkgFieldPickerAdapterDelegate>() })
    {
        setBackgroundColor(ColorScheme::mainBackground());
        m_table = addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        m_adapter.attach(*m_table, &listener);
        m_adapter.dataSource()->update(sections(), false);
    }
    void layoutSubviews() override { m_table->setFrame(safeAreaRect()); }

private:
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

class FieldsScreen : public ViewController {
public:
    void loadView() override
    {
        auto root = std::make_unique<GalleryView>(m_listener);
        setView(std::move(root));
    }

private:
    Listener m_listener;
};

// An in-memory database and preference store for the print pages; Russian as native language.
struct PrintFixture {
    platform::ScopedMemoryPreferences prefs;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    std::optional<PdfCreator> creator;

    PrintFixture()
    {
        auto& db = SQLiteBase::shared();
        db.close();
        db.open(":memory:");
        Schema::create(db);
        settings.emplace(&SettingsRepository::shared());
        settings->setNativeLanguage(NativeLanguage::Russian);
        repository.emplace(*settings);
        creator.emplace(*repository, *settings, platform::AppFolders::shared().tmp());
    }
};

std::optional<PrintFixture> g_print;

std::vector<Word> printWords()
{
    std::vector<Word> words;
    for (const auto& [text, translation] : { std::pair { "das Haus", "дом" }, { "der Hund", "собака" }, { "die Katze", "кошка" } }) {
        Word w;
        w.setWord(text);
        w.setTranslation(std::string(translation), NativeLanguage::Russian);
        words.push_back(w);
    }
    return words;
}

std::unique_ptr<ViewController> printScreen()
{
    g_print.emplace();
    auto screen = std::make_unique<PrintWordsController>(std::make_unique<PrintWordsPresenter>(*g_print->creator, PrintWordsSetupDefaults::shared()));
    screen->words = printWords();
    // Pushed over a word list stand-in, as the word list pushes it.
    auto list = std::make_unique<ViewController>();
    list->setTitle("Слова в виде списка");
    auto navigation = std::make_unique<CustomNavigationController>(std::move(list));
    navigation->pushViewController(std::move(screen), false);
    return navigation;
}

void tapText(TestDriver& driver, const char* text)
{
    if (auto* row = driver.findText(text))
        driver.tap(*row);
    driver.advance(1);
}

struct Page {
    std::string name;
    std::string title;
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "fields", "Package import: field picker rows", [] { return std::make_unique<FieldsScreen>(); }, {} },
        { "print", "Print options as first opened", printScreen, {} },
        { "print-examples-off", "Print options with the examples off", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, "Примеры употребления"); } },
        { "print-count", "Print options: the example count sheet", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, "Максимум примеров для одного слова"); } },
        { "print-size", "Print options: the text size picker", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, "Размер шрифта"); } },
    };
    return all;
}

int writeSamplePdf(const std::string& folder, PrintWordsTextSize size)
{
    g_print.emplace();
    PdfCreator creator(*g_print->repository, *g_print->settings, folder);
    std::vector<Word> words;
    for (int i = 0; i < 40; ++i) {
        auto w = printWords()[size_t(i % 3)];
        w.setWord(w.word() + " " + std::to_string(i + 1));
        w.transcription = i % 2 ? "[haʊ̯s]" : "  ";
        std::vector<Example> examples;
        for (int e = 0; e < i % 5; ++e)
            examples.push_back({ "Das ist #" + w.word() + "# im Satz " + std::to_string(e + 1) + ", ein etwas längerer Beispielsatz.",
                "Это пример номер " + std::to_string(e + 1) + "." });
        w.setExamples(examples, NativeLanguage::Russian);
        if (i % 4 == 0) {
            auto png = Image::blank({ double(40 + 10 * i), 90 }).encodePng();
            Picture picture("user", "P" + std::to_string(i), Blob(png.begin(), png.end()), 1);
            picture.insert();
            w.pictureId = picture.id;
        }
        words.push_back(w);
    }
    PrintWordsOptions options;
    options.textSize = size;
    // The first page as a picture too, for a look without a PDF viewer; later pages go to scratch.
    {
        struct FirstPage final : PdfPageCanvas {
            ImagePainter image { PdfCreator::kPageSize, 1.5, Color::white() };
            ImagePainter scratch { { 1, 1 }, 1 };
            int pages = 0;
            void beginPage() override { ++pages; }
            Painter& painter() override { return pages == 1 ? image.painter() : scratch.painter(); }
        } canvas;
        creator.drawPages(words, options, NativeLanguage::Russian, canvas);
        canvas.image.finish().savePng((std::filesystem::path(folder) / "page1.png").string());
    }
    int status = 1;
    auto subscription = creator.createPdf(words, options, {}).subscribe(
        [&](const std::string& path) {
            std::printf("%s\n", path.c_str());
            status = 0;
        },
        [&](const rx::Error& error) { std::fprintf(stderr, "%s\n", error.message().c_str()); });
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    std::string pdfFolder;
    PrintWordsTextSize pdfSize = PrintWordsTextSize::Medium;
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--pdf-dir" && value) {
            pdfFolder = value;
            return 2;
        }
        if (flag == "--text-size" && value) {
            pdfSize = printWordsTextSizeFromRaw(value).value_or(PrintWordsTextSize::Medium);
            return 2;
        }
        return 0;
    };
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: transfergallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]] | --pdf-dir DIR [--text-size SIZE]",
            options, pages(), page, own))
        return *status;
    if (!pdfFolder.empty()) {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        return writeSamplePdf(pdfFolder, pdfSize);
    }
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Transfer Gallery");
}
