// The transfer gallery: the import screens (the menu, the import category screen, the package
// screen) over a throwaway in-memory database and files written to a temporary folder, and the field
// picker rows of the package import, in a desktop window or photographed offscreen.
//
//   transfergallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]
//   transfergallery --pdf-dir DIR [--text-size small|medium|large]
//
// Pages that show work in progress (reading, importing, preparing) hold the background work that
// would end it, so the ring or the progress dialog stays on screen. The "print…" pages show the print
// options of a word list; --pdf-dir writes the word list of 40 sample words (examples, pictures) to
// DIR/lexafy_export.pdf, and its first page to DIR/page1.png.

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "transfer/PrintWordsController.h"
#include "transfer/PdfCreator.h"
#include "platform/kit/ImagePainter.h"
#include "platform/base/AppFolders.h"
#include "persistence/Word.h"
#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/PackageCollection.h"
#include "tests/support/fixtures/TestData.h"
#include "tools/gallerycommon/GalleryCommon.h"
#include "transfer/ApkgFieldsProvider.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryPresenter.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/ImportMenuViewController.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/PdfCreator.h"
#include "transfer/PrintWordsController.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "ui/ActionFab.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/UiUtils.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::kit;

namespace {

// The UI language that both fixtures write into their preference stores. main sets it from
// --ui-language before any fixture exists, because the fixtures are built only when a page or the
// PDF run first needs them.
std::string g_uiLanguage = "en";

// ---- The field picker rows -----------------------------------------------------------------------

class Listener : public DiffAdapterListener {
public:
    // Logs the tapped row's id to stderr. The rows on this page show how they look and are not
    // wired to a package, so logging is all a tap does.
    void onItemClick(const ListItemPtr& item) override { std::fprintf(stderr, "click: %s\n", item->id.c_str()); }
};

// Builds three sections of picker rows from providers in different states. The first maps Back to
// the translation, the second maps the empty Notes field to two rows, and the third previews a
// note with no fields at all.
std::vector<SectionItem> fieldSections()
{
    // The preview note has three text fields and the last one is empty, so a row mapped to Notes
    // shows an empty value.
    ApkgReader::Note note;
    note.guid = "g1";
    note.textFields = { { "Front", "das Haus" }, { "Back", "дом, здание" }, { "Notes", "" } };
    ApkgFieldsProvider basic("1");
    basic.setPreviewNote(note);
    basic.selectField(basic.translationRowId(), "Back");
    ApkgFieldsProvider emptyValue("2");
    emptyValue.setPreviewNote(note);
    // The same field is chosen for two rows, so both the word row and the transcription row point
    // at the empty Notes value.
    emptyValue.selectField(emptyValue.wordRowId(), "Notes");
    emptyValue.selectField(emptyValue.transcriptionRowId(), "Notes");
    // A default-constructed note with no text fields, for the "No text fields" section.
    ApkgReader::Note pictureOnly;
    ApkgFieldsProvider noText("3");
    noText.setPreviewNote(pictureOnly);
    // Copies the provider's rows into the ListItemPtr vector that SectionItem takes. Each
    // section's rows come from its provider's current selection.
    auto asItems = [](const ApkgFieldsProvider::Rows& rows) { return std::vector<ListItemPtr>(rows.begin(), rows.end()); };
    return {
        SectionItem(asItems(basic.makeRows(note, basic.selectedFieldsSubject.value())), "1", std::string("Basic")),
        SectionItem(asItems(emptyValue.makeRows(note, emptyValue.selectedFieldsSubject.value())), "2", std::string("Empty values")),
        SectionItem(asItems(noText.makeRows(pictureOnly, noText.selectedFieldsSubject.value())), "3", std::string("No text fields")),
    };
}

// Shows fieldSections() in an inset grouped table, driven by a DiffAdapter that has only the field
// picker's delegate.
class FieldRowsController : public ViewController {
public:
    FieldRowsController()
        : m_adapter({ std::make_shared<ApkgFieldPickerAdapterDelegate>() })
    {
    }
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        view().setBackgroundColor(ColorScheme::mainBackground());
        // The view takes ownership of the table, and m_table keeps a plain pointer to it.
        m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // The frame fills the view now, and the flexible mask keeps it filling the view when the
        // view resizes.
        m_table->setFrame(view().bounds());
        // Attaching comes before the update, so that the sections passed to update reach this
        // table.
        m_adapter.attach(*m_table, &m_listener);
        m_adapter.dataSource()->update(fieldSections(), false);
    }

private:
    // Declared before m_adapter, so it is built before the adapter that receives its address and
    // destroyed after it.
    Listener m_listener;
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

// ---- The import screens ----------------------------------------------------------------------------

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Creates any missing parent folders first, so paths inside a package's source folder can be
    // written directly.
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes unchanged, for UTF-8 text and PNG data alike. The temporary
    // stream closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A package as a generator writes it: the collection, the media map and the media files.
void writePackage(const fs::path& archive, const nlohmann::json& models, const std::vector<std::pair<int64_t, std::string>>& notes,
    const std::string& picture)
{
    // The package's files are gathered in a sibling folder named after the archive plus ".src",
    // for example Deck.apkg.src. That folder is packed into the archive and then removed.
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::create_directories(folder);
    testdata::writeCollection(folder / "collection.anki2", models.dump(), testdata::numberedNotes(notes));
    // The picture is stored under the file name "0". The media map names that file haus.png, which
    // is what the notes' img tags refer to.
    writeFile(folder / "0", picture);
    writeFile(folder / "media", R"({"0":"haus.png"})");
    platform::archive::pack(folder, archive);
    fs::remove_all(folder);
}

// Builds one note type as {"name": name, "flds": [{"name": field}, ...]}. For example,
// model("Basic", {"Front", "Back"}) gives two entries in flds.
nlohmann::json model(const std::string& name, const std::vector<std::string>& fields)
{
    nlohmann::json flds = nlohmann::json::array();
    for (const auto& field : fields)
        flds.push_back({ { "name", field } });
    return { { "name", name }, { "flds", flds } };
}

// Puts the \x1f byte between values and never before the first one. {"a","b","c"} gives
// a\x1fb\x1fc, a single value comes back unchanged, and an empty list gives an empty string.
std::string fields(const std::vector<std::string>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "\x1f" : "") + values[i];
    return text;
}

// Holds every task posted to it; the pages of work in progress use it as the background scheduler.
class HeldExecutor final : public platform::Executor {
public:
    // Stores the task and does not run it.
    void post(platform::Task task) override { m_tasks.push_back(std::move(task)); }
    // Ignores the delay and returns a default Cancellable, so a held task cannot be cancelled
    // through the return value.
    platform::Cancellable postAfter(platform::Duration, platform::Task task) override
    {
        m_tasks.push_back(std::move(task));
        return {};
    }
    // Drops a repeating task without storing it.
    platform::Cancellable repeat(platform::Duration, platform::Task) override { return {}; }
    // No thread counts as this executor's own.
    bool isCurrent() const override { return false; }
    // Time is taken from the main run loop's clock.
    platform::Clock& clock() const override { return platform::RunLoop::main().clock(); }

private:
    std::vector<platform::Task> m_tasks;
};

// Replaces the background scheduler with one over the held executor for the rest of the process.
// Every later background step waits forever, so a page keeps showing its ring or progress dialog.
void holdBackgroundWork()
{
    // Allocated once and never deleted, so every scheduler made from it points at a live executor.
    static auto* held = new HeldExecutor; // kept for the process: held tasks never run
    rx::schedulers::setBackground(rx::schedulers::on(*held));
}

// A few categories with words, the files to import and the readers over a temporary folder.
struct Fixture {
    fs::path root;
    // The fixture's preference store, which the constructor writes through prefs.standard().
    platform::ScopedMemoryPreferences prefs;
    // These members are optional so the constructor can build each one after what it depends on:
    // settings first, then the repository and the readers, and last the provider over the three
    // readers.
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    std::optional<CSVWordsReader> csv;
    std::optional<ApkgReader> apkg;
    std::optional<LexafyCategoryExporterImporter> lexafy;
    std::optional<CategoryToImportProvider> provider;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "lexafy-transfergallery-XXXXXX").string();
        // mkdtemp fills the XXXXXX in place with the name of a folder it created. Without a folder
        // nothing can be written, so the process aborts.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        testdata::openMemoryDatabase();
        // The first two categories are selected and the other two are not.
        testdata::addCategories({
            { .id = "custom", .nameRus = "Мои слова", .nameEng = "My words", .isSelected = true },
            { .id = "top100", .nameRus = "Топ 100", .nameEng = "Top 100", .isSelected = true },
            { .id = "animals_basic", .nameRus = "Животные", .nameEng = "Animals" },
            { .id = "home_house", .nameRus = "Дом", .nameEng = "Home" },
        });
        testdata::addWords({
            { .text = "Haus", .rus = "дом", .eng = "house", .id = 1 },
            { .text = "Hund", .rus = "собака", .eng = "dog", .id = 2 },
            { .text = "Katze", .rus = "кошка", .eng = "cat", .id = 3 },
            { .text = "Fenster", .rus = "окно", .eng = "window", .id = 4 },
        });
        // Links of word id to category. Hund (2) is in both top100 and animals_basic, so top100
        // holds Haus and Hund, and home_house holds Haus and Fenster.
        testdata::addLinks({ { 1, "top100" }, { 2, "top100" }, { 2, "animals_basic" }, { 3, "animals_basic" }, { 1, "home_house" },
                             { 4, "home_house" } });
        settings.emplace(&SettingsRepository::shared());
        prefs.standard().setString("ui_language", g_uiLanguage);
        prefs.standard().setString("native_language", "ENG");
        // The native language is English in the preferences and in settings alike.
        settings->setNativeLanguage(NativeLanguage::English);
        repository.emplace(*settings);
        csv.emplace(*settings);
        // The package reader works under root/Application Support and the category exporter under
        // root/Caches, both inside the temporary folder.
        apkg.emplace(*settings, root / "Application Support");
        lexafy.emplace(*repository, *settings, root / "Caches");
        provider.emplace(*csv, *apkg, *lexafy);

        // A semicolon-separated file of eight rows. The Tisch row has three columns, with a
        // transcription between the word and the translation.
        writeFile(root / "Vokabeln.csv", "der Hund;dog\nHaus;house\ndas Fenster;window\ndie Küche;kitchen\nder Tisch;[tɪʃ];table\n"
                                         "der Stuhl;chair\ndas Bett;bed\ndie Lampe;lamp\n");
        // Comma-separated rows; the "import-no-words" page opens this file.
        writeFile(root / "Komma.csv", "Haus,house\nBaum,tree\n");
        // The home icon is encoded as PNG and copied into a string, and both packages carry it as
        // their media file.
        const auto png = Image::named("cat_ic_home", 160, 1).encodePng();
        const std::string picture(png.begin(), png.end());
        nlohmann::json one = nlohmann::json::object();
        // One note type with id "1" and three fields. Its first note has HTML in Back and an img
        // tag in Picture.
        one["1"] = model("Basic", { "Front", "Back", "Picture" });
        writePackage(root / "Deck.apkg", one,
            { { 1, fields({ "das Haus", "house<div>building</div>", "<img src=\"haus.png\">" }) }, { 1, fields({ "der Baum", "tree", "" }) },
                { 1, fields({ "die Katze", "cat", "" }) } },
            picture);
        // Kurs.apkg adds types "2" and "3" to the same set, with notes of each type, so its
        // package screen has several note types to offer.
        nlohmann::json several = one;
        several["2"] = model("Reverse", { "Wort", "Bedeutung" });
        several["3"] = model("Cloze", { "Text", "Extra" });
        writePackage(root / "Kurs.apkg", several,
            { { 1, fields({ "das Haus", "house", "" }) }, { 2, fields({ "der Baum", "tree" }) }, { 2, fields({ "die Katze", "cat" }) },
                { 3, fields({ "{{c1::Hund}}", "dog" }) } },
            picture);
    }
    // Removes the temporary folder and ignores errors through the error_code. Because the only
    // instance is a function static, this runs at process exit.
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The fixture is built on the first call rather than at start-up, so the options, including
// --ui-language, are parsed before it reads them.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// These point at the most recent screen made by importScreen and packageScreen. The navigation
// controller owns the screens, and the stage functions reach them through these pointers.
ImportCategoryViewController* g_import = nullptr;
ApkgImportViewController* g_apkg = nullptr;

// Points the shared provider at a file in the temporary folder, sets its type and clears any data
// read before, so each import screen reads its file anew.
std::unique_ptr<ViewController> importScreen(const std::string& file, CategoryToImportProvider::ImportType type, bool holdWork = false)
{
    auto& f = fixture();
    f.provider->fileUrl = (f.root / file).string();
    f.provider->type = type;
    f.provider->data.reset();
    // Work is held before the screen is built, so the screen's first read never finishes.
    if (holdWork)
        holdBackgroundWork();
    auto screen = std::make_unique<ImportCategoryViewController>(*f.repository, *f.settings, *f.provider);
    screen->rootViewController = true;
    g_import = screen.get();
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

std::unique_ptr<ViewController> packageScreen(const std::string& file, bool holdWork = false)
{
    auto& f = fixture();
    if (holdWork)
        holdBackgroundWork();
    auto screen = std::make_unique<ApkgImportViewController>(*f.apkg, *f.provider);
    screen->fileUrl = (f.root / file).string();
    screen->rootViewController = true;
    g_apkg = screen.get();
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

std::unique_ptr<ViewController> csvScreen() { return importScreen("Vokabeln.csv", CategoryToImportProvider::ImportType::Csv); }

// Lays out the screen so its cells exist, then taps the first cell whose item id ends with suffix,
// for example "cell_translation". If no item matches or the item has no cell, nothing is tapped
// and no time advances.
void tapRow(TestDriver& driver, ViewController& screen, DiffAdapter& adapter, const std::string& suffix)
{
    screen.view().layoutIfNeeded();
    for (const auto& section : adapter.dataSource()->sections())
        for (const auto& item : section.items)
            if (item->id.ends_with(suffix))
                if (auto* cell = adapter.cellForItem(item->id)) {
                    driver.tap(*cell);
                    driver.advance(1);
                    return;
                }
}

// ---- The print options and the printed word list -------------------------------------------------

// An in-memory database and preference store for the print pages; Russian as native language.
struct PrintFixture {
    platform::ScopedMemoryPreferences prefs;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    std::optional<PdfCreator> creator;

    // Closes the shared database and opens a fresh in-memory one that holds only the schema, so
    // the print pages start without categories or words.
    PrintFixture()
    {
        auto& db = SQLiteBase::shared();
        db.close();
        db.open(":memory:");
        Schema::create(db);
        prefs.standard().setString("ui_language", g_uiLanguage);
        settings.emplace(&SettingsRepository::shared());
        settings->setNativeLanguage(NativeLanguage::Russian);
        repository.emplace(*settings);
        // The creator writes into the application's tmp folder.
        creator.emplace(*repository, *settings, platform::AppFolders::shared().tmp());
    }
};

// Each print screen and each PDF run emplaces a new fixture, which destroys the previous fixture
// first.
std::optional<PrintFixture> g_print;

// Three sample words, each with a Russian translation.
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
    list->setTitle(localized("Слова в виде списка"));
    auto navigation = std::make_unique<CustomNavigationController>(std::move(list));
    // Pushed without animation over the list, so the print screen is on top and the list's title
    // is the one it goes back to.
    navigation->pushViewController(std::move(screen), false);
    return navigation;
}

// Taps the view that shows text, if there is one, and advances one second either way.
void tapText(TestDriver& driver, const std::string& text)
{
    if (auto* row = driver.findText(text))
        driver.tap(*row);
    driver.advance(1);
}

// name picks the page with --page and title describes it. make builds the root view controller,
// and stage, which may be empty, acts on the screen once it shows.
struct Page {
    std::string name;
    std::string title;
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "menu", "Import menu", [] { return std::unique_ptr<ViewController>(ImportMenuViewController::create(nullptr, std::nullopt)); }, {} },
        { "import-loading", "Import category: reading",
            [] { return importScreen("Vokabeln.csv", CategoryToImportProvider::ImportType::Csv, true); }, {} },
        { "import-new", "Import category: new category from a CSV file", csvScreen, {} },
        { "import-merge", "Import category: merging into a category", csvScreen,
            [](ViewController&, TestDriver& driver) {
                // Switches to merging and picks home_house as the target, which holds Haus and
                // Fenster.
                g_import->onSegmentSelected(ImportCategoryPresenter::kMergeOption);
                g_import->onCategoryChosen("home_house");
                driver.advance(1);
            } },
        { "import-warning", "Import category: the name of a stored category", csvScreen,
            [](ViewController&, TestDriver& driver) {
                // Types "Top 100", the English name of a stored category, so the name field shows
                // its warning.
                g_import->onTextChanged(ImportCategoryPresenter::kNameItemId, "Top 100");
                driver.advance(1);
            } },
        { "import-no-words", "Import category: nothing to import",
            [] { return importScreen("Komma.csv", CategoryToImportProvider::ImportType::Csv); }, {} },
        { "importing", "Import category: importing", csvScreen,
            [](ViewController&, TestDriver& driver) {
                // Work is held only here, after the screen has loaded, so the file has been read
                // and only the import itself hangs.
                holdBackgroundWork();
                driver.tap(*g_import->importButton);
                driver.advance(0.5);
            } },
        { "apkg-loading", "Package: reading", [] { return packageScreen("Deck.apkg", true); }, {} },
        { "apkg-one-type", "Package: one note type", [] { return packageScreen("Deck.apkg"); }, {} },
        { "apkg-types", "Package: several note types", [] { return packageScreen("Kurs.apkg"); }, {} },
        { "apkg-picker", "Package: field picker open", [] { return packageScreen("Deck.apkg"); },
            [](ViewController&, TestDriver& driver) { tapRow(driver, *g_apkg, g_apkg->adapter(), "cell_translation"); } },
        { "apkg-preparing", "Package: preparing the words", [] { return packageScreen("Deck.apkg"); },
            [](ViewController&, TestDriver& driver) {
                // As with "importing", holding work after loading lets the package be read, so
                // only the preparing step stays on screen.
                holdBackgroundWork();
                driver.tap(*g_apkg->importButton);
                driver.advance(0.5);
            } },
        { "field-rows", "Package field picker rows", [] { return std::make_unique<FieldRowsController>(); }, {} },
        { "print", "Print options as first opened", printScreen, {} },
        { "print-examples-off", "Print options with the examples off", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, localized("Примеры употребления")); } },
        { "print-count", "Print options: the example count sheet", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, localized("Максимум примеров для одного слова")); } },
        { "print-size", "Print options: the text size picker", printScreen,
            [](ViewController&, TestDriver& driver) { tapText(driver, localized("Размер шрифта")); } },
    };
    return all;
}

// Builds 40 words in the print fixture's database and writes a PDF into folder. It returns 0 once
// createPdf delivers a path and 1 otherwise.
int writeSamplePdf(const std::string& folder, PrintWordsTextSize size)
{
    g_print.emplace();
    PdfCreator creator(*g_print->repository, *g_print->settings, folder);
    std::vector<Word> words;
    for (int i = 0; i < 40; ++i) {
        // Cycles through the three sample words and numbers them: i=0 gives "das Haus 1", i=1 "der
        // Hund 2", i=2 "die Katze 3", i=3 "das Haus 4".
        auto w = printWords()[size_t(i % 3)];
        w.setWord(w.word() + " " + std::to_string(i + 1));
        // Odd words get a transcription, and even words get one that is only spaces.
        w.transcription = i % 2 ? "[haʊ̯s]" : "  ";
        std::vector<Example> examples;
        // Word i gets i % 5 examples, so counts run 0 to 4; word 7, for example, gets 2.
        for (int e = 0; e < i % 5; ++e)
            examples.push_back({ "Das ist #" + w.word() + "# im Satz " + std::to_string(e + 1) + ", ein etwas längerer Beispielsatz.",
                "Это пример номер " + std::to_string(e + 1) + "." });
        w.setExamples(examples, NativeLanguage::Russian);
        // Every fourth word, i = 0, 4, … 36, gets a picture, ten in all. The width grows as 40 +
        // 10·i, so word 4 has an 80×90 blank.
        if (i % 4 == 0) {
            auto png = Image::blank({ double(40 + 10 * i), 90 }).encodePng();
            Picture picture("user", "P" + std::to_string(i), Blob(png.begin(), png.end()), 1);
            // The picture is inserted into the database so that pictureId refers to a stored row.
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
            // One page at 1.5 scale on white, for page1.png.
            ImagePainter image { PdfCreator::kPageSize, 1.5, Color::white() };
            ImagePainter scratch { { 1, 1 }, 1 };
            int pages = 0;
            void beginPage() override { ++pages; }
            // beginPage counts pages. Only page 1 draws into the image, and every later page draws
            // into the 1×1 scratch.
            Painter& painter() override { return pages == 1 ? image.painter() : scratch.painter(); }
        } canvas;
        creator.drawPages(words, options, NativeLanguage::Russian, canvas);
        canvas.image.finish().savePng((std::filesystem::path(folder) / "page1.png").string());
    }
    // status is read as soon as subscribe returns, so only a path delivered by then counts as
    // success.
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
    // Handles the tool's own flags, each of which needs a value. It returns 2 for a recognized
    // flag with its value and 0 otherwise.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--pdf-dir" && value) {
            pdfFolder = value;
            return 2;
        }
        if (flag == "--ui-language" && value) {
            g_uiLanguage = value;
            return 2;
        }
        if (flag == "--text-size" && value) {
            // An unrecognized size falls back to Medium.
            pdfSize = printWordsTextSizeFromRaw(value).value_or(PrintWordsTextSize::Medium);
            return 2;
        }
        return 0;
    };
    // Any status from parsing ends the program at once with that status.
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: transfergallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]] | --pdf-dir DIR [--text-size SIZE]",
            options, pages(), page, own))
        return *status;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    // The bars look as in the application: the back button shows its chevron alone.
    UiUtils::setupNavigationBarAppearance();
    // The PDF run returns here, before any page or import fixture is built.
    if (!pdfFolder.empty())
        return writeSamplePdf(pdfFolder, pdfSize);
    Window& window = galleryWindow.window();
    window.makeKey();
    // The import fixture opens its database before the page is made, so a print page's fixture,
    // built in make, replaces that database afterwards rather than being replaced by it.
    fixture();
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Transfer Gallery");
}
