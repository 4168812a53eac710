#include "app/AppWiring.h"

#include "categories/CategoriesSelectionController.h"
#include "core/Analytics.h"
#include "core/PreferenceKeys.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ViewController.h"
#include "platform/base/PreferenceStore.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/SystemActions.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/AboutViewController.h"
#include "settings/ui/OtherLangsPresenter.h"
#include "settings/ui/OtherLangsViewController.h"
#include "settings/ui/SettingsController.h"
#include "settings/ui/SettingsPresenter.h"
#include "shell/BannerAdsHost.h"
#include "shell/ShellOpeners.h"
#include "study/StudyAdsHost.h"
#include "study/PagedWordViewController.h"
#include "study/WordController.h"
#include "study/WordStatusSelectionController.h"
#include "shell/MenuViewController.h"
#include "study/BrowseFlashcardsController.h"
#include "platform/services/DeviceFlags.h"
#include "study/BrowseFlashcardsSetupController.h"
#include "study/BrowseFlashcardsSetupDefaults.h"
#include "study/BrowseFlashcardsStateDefaults.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/base/WeakPtr.h"
#include "transfer/BackupRestore.h"
#include "transfer/BackupRestoreDialogController.h"
#include "transfer/BackupRestoreDialogListener.h"
#include "ui/PanModalPresentable.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/PrintWordsController.h"
#include "transfer/TransferDI.h"
#include "words/AudioPlayer.h"
#include "words/EditWordPresenter.h"
#include "words/EditWordViewController.h"
#include "words/WordListOpeners.h"

#include <memory>

namespace app {

namespace {

// Pushes a screen onto the navigation stack of the screen the learner tapped in.
void push(platform::kit::ViewController& from, std::unique_ptr<platform::kit::ViewController> screen)
{
    if (auto* navigation = from.navigationController())
        navigation->pushViewController(std::move(screen), true);
}

// A learning screen whose message page opens the category selection; closing it refreshes. A
// screen of its own loads its state whenever it appears; a page of the learn/review view when the
// view shows it.
std::unique_ptr<WordController> learningScreen(WordCardsAppearanceMode mode, bool ownScreen = true)
{
    auto screen = std::make_unique<WordController>(mode);
    screen->refreshesOnAppear = ownScreen;
    screen->openers.showCategorySelection = [](platform::kit::ViewController& from, std::function<void()> onClosed) {
        from.present(CategoriesSelectionController::create(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), std::move(onClosed)), true);
    };
    return screen;
}

// The learning screen's view of the shell's banner host.
class StudyBannerAdsHost final : public StudyAdsHost {
public:
    explicit StudyBannerAdsHost(platform::kit::ViewController& screen)
        : m_host(screen)
    {
    }
    bool hasBanner() const override { return m_host.hasBanner(); }
    bool isBannerVisible() const override { return m_host.isBannerVisible(); }
    void countSwipe() override { m_host.countSwipe(); }
    void showAdIfDue() override { m_host.showAdIfDue(); }
    void screenWillAppear() override { m_host.screenWillAppear(); }

private:
    BannerAdsHost m_host;
};
// Pushes a study screen over the tab bar screen and shows the navigation bar there.
void openScreen(platform::kit::ViewController& from, std::unique_ptr<platform::kit::ViewController> screen)
{
    auto* navigation = from.navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(std::move(screen), true);
    navigation->setNavigationBarHidden(false);
}

void openBrowseSetup(platform::kit::ViewController& from, BrowseFlashcardsMode mode)
{
    auto setup = std::make_unique<BrowseFlashcardsSetupController>();
    setup->mode = mode;
    openScreen(from, std::move(setup));
}

// Resumes the stored session of the mode with the stored setup; the screen opens the stored page.
void continueBrowseSession(platform::kit::ViewController& from, BrowseFlashcardsMode mode)
{
    BrowseFlashcardsSetupDefaults setup;
    auto browse = std::make_unique<BrowseFlashcardsController>();
    browse->mode = mode;
    browse->wordStatuses = setup.selectedWordStatuses(mode);
    browse->categoriesIds = setup.selectedCategories(mode);
    browse->wordCardMode = setup.wordCardMode(mode);
    browse->showTranslationAtOnce = mode == BrowseFlashcardsMode::Manual && setup.showTranslationAtOnce();
    browse->autoTtsEnabled = mode == BrowseFlashcardsMode::HandsFree || setup.autoTts();
    browse->handsFreeTranslationDelayMillis = setup.translationDelayMillis();
    browse->handsFreeSwipeDelayMillis = setup.swipeDelayMillis();
    openScreen(from, std::move(browse));
}

// The start tab's browse rows: the setup, or first the question whether to continue an
// unfinished session of that mode.
void startBrowseFlashcards(platform::kit::ViewController& from, BrowseFlashcardsMode mode)
{
    BrowseFlashcardsStateDefaults state;
    if (!state.currentWordId(mode)) {
        openBrowseSetup(from, mode);
        return;
    }
    auto weak = from.weakPtr();
    auto alert = std::make_unique<platform::kit::AlertController>(localized("browse_flashcards_active_session_dialog_title"),
        localized("browse_flashcards_active_session_dialog_message"));
    alert->addAction({ localized("btn_yes"), platform::kit::AlertActionStyle::Default, [weak, mode] {
                          if (weak)
                              continueBrowseSession(*weak, mode);
                      } });
    alert->addAction({ localized("btn_browse_flashcards_start_new_session"), platform::kit::AlertActionStyle::Default, [weak, mode] {
                          BrowseFlashcardsStateDefaults().clear(mode);
                          if (weak)
                              openBrowseSetup(*weak, mode);
                      } });
    // Return continues where the learner left off; starting anew throws the saved place away.
    alert->preferredAction = 0;
    from.present(std::move(alert), true);
}

} // namespace

void wireServices()
{
    // The platform's own sheets speak the interface language the learner chose.
    platform::setServiceTextLanguage(
        [] { return platform::PreferenceStore::standard().getString(PreferenceKeys::uiLanguage).value_or(""); });

    auto& openers = shellOpeners();
    openers.settings = [](platform::kit::ViewController& from) {
        auto presenter = std::make_unique<SettingsPresenter>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults());
        push(from, std::make_unique<SettingsController>(std::move(presenter)));
    };
    openers.courses = [](platform::kit::ViewController& from) { push(from, std::make_unique<OtherLangsViewController>()); };
    openers.about = [](platform::kit::ViewController& from) { push(from, std::make_unique<AboutViewController>()); };

    // The quick action "create_word": a new word, no category given, nobody told about the save.
    // A recording in the word form silences the shared player first.
    editWordHooks().silenceSharedAudioPlayer = [] { AudioPlayer::shared().stopAudio(); };
    openers.addWord = []() -> ShellOpeners::Screen {
        Analytics::logEvent("word_add_open");
        return std::make_unique<EditWordViewController>();
    };

    // The start tab's learning entries: "learn" and "review" open the paged learn/review view on
    // their page, "mixed" the learning screen in smart mode.
    openers.learnOrReview = [](platform::kit::ViewController& from, bool review) {
        auto paged = std::make_unique<PagedWordViewController>(nullptr, learningScreen(WordCardsAppearanceMode::NewOnly, false),
            learningScreen(WordCardsAppearanceMode::ReviewOnly, false));
        paged->initialSelectedIndex = review ? PagedWordViewController::kReviewIndex : PagedWordViewController::kLearnIndex;
        openScreen(from, std::move(paged));
    };
    openers.smartMode = [](platform::kit::ViewController& from) {
        openScreen(from, learningScreen(WordCardsAppearanceMode::Smart));
    };

    studyAdsHostFactory() = [](platform::kit::ViewController& screen) -> std::unique_ptr<StudyAdsHost> {
        return std::make_unique<StudyBannerAdsHost>(screen);
    };

    openers.browseFlashcards = [](platform::kit::ViewController& from, bool handsFree) {
        startBrowseFlashcards(from, handsFree ? BrowseFlashcardsMode::HandsFree : BrowseFlashcardsMode::Manual);
    };
    // Hands-free play keeps the display awake through the device's idle timer.
    BrowseFlashcardsController::idleTimerDisabledHandler() = [](bool disabled) { platform::deviceFlags().setIdleTimerDisabled(disabled); };

    // The word list setup picks its statuses in the browse status sheet.
    wordListOpeners().wordStatusSelection = [](platform::kit::ViewController& from, const std::set<WordStatus>& selected,
                                                bool hasCompletelyLearned, std::function<void(const std::set<WordStatus>&)> onSelected) {
        presentPanModal(from, WordStatusSelectionController::create(selected, hasCompletelyLearned, std::move(onSelected)));
    };

    // The word list's PDF export: the print options, pushed over the list.
    wordListOpeners().printWords = [](const std::vector<Word>& words) -> std::unique_ptr<platform::kit::ViewController> {
        return PrintWordsController::create(words);
    };

    // The backup and restore sheet over the menu screen, which carries out the chosen operation.
    openers.backupRestoreSheet = [](platform::kit::ViewController& from, bool restore) {
        auto sheet = std::make_unique<BackupRestoreDialogController>();
        sheet->action = restore ? BackupRestoreAction::restore : BackupRestoreAction::backup;
        sheet->listener = dynamic_cast<BackupRestoreDialogListener*>(&from);
        presentPanModal(from, std::move(sheet));
    };
    auto& drive = menuDriveOperations();
    drive.backupToGoogleDrive = [](platform::DriveService& service) { return BackupRestore::shared().backupToGoogleDrive(service); };
    drive.restoreFromGoogleDrive = [](platform::DriveService& service) { return BackupRestore::shared().restoreFromGoogleDrive(service); };

    // A file opened with the application: a package opens the package screen, a category file or
    // a CSV file the import category screen, each the root of its own sheet with Cancel.
    openers.importScreen = [](const std::string& kind, const std::string& path) -> ShellOpeners::Screen {
        if (kind == "apkg") {
            auto screen = ApkgImportViewController::create(path, std::nullopt, nullptr);
            screen->rootViewController = true;
            return screen;
        }
        if (!TransferDI::categoryToImportProvider().setOpenedFile(path))
            return nullptr;
        auto screen = ImportCategoryViewController::create(nullptr, std::nullopt);
        screen->rootViewController = true;
        return screen;
    };

    auto& courses = otherLangsOpener();
    courses.canOpenUrl = [](const std::string& url) { return platform::systemActions().canOpenUrl(url); };
    courses.openUrl = [](const std::string& url, std::function<void(bool)> result) { platform::systemActions().openUrl(url, std::move(result)); };

    wireCategories();
}

} // namespace app
