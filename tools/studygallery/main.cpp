// The study gallery: the smart-mode learning screen over a scratch copy of the seed database, "top100"
// selected, native language Russian. In a desktop window the mouse is the finger; with --screenshot
// PREFIX it drives the screen offscreen and writes PREFIX-card.png, -revealed.png, -drag.png,
// -input.png, -guessing.png, -message.png and -goal.png, and the learning screen's extras:
// -coachmark.png, -examples.png, -actions.png and -paged.png. --native-language RUS|ENG|TUR picks the
// learner's native language (Russian without it).
//
//   studygallery [--device NAME] [--dark] [--data-dir DIR] [--native-language CODE] [--screenshot PREFIX [--scale N]]

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/Environment.h"
#include "core/Localization.h"
#include "persistence/DailyGoal.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Touch.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/Scheduler.h"
#include "study/DailyGoalPages.h"
#include "study/MessageController.h"
#include "study/PagedWordViewController.h"
#include "study/WordController.h"
#include "ui/CustomNavigationController.h"
#include "ui/ShowcaseView.h"
#include "platform/kit/Button.h"
#include "platform/kit/TableView.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace platform::kit;

namespace {

WordController* showLearningScreen(Window& window)
{
    auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
    auto* raw = screen.get();
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    setRootViewController(window, std::move(navigation));
    window.layoutIfNeeded();
    return raw;
}

// Words of "top100" in learning, due now: their reproduction cards offer typed input and the game.
void startLearningSomeWords()
{
    const auto now = platform::currentClock().unixSeconds();
    SQLiteBase::shared().execute(
        "UPDATE word SET q_rec = 1, q_rep = 1, t_rec = ?, t_rep = ?, i_rec = 0, i_rep = 0, s_rec = 1, s_rep = 1 WHERE id IN "
        "(SELECT word_id FROM word_category WHERE category_id = 'top100' LIMIT 12)",
        SQLParams { now - 3600, now - 3600 });
}

int shoot(Window& window, const std::string& prefix, const char* name, double scale)
{
    return gallery::writeGalleryScreenshot(window, prefix + "-" + name + ".png", scale);
}

WordCardView* reproductionCard(WordController& screen, TestDriver& driver)
{
    // Swipe "learn again" until a reproduction card with exercises shows (the first due words).
    for (int i = 0; i < 12; ++i) {
        auto* card = screen.shownWordCard();
        if (card && card->withInputButton && card->withSelectionButton)
            return card;
        screen.swipeRight();
        driver.advance(1.5);
    }
    return screen.shownWordCard();
}

// Taps away the coach marks on screen, one after another, each fading out.
void dismissCoachMarks(Window& window, TestDriver& driver)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        driver.advance(0.3);
        bool found = false;
        for (const auto& view : window.subviews())
            found = found || dynamic_cast<ShowcaseView*>(view.get()) != nullptr;
        if (!found)
            return;
        driver.tap({ 20, 120 });
        driver.advance(1);
    }
}

int runScreenshots(Window& window, TestDriver& driver, const std::string& prefix, double scale)
{
    int status = 0;
    auto* screen = showLearningScreen(window);
    driver.advance(1.5);
    status |= shoot(window, prefix, "coachmark", scale);
    dismissCoachMarks(window, driver); // swipe left, then swipe right
    status |= shoot(window, prefix, "card", scale);
    if (auto* card = screen->shownWordCard())
        card->showTranslation(true);
    driver.advance(1);
    status |= shoot(window, prefix, "revealed", scale);
    if (auto* card = screen->shownWordCard()) {
        // The card's menu, tapped while the card's head is in sight.
        if (auto* menu = dynamic_cast<Button*>(card->viewWithAccessibilityIdentifier("cardMenu"))) {
            driver.tap(*menu);
            driver.advance(1);
            status |= shoot(window, prefix, "actions", scale);
            if (auto* sheet = screen->presentedViewController())
                sheet->dismiss(false);
            driver.advance(0.5);
        }
        // The first example with a translation opens.
        if (auto* table = card->examplesTable()) {
            for (int i = 0; i < int(card->examplesExpandState.size()); ++i) {
                auto* top = dynamic_cast<ExampleCellTop*>(table->cellForRow({ 0, 2 * i }));
                if (top && top->example && !top->example->t.empty()) {
                    driver.tap(*top);
                    break;
                }
            }
        }
        driver.advance(0.6);
        status |= shoot(window, prefix, "examples", scale);
    }
    screen->swipeLeft();
    driver.advance(1.5);
    if (auto* card = screen->kolodaView()->mainCard()) {
        const Rect f = card->convertTo(card->bounds(), nullptr);
        driver.drag({ { f.midX(), f.y() + 80 }, { f.midX() - 90, f.y() + 100 } }, 6, 0.3, false);
        status |= shoot(window, prefix, "drag", scale);
        window.sendTouch(TouchPhase::Moved, { f.midX(), f.y() + 80 });
        window.sendTouch(TouchPhase::Ended, { f.midX(), f.y() + 80 });
        driver.advance(1);
    }

    startLearningSomeWords();
    auto* inputScreen = showLearningScreen(window);
    driver.advance(1);
    if (auto* card = reproductionCard(*inputScreen, driver)) {
        dismissCoachMarks(window, driver);
        card->showKeyboardInput();
        driver.advance(0.6);
        dismissCoachMarks(window, driver);
        driver.type("falsch");
        // Two misses shake the field; the third shows the answer's strip.
        for (int attempt = 0; attempt < 3; ++attempt) {
            card->checkWordInput();
            driver.advance(0.3);
        }
        status |= shoot(window, prefix, "input", scale);
        window.hideKeyboard();
        driver.advance(0.5);
        inputScreen->swipeRight();
        driver.advance(1.5);
    }
    if (auto* card = reproductionCard(*inputScreen, driver)) {
        dismissCoachMarks(window, driver);
        card->showSelection();
        driver.advance(0.6);
        dismissCoachMarks(window, driver);
        if (card->selectionView) {
            for (auto* cell : card->selectionView->visibleCells()) {
                if (cell->accessibilityIdentifier() == "selection0") {
                    driver.tap(*cell);
                    break;
                }
            }
        }
        driver.advance(0.15);
        status |= shoot(window, prefix, "guessing", scale);
    }

    // The paged learn/review view on its learn page, the review badge counted.
    {
        auto paged = std::make_unique<PagedWordViewController>();
        auto navigation = std::make_unique<CustomNavigationController>(std::move(paged));
        setRootViewController(window, std::move(navigation));
        window.layoutIfNeeded();
        driver.advance(1.5);
        dismissCoachMarks(window, driver);
        status |= shoot(window, prefix, "paged", scale);
    }

    // The pages of the states without a card, each on its own.
    auto message = std::make_unique<MessageController>();
    message->text = localized("state_no_words_for_review");
    message->action = WordCardStateHelper::MessageAction::LearnNewWords;
    message->undoButtonVisible = true;
    setRootViewController(window, std::move(message));
    window.layoutIfNeeded();
    driver.advance(0.5);
    status |= shoot(window, prefix, "message", scale);
    auto goal = std::make_unique<DailyGoalSmartController>();
    goal->dailyGoalInfo = DailyGoalInfo(DailyGoal("2026-05-05", 10, 15), 15, platform::currentClock().unixSeconds() + 5400);
    goal->undoButtonVisible = true;
    setRootViewController(window, std::move(goal));
    window.layoutIfNeeded();
    driver.advance(0.5);
    status |= shoot(window, prefix, "goal", scale);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    std::optional<std::string> dataDir;
    std::string nativeLanguage = "RUS";
    if (auto status = gallery::parseGalleryOptions(argc, argv,
            "usage: studygallery [--device NAME] [--dark] [--data-dir DIR] [--native-language CODE] [--screenshot PREFIX [--scale N]]",
            options,
            [&](const std::string& flag, const char* value) {
                if (flag == "--data-dir" && value) {
                    dataDir = value;
                    return 2;
                }
                if (flag == "--native-language" && value) {
                    nativeLanguage = value;
                    return 2;
                }
                return 0;
            }))
        return *status;

    // A scratch data folder: the seed database, placed and upgraded.
    std::filesystem::path dataRoot;
    bool removeAfter = false;
    if (dataDir) {
        dataRoot = *dataDir;
        std::filesystem::create_directories(dataRoot);
    } else {
        char pattern[] = "/tmp/lexafy-studygallery-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        dataRoot = folder;
        removeAfter = true;
    }
    platform::AppFolders::configure(dataRoot);
    Environment::setNativeScreenSize(int(options.profile->pixelSize().width), int(options.profile->pixelSize().height));
    platform::PreferenceStore::standard().setString("native_language", nativeLanguage);
    // A goal, so that the progress line shows from the first card.
    if (!platform::PreferenceStore::standard().getString("daily_goal"))
        platform::PreferenceStore::standard().setString("daily_goal", "10");
    int status = 0;
    {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        // Database work runs at once on the main thread: the screen's background steps are quick
        // here and a screenshot run stays on virtual time.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        if (const auto& failure = DatabaseManager::shared()->failure()) {
            std::fprintf(stderr, "the seed database could not be prepared: %s\n", failure->what());
            return 1;
        }
        auto selection = RepositoryDI::dataRepository().selectOnlyCategories({ "top100" }).subscribe();
        Window& window = galleryWindow.window();
        window.makeKey();
        TestDriver driver(window);
        if (galleryWindow.virtualTime()) {
            status = runScreenshots(window, driver, options.screenshot, options.scale);
        } else {
            showLearningScreen(window);
            WindowHost host(window, "Lexafy Study Gallery");
            host.show();
            status = host.exec();
        }
    }
    DatabaseManager::shared().reset();
    if (removeAfter) {
        std::error_code ec;
        std::filesystem::remove_all(dataRoot, ec);
    }
    return status;
}
