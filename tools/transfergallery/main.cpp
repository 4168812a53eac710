// The transfer gallery: the import screens (the menu, the import category screen, the package
// screen) over a throwaway in-memory database and files written to a temporary folder, and the field
// picker rows of the package import, in a desktop window or photographed offscreen.
//
//   transfergallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]
//
// Pages that show work in progress (reading, importing, preparing) hold the background work that
// would end it, so the ring or the progress dialog stays on screen.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Image.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "transfer/ApkgFieldsProvider.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryPresenter.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/ImportMenuViewController.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "ui/ActionFab.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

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

// ---- The field picker rows -----------------------------------------------------------------------

class Listener : public DiffAdapterListener {
public:
    void onItemClick(const ListItemPtr& item) override { std::fprintf(stderr, "click: %s\n", item->id.c_str()); }
};

std::vector<SectionItem> fieldSections()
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
        m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_table->setFrame(view().bounds());
        m_adapter.attach(*m_table, &m_listener);
        m_adapter.dataSource()->update(fieldSections(), false);
    }

private:
    Listener m_listener;
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

// ---- The import screens ----------------------------------------------------------------------------

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A package as a generator writes it: the collection, the media map and the media files.
void writePackage(const fs::path& archive, const nlohmann::json& models, const std::vector<std::pair<int64_t, std::string>>& notes,
    const std::string& picture)
{
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    sqlite3_open((folder / "collection.anki2").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE col (id INTEGER PRIMARY KEY, models TEXT); "
                     "CREATE TABLE notes (id INTEGER PRIMARY KEY, guid TEXT, mid INTEGER, flds TEXT, sfld TEXT)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const std::string modelsText = models.dump();
    sqlite3_prepare_v2(db, "INSERT INTO col (models) VALUES (?)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, modelsText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "INSERT INTO notes (guid, mid, flds, sfld) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
    int index = 0;
    for (const auto& [mid, flds] : notes) {
        const std::string guid = "g" + std::to_string(index++);
        sqlite3_bind_text(stmt, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, mid);
        sqlite3_bind_text(stmt, 3, flds.c_str(), int(flds.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    writeFile(folder / "0", picture);
    writeFile(folder / "media", R"({"0":"haus.png"})");
    platform::archive::pack(folder, archive);
    fs::remove_all(folder);
}

nlohmann::json model(const std::string& name, const std::vector<std::string>& fields)
{
    nlohmann::json flds = nlohmann::json::array();
    for (const auto& field : fields)
        flds.push_back({ { "name", field } });
    return { { "name", name }, { "flds", flds } };
}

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
    void post(platform::Task task) override { m_tasks.push_back(std::move(task)); }
    platform::Cancellable postAfter(platform::Duration, platform::Task task) override
    {
        m_tasks.push_back(std::move(task));
        return {};
    }
    platform::Cancellable repeat(platform::Duration, platform::Task) override { return {}; }
    bool isCurrent() const override { return false; }
    platform::Clock& clock() const override { return platform::RunLoop::main().clock(); }

private:
    std::vector<platform::Task> m_tasks;
};

void holdBackgroundWork()
{
    static auto* held = new HeldExecutor; // kept for the process: held tasks never run
    rx::schedulers::setBackground(rx::schedulers::on(*held));
}

// A few categories with words, the files to import and the readers over a temporary folder.
struct Fixture {
    fs::path root;
    platform::ScopedMemoryPreferences prefs;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    std::optional<CSVWordsReader> csv;
    std::optional<ApkgReader> apkg;
    std::optional<LexafyCategoryExporterImporter> lexafy;
    std::optional<CategoryToImportProvider> provider;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "lexafy-transfergallery-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        auto& db = SQLiteBase::shared();
        db.close();
        db.open(":memory:");
        Schema::create(db);
        db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus, name_eng) VALUES "
                   "('custom', 0, 1, 'Мои слова', 'My words'), ('top100', 0, 1, 'Топ 100', 'Top 100'), "
                   "('animals_basic', 0, 0, 'Животные', 'Animals'), ('home_house', 0, 0, 'Дом', 'Home')");
        db.execute("INSERT INTO word (id, word, rus, eng) VALUES (1, 'Haus', 'дом', 'house'), (2, 'Hund', 'собака', 'dog'), "
                   "(3, 'Katze', 'кошка', 'cat'), (4, 'Fenster', 'окно', 'window')");
        db.execute("INSERT INTO word_category (word_id, category_id) VALUES (1, 'top100'), (2, 'top100'), (2, 'animals_basic'), "
                   "(3, 'animals_basic'), (1, 'home_house'), (4, 'home_house')");
        settings.emplace(&SettingsRepository::shared());
        prefs.standard().setString("ui_language", "en");
        prefs.standard().setString("native_language", "ENG");
        settings->setNativeLanguage(NativeLanguage::English);
        repository.emplace(*settings);
        csv.emplace(*settings);
        apkg.emplace(*settings, root / "Application Support");
        lexafy.emplace(*repository, *settings, root / "Caches");
        provider.emplace(*csv, *apkg, *lexafy);

        writeFile(root / "Vokabeln.csv", "der Hund;dog\nHaus;house\ndas Fenster;window\ndie Küche;kitchen\nder Tisch;[tɪʃ];table\n"
                                         "der Stuhl;chair\ndas Bett;bed\ndie Lampe;lamp\n");
        writeFile(root / "Komma.csv", "Haus,house\nBaum,tree\n");
        const auto png = Image::named("cat_ic_home", 160, 1).encodePng();
        const std::string picture(png.begin(), png.end());
        nlohmann::json one = nlohmann::json::object();
        one["1"] = model("Basic", { "Front", "Back", "Picture" });
        writePackage(root / "Deck.apkg", one,
            { { 1, fields({ "das Haus", "house<div>building</div>", "<img src=\"haus.png\">" }) }, { 1, fields({ "der Baum", "tree", "" }) },
                { 1, fields({ "die Katze", "cat", "" }) } },
            picture);
        nlohmann::json several = one;
        several["2"] = model("Reverse", { "Wort", "Bedeutung" });
        several["3"] = model("Cloze", { "Text", "Extra" });
        writePackage(root / "Kurs.apkg", several,
            { { 1, fields({ "das Haus", "house", "" }) }, { 2, fields({ "der Baum", "tree" }) }, { 2, fields({ "die Katze", "cat" }) },
                { 3, fields({ "{{c1::Hund}}", "dog" }) } },
            picture);
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

ImportCategoryViewController* g_import = nullptr;
ApkgImportViewController* g_apkg = nullptr;

std::unique_ptr<ViewController> importScreen(const std::string& file, CategoryToImportProvider::ImportType type, bool holdWork = false)
{
    auto& f = fixture();
    f.provider->fileUrl = (f.root / file).string();
    f.provider->type = type;
    f.provider->data.reset();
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
                g_import->onSegmentSelected(ImportCategoryPresenter::kMergeOption);
                g_import->onCategoryChosen("home_house");
                driver.advance(1);
            } },
        { "import-warning", "Import category: the name of a stored category", csvScreen,
            [](ViewController&, TestDriver& driver) {
                g_import->onTextChanged(ImportCategoryPresenter::kNameItemId, "Top 100");
                driver.advance(1);
            } },
        { "import-no-words", "Import category: nothing to import",
            [] { return importScreen("Komma.csv", CategoryToImportProvider::ImportType::Csv); }, {} },
        { "importing", "Import category: importing", csvScreen,
            [](ViewController&, TestDriver& driver) {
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
                holdBackgroundWork();
                driver.tap(*g_apkg->importButton);
                driver.advance(0.5);
            } },
        { "field-rows", "Package field picker rows", [] { return std::make_unique<FieldRowsController>(); }, {} },
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: transfergallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]", options, pages(),
            page))
        return *status;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    fixture();
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Transfer Gallery");
}
