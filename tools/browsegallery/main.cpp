// The browse gallery: each page shows one step of browsing flash cards over a scratch copy of the
// seed database ("top100" selected, native language Russian), in a desktop window or photographed
// offscreen. Speech stays silent in a screenshot run. --native-language RUS|ENG|TUR picks the learner's
// native language.
//
//   browsegallery [--device NAME] [--dark] [--page NAME] [--list] [--native-language CODE] [--screenshot FILE [--scale N]]

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/Environment.h"
#include "persistence/DatabaseManager.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/media/RecordingMedia.h"
#include "platform/rx/Scheduler.h"
#include "study/BrowseFlashcardsController.h"
#include "study/BrowseFlashcardsSetupController.h"
#include "study/WordCardView.h"
#include "ui/CustomNavigationController.h"
#include "ui/ListItem.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::kit;

namespace {

// These point at the screen most recently built by setup() or browse(). The navigation controller
// owns it, and stage functions read it after make has run.
BrowseFlashcardsController* g_browse = nullptr;
BrowseFlashcardsSetupController* g_setup = nullptr;

std::unique_ptr<ViewController> setup(BrowseFlashcardsMode mode)
{
    auto screen = std::make_unique<BrowseFlashcardsSetupController>();
    screen->mode = mode;
    g_setup = screen.get();
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

std::unique_ptr<ViewController> browse(BrowseFlashcardsMode mode, std::vector<WordStatus> statuses)
{
    auto screen = std::make_unique<BrowseFlashcardsController>();
    screen->mode = mode;
    screen->wordStatuses = std::move(statuses);
    screen->categoriesIds = { "top100" };
    screen->wordCardMode = WordCardMode::Recognition;
    screen->showTranslationAtOnce = false;
    // Speech starts by itself only in hands-free mode.
    screen->autoTtsEnabled = mode == BrowseFlashcardsMode::HandsFree;
    // Hands-free waits 2000 ms before the translation and 2000 ms before moving to the next card.
    screen->handsFreeTranslationDelayMillis = 2000;
    screen->handsFreeSwipeDelayMillis = 2000;
    g_browse = screen.get();
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

struct Page {
    std::string name;
    std::string title;
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    using Mode = BrowseFlashcardsMode;
    static const std::vector<Page> all {
        { "browse-setup", "Setup, manual paging", [] { return setup(Mode::Manual); }, {} },
        { "browse-setup-hands-free", "Setup, hands-free play", [] { return setup(Mode::HandsFree); }, {} },
        { "browse-status-sheet", "Setup: the word status sheet", [] { return setup(Mode::Manual); },
            [](ViewController&, TestDriver& driver) {
                // Feeds the presenter a click on the show_words item in manual mode, as a tap on
                // that row would.
                g_setup->presenter().onItemClick(ListItem("show_words"), Mode::Manual);
                driver.advance(1);
            } },
        { "browse-first-page", "Browse: the first card", [] { return browse(Mode::Manual, { WordStatus::NEW }); }, {} },
        { "browse-revealed", "Browse: a revealed card", [] { return browse(Mode::Manual, { WordStatus::NEW }); },
            [](ViewController&, TestDriver& driver) {
                // The reveal is skipped when currentCard returns null. Time still advances.
                if (auto* card = g_browse->currentCard())
                    card->showTranslation(true);
                driver.advance(1);
            } },
        { "browse-hands-free", "Hands-free play on its first card", [] { return browse(Mode::HandsFree, { WordStatus::NEW }); }, {} },
        { "browse-finish", "Browse: the finish page", [] { return browse(Mode::Manual, { WordStatus::NEW }); },
            [](ViewController&, TestDriver& driver) {
                // The target is the position equal to words.size(), one past the last word. With
                // 10 words that is position 10, which the page title calls the finish page.
                g_browse->scrollToPosition(int(g_browse->words.size()), false);
                driver.advance(1);
            } },
        { "browse-word-sheet", "Browse: the card's word sheet", [] { return browse(Mode::Manual, { WordStatus::NEW }); },
            [](ViewController&, TestDriver& driver) {
                // The check keeps front() from being called on an empty list.
                if (!g_browse->words.empty())
                    g_browse->onWordMenuClicked(g_browse->words.front());
                driver.advance(1);
            } },
        { "browse-no-words", "Browse: no words match", [] { return browse(Mode::Manual, { WordStatus::COMPLETELY_LEARNED }); }, {} },
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    std::string nativeLanguage = "RUS";
    // --native-language takes the next argument as given and consumes two arguments. Any other
    // flag returns 0.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag != "--native-language" || !value)
            return 0;
        nativeLanguage = value;
        return 2;
    };
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: browsegallery [--device NAME] [--dark] [--page NAME] [--list] [--native-language CODE] [--screenshot FILE [--scale N]]",
            options, pages(), page, own))
        return *status;

    // mkdtemp replaces the trailing XXXXXX in place, so pattern must be a writable array. It
    // returns null when no folder can be made.
    char pattern[] = "/tmp/lexafy-browsegallery-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path dataRoot = folder;
    // The new folder becomes the app's data root, and it is removed once the run ends.
    platform::AppFolders::configure(dataRoot);
    // The selected device profile's pixel size is reported as the native screen size.
    Environment::setNativeScreenSize(int(options.profile->pixelSize().width), int(options.profile->pixelSize().height));
    platform::PreferenceStore::standard().setString("native_language", nativeLanguage);
    int status = 0;
    {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        // A screenshot is silent: speech finishes only when told, so hands-free play waits on its
        // first card.
        platform::media::RecordingSpeechSynthesizer speech;
        // The recorder is installed only for virtual-time runs. A desktop window uses the default
        // synthesizer.
        if (galleryWindow.virtualTime())
            platform::media::setSpeechSynthesizer(&speech);
        // Background work goes to the immediate scheduler.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        // Replaces the shared database manager. A failure it records ends the run with status 1.
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        if (const auto& failure = DatabaseManager::shared()->failure()) {
            std::fprintf(stderr, "the seed database could not be prepared: %s\n", failure->what());
            return 1;
        }
        // Only top100 is selected. The subscription handle is kept in selection until the block
        // ends.
        auto selection = RepositoryDI::dataRepository().selectOnlyCategories({ "top100" }).subscribe();
        Window& window = galleryWindow.window();
        window.makeKey();
        status = gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Browse Gallery");
        // An empty root releases the page's screens before the synthesizer is unset and before
        // speech is destroyed at the end of the block.
        setRootViewController(window, std::make_unique<ViewController>());
        platform::media::setSpeechSynthesizer(nullptr);
    }
    // The database manager is released before its folder is deleted. remove_all reports errors
    // through ec instead of throwing.
    DatabaseManager::shared().reset();
    std::error_code ec;
    std::filesystem::remove_all(dataRoot, ec);
    return status;
}
