// The words gallery: word search as the results of a search bar, and the word list with its setup,
// over a scratch copy of the seed database with "top100" selected, some of its words in learning or
// learnt, and Russian as the native language. The search host stands in for the vocabulary tab. In a
// desktop window the mouse is the finger; with --screenshot it drives the page offscreen and writes
// its picture.
//
//   wordsgallery [--page NAME] [--list] [--device NAME] [--dark] [--screenshot FILE [--scale N]]
//
// The page "search" takes FILE as a prefix and writes FILE-search-initial.png, -search-results.png,
// -search-nothing.png and -search-actions.png; every other page writes FILE.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "persistence/DatabaseManager.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/SearchController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/Scheduler.h"
#include "ui/CustomNavigationController.h"
#include "words/SearchListener.h"
#include "words/SearchViewController.h"
#include "words/WordSearchScreen.h"
#include "categories/AllAssets.h"
#include "core/AccountDefaults.h"
#include "persistence/Audio.h"
#include "persistence/repository/WordService.h"
#include "platform/kit/Image.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "words/EditWordPresenter.h"
#include "words/EditWordViewController.h"
#include "words/PicturePickerViewController.h"
#include "words/PicturePickerViewPresenter.h"
#include "words/ReportWordMistakePresenter.h"
#include "words/ReportWordMistakeViewController.h"
#include "persistence/SQLiteBase.h"
#include "study/WordStatusSelectionController.h"
#include "ui/DiffDataSource.h"
#include "ui/PanModalPresentable.h"
#include "words/WordListController.h"
#include "words/WordListOpeners.h"
#include "words/WordListSetupController.h"
#include "words/WordListSetupDefaults.h"
#include "words/ShowTranslationButton.h"
#include "words/WordReviewAdapterDelegate.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace platform::kit;

namespace {

// The vocabulary tab's search screen, as the application pushes it.
using SearchHost = WordSearchScreen;

// One gallery entry: the name chosen with --page, its listed title, the screen factory and an
// optional stage that runs after the screen is in the window.
struct Page {
    std::string name;
    std::string title;
    // Empty for the search page, which runs its own steps.
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

// A setup whose first query never answers, so the loading row stays.
class StalledSetupPresenter : public WordListSetupPresenter {
public:
    using WordListSetupPresenter::WordListSetupPresenter;

protected:
    // The query's Single wraps an observable that never emits, so the presenter keeps waiting and
    // the setup never leaves its loading row.
    rx::Single<StatusQueryResult> query(const std::set<WordStatus>&) const override { return rx::Single<StatusQueryResult>(rx::Observable<StatusQueryResult>::never()); }
};

// These point at the controller that the last setupScreen or listScreen factory built. The
// navigation controller owns it, so the pointer can be used only while that screen stays in the
// window, which is where the stages use it.
WordListSetupController* g_setup = nullptr;
WordListController* g_list = nullptr;

// The setup with the statuses given and the first categories chosen.
std::function<std::unique_ptr<ViewController>()> setupScreen(std::vector<WordStatus> statuses, bool stalled = false)
{
    // The statuses and the stalled flag are copied into the factory. The shared setup defaults are
    // written before the controller is built: top100 as the category, translations shown and
    // alphabetical order.
    return [statuses, stalled] {
        auto& defaults = WordListSetupDefaults::shared();
        defaults.setSelectedWordStatuses(statuses);
        defaults.setSelectedCategoriesIds({ "top100" });
        defaults.setShowTranslationMode(WordListTranslationMode::Show);
        defaults.setOrder(WordListOrder::Alphabet);
        // Only the stalled variant gets an explicit presenter, built from the data repository,
        // these defaults and Russian as the native language.
        auto setup = stalled ? std::make_unique<WordListSetupController>(std::make_unique<StalledSetupPresenter>(RepositoryDI::dataRepository(),
                                   defaults, NativeLanguage::Russian))
                             : std::make_unique<WordListSetupController>();
        g_setup = setup.get();
        return std::make_unique<CustomNavigationController>(std::move(setup));
    };
}

// Clicks every setup item whose id matches, across all sections, then lets one second pass for the
// sheet or picker to open; with no match it only waits.
void tapSetupRow(TestDriver& driver, const std::string& id)
{
    for (const auto& section : g_setup->adapter().dataSource()->sections())
        for (const auto& item : section.items)
            if (item->id == id)
                g_setup->onItemClick(*item);
    driver.advance(1);
}

std::function<std::unique_ptr<ViewController>()> listScreen(WordListTranslationMode mode)
{
    return [mode] {
        auto list = std::make_unique<WordListController>();
        // The list shows the top100 words of these three statuses, in alphabetical order.
        list->wordStatuses = std::vector<WordStatus> { WordStatus::NEW, WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED };
        list->selectedCategoriesIds = std::vector<std::string> { "top100" };
        list->showTranslationMode = mode;
        list->order = WordListOrder::Alphabet;
        g_list = list.get();
        return std::make_unique<CustomNavigationController>(std::move(list));
    };
}

// The word row whose word has the status `status`, as the learner would tap it.
void openActions(TestDriver& driver, WordStatus status)
{
    for (const auto& section : g_list->adapter().dataSource()->sections())
        for (const auto& item : section.items) {
            // Rows that are not word-review items, or whose payload holds no WordCardDataPtr, are
            // passed over; the pointer form of any_cast gives null in that case.
            auto* row = dynamic_cast<const WordReviewAdapterDelegate::Item*>(item.get());
            const auto* card = row ? std::any_cast<WordCardDataPtr>(&row->payload) : nullptr;
            if (card && *card && (*card)->word && WordStatusHelper::wordStatus(*(*card)->word) == status) {
                // Only the first matching row in section order is clicked; if no row matches,
                // nothing opens and no time passes.
                g_list->onItemClick(*item);
                driver.advance(1);
                return;
            }
        }
}

// The word server as the edit-word pages see it: suggestions for any word, twelve picture results
// (the gallery downloads no previews, so their cells show the error mark), none for "qqqq", and
// reports that succeed.
class GalleryWordService : public WordService {
public:
    GalleryWordService()
        : WordService(AccountDefaults::shared(), SettingsDI::settingsDefaults())
    {
    }
    rx::Single<std::vector<AutocompleteItem>> autocomplete(const std::string& word) override
    {
        // An empty word gets no suggestions; any other word gets one item for itself, with four
        // translations that each carry one example pair.
        if (word.empty())
            return rx::Single<std::vector<AutocompleteItem>>::just({});
        AutocompleteItem item { word, "[haʊ̯s]", {}, { { "Wörterbuch", "https://dictionary.example/" } } };
        for (const char* translation : { "дом", "здание", "жилище", "хозяйство" })
            item.tlts.push_back({ translation, 1, { { "Das Haus ist alt.", "Дом старый." } } });
        return rx::Single<std::vector<AutocompleteItem>>::just({ item });
    }
    rx::Single<SuggestPicturesResult> suggestPictures(const std::string&, const std::string&, const std::string& query, int64_t,
                                                     int64_t) override
    {
        SuggestPicturesResult result;
        // Every query except "qqqq" gets twelve pictures with ids "0" to "11"; "qqqq" gets an
        // empty result.
        if (query != "qqqq")
            for (int i = 0; i < 12; ++i)
                result.pictures.push_back({ "gallery", std::to_string(i), "http://127.0.0.1:9/preview/" + std::to_string(i) + ".png" });
        return rx::Single<SuggestPicturesResult>::just(result);
    }
    // Every report is answered true at once.
    rx::Single<bool> reportMistake(const std::map<std::string, std::string>&) override { return rx::Single<bool>::just(true); }
};

GalleryWordService& galleryWordService()
{
    // There is one instance, built on first use; galleryDependencies and the picker and report
    // presenters are all given this same instance.
    static GalleryWordService service;
    return service;
}

EditWordDependencies galleryDependencies()
{
    return { RepositoryDI::dataRepository(), galleryWordService(), SettingsDI::settingsDefaults() };
}

EditWordViewController* g_form = nullptr;

// An empty screen inside a navigation controller, which the edit pages present their modals over.
std::unique_ptr<ViewController> plainRoot() { return std::make_unique<CustomNavigationController>(std::make_unique<ViewController>()); }

void presentForm(ViewController& root, TestDriver& driver, EditWordViewController::Options options)
{
    auto modal = EditWordViewController::makeModal(std::move(options), std::make_unique<EditWordPresenter>(galleryDependencies()));
    // makeModal returns a navigation controller with the form on top; the form pointer is taken
    // before present takes ownership of the modal.
    g_form = static_cast<EditWordViewController*>(static_cast<NavigationController&>(*modal).topViewController());
    root.present(std::move(modal), true);
    // One second lets the presentation animation finish before the stage goes on.
    driver.advance(1);
}

// A stand-in photo: the category's icon, large.
platform::kit::Image galleryPhoto()
{
    // The category carries only its id, from which categoryIconName gives the icon asset that is
    // drawn at 240.
    Category top;
    top.id = "top100";
    return platform::kit::Image::named(AllAssets::categoryIconName(top), 240);
}

// The seed word "Haus" with two examples and two recordings, as an edit opens it.
std::optional<Word> wordToEdit()
{
    auto& db = SQLiteBase::shared();
    // LIKE '%Haus' matches words that end in Haus; ORDER BY id LIMIT 1 takes the lowest id, and no
    // match returns no word.
    auto rows = db.query("SELECT id FROM word WHERE word LIKE '%Haus' ORDER BY id LIMIT 1");
    if (rows.empty())
        return std::nullopt;
    // The first column of the first row holds the id as an int64.
    const int64_t id = std::get<int64_t>(rows.front().begin()->second);
    Word word;
    auto read = RepositoryDI::dataRepository().getWord(id).subscribe([&word](const Word& found) { word = found; });
    // runUntilIdle lets the read finish while read keeps the subscription alive, so word is filled
    // before it is changed below.
    platform::RunLoop::main().runUntilIdle();
    // The examples are set on the returned copy only, while the two recordings are saved and
    // attached to the word's id in the repository.
    word.setExamples({ Example("Das Haus ist groß.", "Дом большой."), Example("Wir bauen ein Haus.", "Мы строим дом.") }, NativeLanguage::Russian);
    std::vector<Audio> audios;
    for (const char* audioId : { "gallery_a", "gallery_b" })
        audios.push_back(DataRepository::saveAudio(audioId, Blob { 0xFF, 0xFB, 0x90, 0x00 }, true, std::nullopt));
    DataRepository::setWordAudios(id, std::nullopt, audios);
    return word;
}

const std::vector<Page>& pages()
{
    using S = WordStatus;
    // The list is built once, and its order is the order shown by --list. Pages with a make go
    // through showGalleryPage; the search page goes through runSearch.
    static const std::vector<Page> list {
        { "search", "Word search: initial, results, nothing found, word actions", {}, {} },
        { "word-list-setup-loading", "Word list setup: loading", setupScreen({ S::LEARNED }, true), {} },
        { "word-list-setup-none", "Word list setup: no categories match", setupScreen({ S::COMPLETELY_LEARNED }), {} },
        { "word-list-setup", "Word list setup: categories", setupScreen({ S::NEW_IN_PROGRESS, S::LEARNED }), {} },
        { "word-list-setup-statuses", "Word list setup: status sheet", setupScreen({ S::NEW_IN_PROGRESS, S::LEARNED }),
            [](ViewController&, TestDriver& driver) { tapSetupRow(driver, "show_words"); } },
        { "word-list-setup-translation", "Word list setup: translation picker", setupScreen({ S::LEARNED }),
            [](ViewController&, TestDriver& driver) { tapSetupRow(driver, "show_translation"); } },
        { "word-list-setup-order", "Word list setup: order picker", setupScreen({ S::LEARNED }),
            [](ViewController&, TestDriver& driver) { tapSetupRow(driver, "order"); } },
        { "word-list", "Word list: translations shown", listScreen(WordListTranslationMode::Show), {} },
        { "word-list-click", "Word list: show on click, one row revealed", listScreen(WordListTranslationMode::ShowOnClick),
            [](ViewController&, TestDriver& driver) {
                // Half a second lets the rows appear. Then the show-translation button of the
                // first visible word row is tapped, and one more second lets the translation show.
                driver.advance(0.5);
                for (TableViewCell* cell : g_list->tableView().visibleCells())
                    if (auto* row = dynamic_cast<WordReviewAdapterDelegateCell*>(cell)) {
                        driver.tap(*row->showTranslationButton);
                        break;
                    }
                driver.advance(1);
            } },
        { "word-list-actions-new", "Word list: the sheet of a new word", listScreen(WordListTranslationMode::Show),
            [](ViewController&, TestDriver& driver) { openActions(driver, WordStatus::NEW); } },
        { "word-list-actions-learned", "Word list: the sheet of a learnt word", listScreen(WordListTranslationMode::Show),
            [](ViewController&, TestDriver& driver) { openActions(driver, WordStatus::LEARNED); } },
        { "edit-word-add", "Edit word: add form with suggestions and a picture", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                presentForm(root, driver, {});
                // The word is typed through the driver, and 1.5 seconds lets the autocomplete
                // answer arrive and show. A picture is then set through the presenter, as the
                // picker would set it.
                driver.type("Haus");
                driver.advance(1.5);
                g_form->presenter().onPictureChosen(galleryPhoto());
                driver.advance(1);
            } },
        { "edit-word-edit", "Edit word: an edited word with examples and recordings", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                presentForm(root, driver, { .word = wordToEdit() });
                driver.advance(1);
                // The keyboard is hidden so that the screenshot shows the form rather than the
                // keyboard.
                g_form->view().window()->hideKeyboard();
                driver.advance(1);
            } },
        { "edit-word-learn-note", "Edit word: learn switch on in a category not studied", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                presentForm(root, driver, { .categoryId = std::string("animals_basic") });
                // The learn switch is turned on through the presenter's subject, not by a tap, in
                // the category given by categoryId.
                g_form->presenter().learnSwitchSubject.onNext(true);
                driver.advance(1);
            } },
        { "edit-word-picker", "Edit word: picture picker grid (previews are not downloaded here: error marks)", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                auto picker = std::make_unique<PicturePickerViewController>(
                    std::make_unique<PicturePickerViewPresenter>(galleryWordService(), SettingsDI::settingsDefaults()));
                // "Haus" gets the twelve GalleryWordService pictures; the "qqqq" page below gets
                // none.
                picker->query = "Haus";
                root.present(std::make_unique<CustomNavigationController>(std::move(picker)), true);
                driver.advance(2);
            } },
        { "edit-word-picker-nothing", "Edit word: picture picker, nothing found", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                auto picker = std::make_unique<PicturePickerViewController>(
                    std::make_unique<PicturePickerViewPresenter>(galleryWordService(), SettingsDI::settingsDefaults()));
                picker->query = "qqqq";
                root.present(std::make_unique<CustomNavigationController>(std::move(picker)), true);
                driver.advance(2);
            } },
        { "edit-word-report", "Edit word: mistake report with other meanings", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                // The report names the word and one of its translations; reports sent from it
                // succeed through GalleryWordService.
                root.present(ReportWordMistakeViewController::create("Haus", "здание",
                                 std::make_unique<ReportWordMistakePresenter>("Haus", "здание", RepositoryDI::dataRepository(), galleryWordService(),
                                     SettingsDI::settingsDefaults())),
                    true);
                driver.advance(2);
            } },
    };
    return list;
}

// Some words of "top100" in learning and learnt, so that the word list has every status colour.
void prepareStatuses()
{
    auto& db = SQLiteBase::shared();
    // Three disjoint slices of top100 are set, by word id. The first 12 words get q_rec 2 and
    // q_rep 2, words 13 to 18 get 1 and 0, and words 19 to 21 get 3 and 3. All other words keep
    // their seed values.
    db.execute("UPDATE word SET q_rec = 2, q_rep = 2 WHERE id IN (SELECT word_id FROM word_category WHERE category_id = 'top100' "
               "ORDER BY word_id LIMIT 12)");
    db.execute("UPDATE word SET q_rec = 1, q_rep = 0 WHERE id IN (SELECT word_id FROM word_category WHERE category_id = 'top100' "
               "ORDER BY word_id LIMIT 6 OFFSET 12)");
    db.execute("UPDATE word SET q_rec = 3, q_rep = 3 WHERE id IN (SELECT word_id FROM word_category WHERE category_id = 'top100' "
               "ORDER BY word_id LIMIT 3 OFFSET 18)");
}

SearchHost* showSearch(Window& window)
{
    auto host = std::make_unique<SearchHost>();
    // The raw pointer is kept before the navigation controller takes ownership, and layout is
    // forced so that frames exist before the driver acts.
    auto* raw = host.get();
    setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(host)));
    window.layoutIfNeeded();
    return raw;
}

int shoot(Window& window, const std::string& prefix, const char* name, double scale)
{
    // For example, prefix "out/words" with name "search-initial" writes
    // out/words-search-initial.png.
    return gallery::writeGalleryScreenshot(window, prefix + "-" + name + ".png", scale);
}

void typeQuery(SearchHost& host, TestDriver& driver, const std::string& text)
{
    // The text is set directly and the results controller is asked to update, instead of typing;
    // 1.2 seconds then lets the results arrive.
    host.search().searchBar().setText(text);
    host.results().updateSearchResults(host.search());
    driver.advance(1.2);
}

int runSearch(Window& window, TestDriver& driver, const std::string& prefix, double scale)
{
    // Status collects every shot's return by bitwise or, so it is nonzero if any write returned
    // nonzero.
    int status = 0;
    auto* host = showSearch(window);
    driver.advance(0.5);
    // The search bar is activated once the screen has settled, and it gets 0.8 seconds before the
    // initial shot.
    host->search().setActive(true);
    driver.advance(0.8);
    status |= shoot(window, prefix, "search-initial", scale);
    driver.type("haus");
    host->results().updateSearchResults(host->search());
    driver.advance(1.2);
    status |= shoot(window, prefix, "search-results", scale);
    // The actions shot needs a result row; with none, it is skipped and only three files are
    // written.
    if (auto* table = &host->results().tableView(); !table->visibleCells().empty()) {
        // The keyboard is hidden before the first visible result row is tapped. The sheet that
        // opens is then dismissed without animation, so the nothing-found shot shows the results
        // screen alone.
        window.hideKeyboard();
        driver.advance(0.6);
        driver.tap(*table->visibleCells().front());
        driver.advance(0.8);
        status |= shoot(window, prefix, "search-actions", scale);
        if (auto* presented = host->results().presentedViewController())
            presented->dismiss(false);
        driver.advance(0.5);
    }
    typeQuery(*host, driver, "qqqqzz");
    status |= shoot(window, prefix, "search-nothing", scale);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: wordsgallery [--page NAME] [--list] [--device NAME] [--dark] [--screenshot PREFIX [--scale N]]", options, pages(),
            page))
        return *status;

    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; it returns
    // null on failure.
    char pattern[] = "/tmp/lexafy-wordsgallery-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path dataRoot = folder;
    // App data goes under the temporary folder, which is removed at the end.
    platform::AppFolders::configure(dataRoot);
    Environment::setNativeScreenSize(int(options.profile->pixelSize().width), int(options.profile->pixelSize().height));
    // The native language is stored before the database manager and the screens are created.
    platform::PreferenceStore::standard().setString("native_language", "RUS");
    int status = 0;
    {
        // The window lives in this block, so it is gone before the database manager is reset and
        // the folder is removed.
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        // Database work runs at once on the main thread: searches are quick here and a screenshot
        // run stays on virtual time.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        // The manager is built after the scheduler switch; if the seed copy cannot be prepared,
        // the run ends with 1.
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        if (const auto& failure = DatabaseManager::shared()->failure()) {
            std::fprintf(stderr, "the seed database could not be prepared: %s\n", failure->what());
            return 1;
        }
        // Only top100 is selected in the repository, and the subscription is held until the block
        // ends.
        auto selection = RepositoryDI::dataRepository().selectOnlyCategories({ "top100" }).subscribe();
        prepareStatuses();
        // The setup's status sheet opens through this opener, which shows it as a pan modal with
        // the current selection.
        wordListOpeners().wordStatusSelection = [](ViewController& from, const std::set<WordStatus>& selected, bool hasCompletelyLearned,
                                                    std::function<void(const std::set<WordStatus>&)> onSelected) {
            presentPanModal(from, WordStatusSelectionController::create(selected, hasCompletelyLearned, std::move(onSelected)));
        };
        Window& window = galleryWindow.window();
        window.makeKey();
        TestDriver driver(window);
        // Pages with a make are shown and staged by showGalleryPage. The search page has no make:
        // it runs its own steps under virtual time, or otherwise opens a plain interactive window.
        if (page->make) {
            status = gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Words Gallery");
        } else if (galleryWindow.virtualTime()) {
            status = runSearch(window, driver, options.screenshot, options.scale);
        } else {
            showSearch(window);
            WindowHost host(window, "Lexafy Words Gallery");
            host.show();
            status = host.exec();
        }
    }
    DatabaseManager::shared().reset();
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing, and ec is not
    // checked.
    std::filesystem::remove_all(dataRoot, ec);
    return status;
}
