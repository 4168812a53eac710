#include "app/AppWiring.h"

#include "categories/CategoriesOpeners.h"
#include "core/Analytics.h"
#include "categories/CategoriesSelectionController.h"
#include "categories/CategoriesVocabularyController.h"
#include "core/UiCacheDefaults.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/kit/AlertController.h"
#include "platform/rx/Rx.h"
#include "platform/services/ShareSheet.h"
#include "settings/SettingsDI.h"
#include "shell/MainViewController.h"
#include "shell/ShellOpeners.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/ImportMenuViewController.h"
#include "transfer/TransferDI.h"
#include "ui/AlertFactory.h"
#include "ui/ProgressHud.h"
#include "words/AudioPlayer.h"
#include "words/EditWordViewController.h"
#include "words/ReportWordMistakeViewController.h"
#include "words/SearchListener.h"
#include "words/SearchViewController.h"
#include "words/WordActionsDialogBuilder.h"
#include "words/WordSearchScreen.h"
#include "categories/CategoryViewController.h"
#include "platform/kit/NavigationController.h"

#include <memory>

namespace app {

namespace {

// The vocabulary tab as the main screen knows it: re-selecting the tab scrolls its list up; what the
// word search of its search bar opens is pushed over the main screen.
class VocabularyTab final : public CategoriesVocabularyController, public MainScrollableTab, public SearchListener {
public:
    VocabularyTab()
        : CategoriesVocabularyController(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), UiCacheDefaults::shared())
    {
    }
    void scrollToTop() override { CategoriesVocabularyController::scrollToTop(); }
    void push(std::unique_ptr<platform::kit::ViewController> screen) override { CategoriesVocabularyController::push(std::move(screen)); }
};

// Forwards the word form's saves to the opener's callback, with the category an existing word was
// added to. Owned by the opening screen through the opener's handle, so it outlives the form that
// reports to it.
class WordSavedForwarder final : public EditWordViewControllerDelegate {
public:
    explicit WordSavedForwarder(CategoriesOpeners::WordChanged onChanged) : m_onChanged(std::move(onChanged)) { }
    void onWordSaved(const Word&) override { changed(std::nullopt); }
    void onExistingWordCopied(const Word&, const std::string& categoryId) override { changed(categoryId); }

private:
    void changed(const std::optional<std::string>& addedToCategoryId)
    {
        if (m_onChanged)
            m_onChanged(addedToCategoryId);
    }
    CategoriesOpeners::WordChanged m_onChanged;
};

void exportCategory(platform::kit::ViewController& from, const std::string& categoryId)
{
    ProgressHud::shared().show();
    auto& exporter = TransferDI::categoryExporterImporter();
    auto weakFrom = from.weakPtr();
    // A fire-and-forget export: it completes by itself and touches the screen only while it exists.
    auto subscription = exporter.exportCategory(categoryId, {})
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(
                                [weakFrom](const std::string& path) {
                                    ProgressHud::shared().hide(true);
                                    auto* screen = weakFrom.get();
                                    if (!screen)
                                        return;
                                    Analytics::logEvent("category_shared");
                                    platform::shareSheet().present(path, *screen, [](bool) {
                                        TransferDI::categoryExporterImporter().clearExportFolders();
                                    });
                                },
                                [weakFrom](const rx::Error& error) {
                                    ProgressHud::shared().hide(true);
                                    if (auto* screen = weakFrom.get())
                                        screen->present(AlertFactory::errorAlert(*screen, screen->view(), error.message(), {}), true);
                                });
    (void)subscription;
}

} // namespace

void wireCategories()
{
    shellOpeners().vocabularyTab = []() -> ShellOpeners::Screen { return std::make_unique<VocabularyTab>(); };
    shellOpeners().categorySelection = [](platform::kit::ViewController& from) {
        from.present(CategoriesSelectionController::create(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), {}), true);
    };

    auto& openers = categoriesOpeners();
    openers.wordEditor = [](platform::kit::ViewController& from, std::optional<std::string> categoryId, std::optional<Word> word,
                             CategoriesOpeners::WordChanged onChanged) -> CategoriesOpeners::Handle {
        auto forwarder = std::make_shared<WordSavedForwarder>(std::move(onChanged));
        EditWordViewController::show(from,
            EditWordViewController::Options { .categoryId = std::move(categoryId), .word = std::move(word), .delegate = forwarder.get() });
        return forwarder;
    };
    openers.exportCategory = exportCategory;
    // The category screen's word actions on the shared word action sheet.
    openers.wordActions = [](platform::kit::ViewController& from, platform::kit::View& source, NativeLanguage language,
                              CategoryWordActions actions) {
        WordActionsDialogBuilder builder(language, from, source);
        if (actions.edit)
            builder.addEdit(std::move(actions.edit));
        if (actions.copy)
            builder.addCopy(std::move(actions.copyTargets), std::move(actions.copy));
        if (actions.learn)
            builder.addLearn(std::move(actions.learn));
        if (actions.markAlreadyKnown)
            builder.addMarkAlreadyKnown(std::move(actions.markAlreadyKnown));
        if (actions.reset)
            builder.addReset(std::move(actions.reset));
        if (actions.reportMistake)
            builder.addReportMistake(std::move(actions.reportMistake));
        if (actions.remove)
            builder.addRemove(std::move(actions.remove));
        builder.show();
    };
    openers.reportMistake = [](platform::kit::ViewController& from, const std::string& word, const std::string& translation) {
        from.present(ReportWordMistakeViewController::create(word, translation), true);
    };
    // The word search as the results of the vocabulary tab's search bar, reporting to the tab.
    openers.searchResults = [](platform::kit::ViewController& from) -> std::unique_ptr<platform::kit::ViewController> {
        auto results = std::make_unique<SearchViewController>();
        results->listener = dynamic_cast<SearchListener*>(&from);
        return results;
    };
    // The word search, pushed over the vocabulary tab; its results open the category screen.
    openers.wordSearch = [](platform::kit::ViewController& from, std::function<void()> onClosed) -> CategoriesOpeners::Handle {
        if (auto* navigation = from.navigationController())
            navigation->pushViewController(std::make_unique<WordSearchScreen>(std::move(onClosed)), true);
        return {};
    };
    searchOpeners().categoryScreen = [](const std::string& categoryId, int64_t jumpToWordId) -> std::unique_ptr<platform::kit::ViewController> {
        std::optional<Category> category;
        auto read = RepositoryDI::dataRepository().getCategory(categoryId, true).subscribe(
            [&category](const Category& found) { category = found; }, [](const rx::Error& error) { platform::log("search: " + error.message()); });
        if (!category)
            return nullptr;
        return CategoryViewController::create(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), UiCacheDefaults::shared(),
            *category, jumpToWordId, nullptr);
    };
    openers.importMenu = [](platform::kit::ViewController& from, std::optional<std::string> categoryId,
                             std::function<void()> onImported) -> CategoriesOpeners::Handle {
        ImportMenuViewController::present(from, std::move(categoryId), std::move(onImported));
        return {};
    };
    // A word row's speech button: the word's recordings, or its spelling by the voice when none
    // arrive within 2 s; the player's alerts go to the category screen.
    openers.speakWord = [](platform::kit::ViewController& from, const Word& word) { AudioPlayer::shared().playWord(word, &from, true); };
}

} // namespace app
