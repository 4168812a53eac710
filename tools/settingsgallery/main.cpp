// The settings gallery: each page shows one of the settings screens or dialogs over a throwaway
// in-memory database and preference store, in a desktop window or photographed offscreen.
//
//   settingsgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/AboutViewController.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "settings/ui/NotificationsSleepModePicker.h"
#include "settings/ui/OtherLangsViewController.h"
#include "settings/ui/SettingsController.h"
#include "tests/support/fixtures/TestData.h"
#include "tools/gallerycommon/GalleryCommon.h"
#include "ui/PanModalPresentable.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// Set by the --ui-language option while the arguments are parsed. The parsing ends before any page
// is made, so it is in place before the Fixture constructor reads it.
std::string g_uiLanguage;

// The throwaway data every page shows: a few words, one with a transcription, and settings.
struct Fixture {
    // Declared first, so the in-memory preferences are constructed before settings and repository
    // and destroyed after them.
    platform::ScopedMemoryPreferences prefs;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;

    Fixture()
    {
        // The in-memory database must be open before the category and the word are added, and
        // before SettingsRepository::shared() is used.
        testdata::openMemoryDatabase();
        testdata::addCategory({ .id = "c", .nameRus = "Дом", .nameEng = "Home" });
        testdata::addWord({ .text = "Haus", .rus = "дом", .eng = "house", .transcription = "haʊs" });
        settings.emplace(&SettingsRepository::shared());
        prefs.standard().setString("native_language", "ENG");
        // An empty value means no option was given; the stored UI language is then left unset.
        if (!g_uiLanguage.empty())
            prefs.standard().setString("ui_language", g_uiLanguage);
        settings->setDailyGoal(15);
        // Comes last because the repository is built from the settings made above.
        repository.emplace(*settings);
    }
};

Fixture& fixture()
{
    // One fixture per run, made when the first page builds its screen.
    static Fixture f;
    return f;
}

std::unique_ptr<ViewController> inNavigation(std::unique_ptr<ViewController> screen)
{
    return std::make_unique<NavigationController>(std::move(screen));
}

std::unique_ptr<ViewController> settingsScreen()
{
    auto presenter = std::make_unique<SettingsPresenter>(*fixture().repository, *fixture().settings);
    return inNavigation(std::make_unique<SettingsController>(std::move(presenter)));
}

ViewController& topScreen(ViewController& root)
{
    // Pan-modal sheets are presented from the visible screen. That is the top of the navigation
    // stack when there is one, and otherwise the root itself.
    if (auto* nav = dynamic_cast<NavigationController*>(&root); nav && nav->topViewController())
        return *nav->topViewController();
    return root;
}

// Drags the list up by about one screen height per step, letting each drag settle.
void scrollBy(TestDriver& driver, int screens)
{
    // Each drag moves 340 points up, from y 460 to 120, in 20 steps over 0.8 s, then waits 2 s for
    // the list to settle. Six drags therefore cover 2,040 points.
    driver.advance(0.5);
    for (int i = 0; i < screens; ++i) {
        driver.drag(Point { 160, 460 }, Point { 160, 120 }, 20, 0.8);
        driver.advance(2);
    }
}

struct Page {
    std::string name;
    std::string title;
    // Builds the root screen. stage may be empty, and then the page shows the screen as built.
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "settings", "Settings list", settingsScreen, {} },
        // The rows below the first screenful, where the longer labels of some languages are.
        { "settings-middle", "Settings list, scrolled by a screen", settingsScreen,
            [](ViewController&, TestDriver& driver) { scrollBy(driver, 1); } },
        { "settings-end", "Settings list, scrolled to the end", settingsScreen,
            [](ViewController&, TestDriver& driver) { scrollBy(driver, 6); } },
        { "goal-dialog", "Daily-goal dialog", settingsScreen,
            [](ViewController& root, TestDriver& driver) {
                auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
                // The initial and current goals both match the fixture's daily goal of 15, so the
                // dialog opens with nothing changed.
                dialog->initialGoalValue = 15;
                dialog->currentGoalValue = 15;
                presentPanModal(topScreen(root), std::move(dialog));
                driver.advance(1);
            } },
        { "goal-dialog-custom", "Daily-goal dialog, typed goal", settingsScreen,
            [](ViewController& root, TestDriver& driver) {
                auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
                // 125 makes the dialog open in its typed-goal state, according to this page's
                // title.
                dialog->initialGoalValue = 125;
                dialog->currentGoalValue = 125;
                presentPanModal(topScreen(root), std::move(dialog));
                driver.advance(1);
            } },
        { "quiet-hours", "Quiet-hours picker", settingsScreen,
            [](ViewController& root, TestDriver& driver) {
                auto picker = std::make_unique<NotificationsSleepModePicker>();
                // Quiet hours are switched on, from 23:30 to 08:00.
                picker->value = NotificationsSleepMode(true, "23:30", "08:00");
                presentPanModal(topScreen(root), std::move(picker));
                driver.advance(1);
            } },
        { "other-langs", "Other courses", [] { return inNavigation(std::make_unique<OtherLangsViewController>()); }, {} },
        { "about", "About", [] { return inNavigation(std::make_unique<AboutViewController>()); }, {} },
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    // Returns 2, the flag and its value, when it takes --ui-language with a value, and 0 for any
    // other flag. A --ui-language with no value also gives 0.
    const auto own = [](const std::string& flag, const char* value) {
        if (flag == "--ui-language" && value) {
            g_uiLanguage = value;
            return 2;
        }
        return 0;
    };
    // A status means the run ends here, and its value is the exit code. Otherwise page has been
    // set.
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: settingsgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]",
            options, pages(), page, own))
        return *status;

    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    // Only the make and stage functions go on to the shared display code.
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Settings Gallery");
}
