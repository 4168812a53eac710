// The start tab's browse rows as the application wires them: with a session left unfinished, the
// question whether to continue it comes first, and no key throws the saved place away.
#include "tests/study/StudyFixture.h"

#include "app/AppWiring.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/media/RecordingMedia.h"
#include "shell/ShellOpeners.h"
#include "study/BrowseFlashcardsController.h"
#include "study/BrowseFlashcardsSetupDefaults.h"
#include "study/BrowseFlashcardsStateDefaults.h"

using namespace platform::kit;

namespace {

// Wires the application's services with recording media on a small-phone window whose navigation
// root is the start screen.
class ContinueBrowsingTest : public StudyTest {
protected:
    ContinueBrowsingTest()
    {
        // The recording media are installed before wireServices runs.
        platform::media::setSpeechSynthesizer(&speech);
        platform::media::setMp3PlayerFactory(&players);
        platform::media::setAudioSession(&session);
        app::wireServices();
        window.makeKey();
        auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        nav = navigation.get();
        setRootViewController(window, std::move(navigation));
        window.layoutIfNeeded();
        // Lets layout and presentation settle before a test acts.
        driver.advance(0.5);
    }
    ~ContinueBrowsingTest() override
    {
        // Replacing the root and advancing time first removes the screens before the media they
        // were given are unset below.
        setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(1);
        BrowseFlashcardsController::idleTimerDisabledHandler() = {};
        platform::media::setAudioSession(nullptr);
        platform::media::setMp3PlayerFactory(nullptr);
        platform::media::setSpeechSynthesizer(nullptr);
    }

    platform::media::RecordingSpeechSynthesizer speech;
    platform::media::RecordingMp3PlayerFactory players;
    platform::media::RecordingAudioSession session;
    Window window { *DeviceProfile::named("phone-small") };
    // Built from window, which is declared above it.
    TestDriver driver { window };
    NavigationController* nav = nullptr;
};

TEST_F(ContinueBrowsingTest, NoKeyOnTheQuestionDiscardsTheSavedPlace)
{
    std::vector<int64_t> ids;
    for (const char* text : { "der Hund", "die Katze", "das Haus" })
        ids.push_back(*addWord(text, "перевод").id);
    BrowseFlashcardsSetupDefaults().setSelectedCategories({ "top100" }, BrowseFlashcardsMode::Manual);
    BrowseFlashcardsSetupDefaults().setSelectedWordStatuses({ WordStatus::NEW }, BrowseFlashcardsMode::Manual);
    struct Case {
        const char* key;
        bool continues; // the browse screen opens on the saved word
    };
    // Escape declines the question and Return accepts it; in both cases the saved place must
    // survive.
    for (const Case& c : { Case { "Escape", false }, Case { "Return", true } }) {
        SCOPED_TRACE(c.key);
        BrowseFlashcardsStateDefaults state;
        // The saved place is the second word, at position 1.
        state.setLoadedWordIds(ids, BrowseFlashcardsMode::Manual);
        state.setCurrentWordId(ids[1], BrowseFlashcardsMode::Manual);
        state.setCurrentWordPos(1, BrowseFlashcardsMode::Manual);
        ViewController& start = *nav->viewControllers().front();
        shellOpeners().browseFlashcards(start, false);
        driver.advance(0.5);
        // The question is presented over the start screen before any browsing screen opens.
        auto* alert = dynamic_cast<AlertController*>(start.presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), localized("browse_flashcards_active_session_dialog_message"));

        window.sendKey(c.key);
        driver.advance(1.5);
        // Neither key may change the saved word or its position.
        EXPECT_EQ(state.currentWordId(BrowseFlashcardsMode::Manual), ids[1]);
        EXPECT_EQ(state.currentWordPos(BrowseFlashcardsMode::Manual), 1);
        auto* browse = dynamic_cast<BrowseFlashcardsController*>(nav->topViewController());
        // Only accepting opens the browse screen, on position 1.
        EXPECT_EQ(browse != nullptr, c.continues);
        if (browse) {
            EXPECT_EQ(browse->currentPos, 1);
        }
        // Dismisses any alert and returns to the root so the next case starts from the start
        // screen.
        if (start.presentedViewController())
            start.presentedViewController()->dismiss(false);
        nav->popToRootViewController(false);
        driver.advance(1);
    }
}

} // namespace
