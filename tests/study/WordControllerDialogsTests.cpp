/*
 * Tests the learning screen's prompts and dialogs: coach marks and their order, automatic speech,
 * the rate page, the sheet after the first memorised word, the word action sheet, editing and
 * keyboard focus. The fixture puts silent speech, a full-volume audio session and a recording mail
 * composer in place; `open` makes a WordController the window's root and `pushLearning` pushes one
 * over another screen, each then advancing the driver's clock so the first card is dealt. Coach
 * marks are found among the window's subviews by the preference key each sets once seen, and tests
 * mark keys seen to keep other marks away.
 */
#include "StudyFixture.h"

#include "core/DI.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "core/RatingDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/media/AudioSession.h"
#include "platform/media/SpeechSynthesizer.h"
#include "platform/services/RecordingMailComposer.h"
#include "platform/services/RecordingSystemActions.h"
#include "study/CardBigButton.h"
#include "study/CardHintButton.h"
#include "study/StudyAdsHost.h"
#include "study/ViewControllerCardView.h"
#include "study/WordController.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/BottomAlertViewController.h"
#include "ui/ButtonRows.h"
#include "ui/DiffDataSource.h"
#include "ui/RateAppController.h"
#include "ui/ShowcaseView.h"
#include "words/EditWordViewController.h"

using namespace platform::kit;
using namespace platform::media;

namespace {

// A speech synthesizer that says nothing and records each text; speak returns the count so far as
// the utterance id, so ids start at 1, and de-DE, ru-RU and en-US are reported as installed
// voices.
class SilentSpeech : public SpeechSynthesizer {
public:
    std::vector<std::string> spoken;
    std::vector<std::string> installedVoiceLanguages() const override { return { "de-DE", "ru-RU", "en-US" }; }
    UtteranceId speak(const std::string& text, const std::string&, float) override
    {
        spoken.push_back(text);
        return UtteranceId(spoken.size());
    }
    void stop() override { }
    bool isSpeaking() const override { return false; }
    void setFinishHandler(std::function<void(UtteranceId)>) override { }
};

// An audio session whose calls all return an empty optional and whose output volume is full.
class LoudSession : public AudioSession {
public:
    std::optional<std::string> setCategory(AudioSessionCategory, AudioSessionMode, AudioSessionOptions) override { return std::nullopt; }
    std::optional<std::string> setActive(bool) override { return std::nullopt; }
    double outputVolume() override { return 1; }
};

// An advertising panel that is on screen or not, as the test says.
class BannerHost : public StudyAdsHost {
public:
    // Keeps a reference to the test's bool rather than a copy, so flipping that bool later changes
    // what isBannerVisible reports; the bool must outlive the host.
    explicit BannerHost(const bool& visible) : m_visible(visible) { }
    bool hasBanner() const override { return true; }
    bool isBannerVisible() const override { return m_visible; }
    void countSwipe() override { }
    void showAdIfDue() override { }
    void screenWillAppear() override { }

private:
    const bool& m_visible;
};

class WordControllerDialogsTest : public StudyTest {
protected:
    WordControllerDialogsTest()
    {
        window.makeKey();
        setSpeechSynthesizer(&speech);
        setAudioSession(&session);
        platform::setMailComposer(&mail);
        // isShowcaseActive is a static flag shared by every screen, so it is cleared before each
        // test and again after.
        ShowcaseDisplayer::isShowcaseActive = false;
    }
    ~WordControllerDialogsTest() override
    {
        // The screen is replaced and the clock advanced while speech, audio, mail and the ads
        // factory are still in place, so delayed steps of the closed screen run out before these
        // are taken away.
        setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(2);
        studyAdsHostFactory() = {};
        platform::setMailComposer(nullptr);
        setAudioSession(nullptr);
        setSpeechSynthesizer(nullptr);
        ShowcaseDisplayer::isShowcaseActive = false;
    }

    // The learning screen pushed over another, as the start tab opens it.
    std::pair<NavigationController*, WordController*> pushLearning()
    {
        auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        auto* nav = navigation.get();
        setRootViewController(window, std::move(navigation));
        nav->pushViewController(std::make_unique<WordController>(WordCardsAppearanceMode::Smart), false);
        window.layoutIfNeeded();
        // 1.5 s lets the push finish and the first card be dealt; the second of the pair is null
        // if the top screen is not a WordController.
        driver.advance(1.5);
        return { nav, dynamic_cast<WordController*>(nav->topViewController()) };
    }
    WordController& open(WordCardsAppearanceMode mode = WordCardsAppearanceMode::Smart)
    {
        auto screen = std::make_unique<WordController>(mode);
        auto* raw = screen.get();
        setRootViewController(window, std::move(screen));
        window.layoutIfNeeded();
        // 0.5 s deals the first card, before the swipe marks are due.
        driver.advance(0.5);
        return *raw;
    }
    void seen(std::initializer_list<const char*> keys)
    {
        // A key set true marks its coach mark as seen, so that mark is not shown.
        for (const char* key : keys)
            prefs.standard().setBool(key, true);
    }
    void seenAll()
    {
        // All five keys: swipe left, swipe right, keyboard input, guessing game and input check,
        // so no mark gets in a test's way.
        seen({ WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey, WordController::kKeyboardInputShowcaseKey,
            WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey });
    }
    ShowcaseView* mark()
    {
        // A shown mark is a direct subview of the window; the first one found is returned.
        for (const auto& view : window.subviews())
            if (auto* found = dynamic_cast<ShowcaseView*>(view.get()))
                return found;
        return nullptr;
    }
    std::optional<std::string> markKey()
    {
        auto* shown = mark();
        return shown ? shown->key() : std::nullopt;
    }
    // Taps the mark on screen away and waits for the next step of its chain.
    void dismissMark()
    {
        ASSERT_NE(mark(), nullptr);
        driver.advance(0.6); // faded in
        driver.tap({ 20, 120 });
        driver.advance(1);
    }
    ActionSheetDialogController* sheet(WordController& screen)
    {
        return dynamic_cast<ActionSheetDialogController*>(screen.presentedViewController());
    }
    std::vector<std::string> sheetRows(WordController& screen)
    {
        // Row ids in the order the sheet's sections and items hold them, which the action sheet
        // test compares exactly.
        std::vector<std::string> ids;
        for (const auto& section : sheet(screen)->adapter()->dataSource()->sections())
            for (const auto& item : section.items)
                ids.push_back(item->id);
        return ids;
    }
    void clickRow(WordController& screen, const std::string& id)
    {
        // Clicks the first row with the id and returns; reaching the end without one fails the
        // test.
        for (const auto& section : sheet(screen)->adapter()->dataSource()->sections())
            for (const auto& item : section.items)
                if (item->id == id)
                    return sheet(screen)->onItemClick(item);
        ADD_FAILURE() << "no row " << id;
    }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    SilentSpeech speech;
    LoudSession session;
    platform::RecordingMailComposer mail;
};

} // namespace

// ---- Coach marks ---------------------------------------------------------------------------------------------

TEST_F(WordControllerDialogsTest, TheSwipeMarksComeOnceEach)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    struct Case {
        bool inverted;
        const char* leftTarget;
        const char* leftTitle;
    };
    // The first mark points at the positive side: the left hint with plain swipes, the right hint
    // with inverted ones, each with its matching title.
    for (const Case& c : { Case { false, "swipeLeftHint", "showcase_swipe_left_positive" },
             Case { true, "swipeRightHint", "showcase_swipe_right_positive" } }) {
        SCOPED_TRACE(c.inverted);
        prefs.standard().remove(WordController::kSwipeLeftShowcaseKey);
        prefs.standard().remove(WordController::kSwipeRightShowcaseKey);
        prefs.standard().setBool("inverted_swipes", c.inverted);
        auto& screen = open();
        driver.advance(0.2);
        EXPECT_EQ(mark(), nullptr); // 0.8 s after the card
        driver.advance(0.2);
        ASSERT_EQ(markKey(), std::optional<std::string>(WordController::kSwipeLeftShowcaseKey));
        EXPECT_EQ(mark()->targetView()->accessibilityIdentifier(), c.leftTarget);
        // The title is the localized text with two newlines after it.
        EXPECT_EQ(mark()->title(), localized(c.leftTitle) + "\n\n");
        EXPECT_EQ(mark()->position(), ShowcasePosition::Auto);
        // The flag is up while a mark shows and comes down once the last mark of the chain is
        // closed.
        EXPECT_TRUE(ShowcaseDisplayer::isShowcaseActive);
        dismissMark();
        // Closing the left mark brings the right one next; closing that ends the chain.
        ASSERT_EQ(markKey(), std::optional<std::string>(WordController::kSwipeRightShowcaseKey));
        dismissMark();
        EXPECT_EQ(mark(), nullptr);
        EXPECT_FALSE(ShowcaseDisplayer::isShowcaseActive);
        // A second run shows none.
        open();
        driver.advance(1.5);
        EXPECT_EQ(mark(), nullptr);
        (void)screen;
    }
}

TEST_F(WordControllerDialogsTest, ACardWithExercisesChainsTheKeyboardAndGuessingMarks)
{
    setSetting("enable_words_keyboard_input", "both");
    setSetting("enable_guessing_game", "both");
    // Five words in progress, with both exercises on, so the card offers typing.
    for (const char* text : { "der Hund", "die Katze", "die Maus", "das Pferd", "der Vogel" })
        addWord(text, "перевод", 1, 1);
    struct Case {
        const char* name;
        std::vector<const char*> seenKeys;
        std::vector<std::string> marks;
    };
    // Fresh, the keyboard mark comes and then the guessing mark; with the keyboard mark already
    // seen and typing offered, neither comes.
    const Case cases[] = {
        { "fresh", {}, { WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey } },
        { "keyboard seen: no guessing mark after it", { WordController::kKeyboardInputShowcaseKey }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : { WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey })
            prefs.standard().remove(key);
        // The swipe marks are marked seen so the chain starts with the exercises.
        seen({ WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey });
        for (const char* key : c.seenKeys)
            prefs.standard().setBool(key, true);
        auto& screen = open();
        ASSERT_NE(screen.shownWordCard(), nullptr);
        ASSERT_TRUE(screen.shownWordCard()->withInputButton);
        driver.advance(0.5);
        std::vector<std::string> shown;
        // Each mark is closed in turn and its key recorded, until no mark is left.
        while (auto key = markKey()) {
            shown.push_back(*key);
            dismissMark();
        }
        EXPECT_EQ(shown, c.marks);
    }
}

TEST_F(WordControllerDialogsTest, OnlyTheGuessingGameGetsItsMarkWhenTheKeyboardOneWasSeen)
{
    // With typing off the card offers only the choice game, and its mark comes alone even though
    // the keyboard mark was seen.
    setSetting("enable_words_keyboard_input", "disabled");
    setSetting("enable_guessing_game", "both");
    for (const char* text : { "der Hund", "die Katze", "die Maus", "das Pferd", "der Vogel" })
        addWord(text, "перевод", 1, 1);
    seen({ WordController::kKeyboardInputShowcaseKey });
    auto& screen = open();
    ASSERT_NE(screen.shownWordCard(), nullptr);
    ASSERT_TRUE(screen.shownWordCard()->withSelectionButton);
    ASSERT_FALSE(screen.shownWordCard()->withInputButton);
    driver.advance(0.5);
    EXPECT_EQ(markKey(), std::optional<std::string>(WordController::kGuessingGameShowcaseKey));
}

TEST_F(WordControllerDialogsTest, NoMarkWhileTheBannerOrTheFirstWordSheetIsUp)
{
    bool bannerVisible = true;
    // Every screen opened from now gets a host bound to bannerVisible, so the test can hide the
    // banner later.
    studyAdsHostFactory() = [&bannerVisible](ViewController&) -> std::unique_ptr<StudyAdsHost> {
        return std::make_unique<BannerHost>(bannerVisible);
    };
    setSetting("enable_words_keyboard_input", "both");
    addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    auto& screen = open();
    driver.advance(1);
    // A visible banner keeps every mark away, even a second after opening.
    EXPECT_EQ(mark(), nullptr);
    bannerVisible = false;
    // With the banner gone, the first-word sheet being up still blocks the mark; once both are
    // clear, the call shows it at once.
    screen.firstLearnedWordDialogVisible = true;
    screen.showKeyboardInputShowcase();
    EXPECT_EQ(mark(), nullptr);
    screen.firstLearnedWordDialogVisible = false;
    screen.showKeyboardInputShowcase();
    EXPECT_EQ(markKey(), std::optional<std::string>(WordController::kKeyboardInputShowcaseKey));
}

TEST_F(WordControllerDialogsTest, TheCheckButtonMarkComesBeforeTheFieldIsFocused)
{
    seenAll();
    prefs.standard().remove(WordController::kInputCheckShowcaseKey);
    setSetting("enable_words_keyboard_input", "both");
    addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    auto& screen = open();
    auto* card = screen.shownWordCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->withInputButton);
    card->showKeyboardInput(); // the card asks the screen to focus its field
    ASSERT_NE(card->inputEdit, nullptr);
    // The check-button mark comes between 0.4 and 0.6 s after the field opens, in the top position
    // over the check button.
    driver.advance(0.4);
    EXPECT_EQ(mark(), nullptr);
    driver.advance(0.2);
    ASSERT_EQ(markKey(), std::optional<std::string>(WordController::kInputCheckShowcaseKey));
    EXPECT_EQ(mark()->position(), ShowcasePosition::Top);
    EXPECT_EQ(mark()->targetView(), static_cast<View*>(card->inputButtonCheck));
    // The field is not focused while the mark is up; closing the mark hands it the focus.
    EXPECT_NE(window.firstResponder(), static_cast<View*>(card->inputEdit));
    dismissMark();
    EXPECT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
    // Seen: the focus comes at once.
    int focused = 0;
    // With the key now seen, the focus callback runs before scheduleInputCheckShowcase returns.
    screen.scheduleInputCheckShowcase([&] { ++focused; });
    EXPECT_EQ(focused, 1);
}

TEST_F(WordControllerDialogsTest, KeysTypedWhileTheCheckButtonMarkIsDueOrShownReachTheField)
{
    seenAll();
    prefs.standard().remove(WordController::kInputCheckShowcaseKey);
    setSetting("enable_words_keyboard_input", "both");
    addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    auto& screen = open();
    auto* card = screen.shownWordCard();
    ASSERT_NE(card, nullptr);
    card->showKeyboardInput();
    ASSERT_NE(card->inputEdit, nullptr);
    driver.advance(1.2); // the mark is shown and faded in
    ASSERT_EQ(markKey(), std::optional<std::string>(WordController::kInputCheckShowcaseKey));
    // Typing while the mark shows sends the keys to the field, which becomes first responder, and
    // the mark is gone a second later.
    driver.type("Hu");
    EXPECT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
    driver.type("nd");
    driver.advance(1);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_FALSE(ShowcaseDisplayer::isShowcaseActive);
    EXPECT_EQ(card->inputEdit->text(), "Hund");

    // Typed before the mark came: the field has the keys and the mark stays away.
    prefs.standard().remove(WordController::kInputCheckShowcaseKey);
    // A separate field placed in the window receives the scheduled focus.
    auto* field = window.addSubview(std::make_unique<TextField>());
    field->setFrame({ 20, 300, 200, 40 });
    screen.scheduleInputCheckShowcase([field] { field->becomeFirstResponder(); });
    // The focus is held back while the mark is due.
    EXPECT_NE(window.firstResponder(), static_cast<View*>(field));
    driver.advance(0.1);
    // A key typed at 0.1 s, before the mark is due, focuses the field with that key in it, and the
    // mark never comes.
    driver.type("K");
    driver.advance(1);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_EQ(window.firstResponder(), static_cast<View*>(field));
    EXPECT_EQ(field->text(), "K");
    field->resignFirstResponder();
    field->removeFromSuperview();
}

TEST_F(WordControllerDialogsTest, AKeyThatClosesTheCheckButtonMarkChecksNothing)
{
    seenAll();
    setSetting("enable_words_keyboard_input", "both");
    addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    // Return and Escape each close the mark without checking the field: no attempt is taken, three
    // remain, and the field keeps the focus for the typing that follows.
    for (const char* key : { "Return", "Escape" }) {
        SCOPED_TRACE(key);
        prefs.standard().remove(WordController::kInputCheckShowcaseKey);
        auto& screen = open();
        auto* card = screen.shownWordCard();
        ASSERT_NE(card, nullptr);
        card->showKeyboardInput();
        driver.advance(1.2);
        ASSERT_EQ(markKey(), std::optional<std::string>(WordController::kInputCheckShowcaseKey));
        window.sendKey(key);
        driver.advance(1);
        EXPECT_EQ(mark(), nullptr);
        EXPECT_EQ(card->wordInputAttempts, 0);
        EXPECT_EQ(card->inputLabel->text(), "Attempts left: 3");
        EXPECT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
        driver.type("Hund");
        EXPECT_EQ(card->inputEdit->text(), "Hund");
    }
}

TEST_F(WordControllerDialogsTest, ACheckButtonMarkThatCannotShowFocusesTheFieldAtOnce)
{
    bool bannerVisible = true;
    studyAdsHostFactory() = [&bannerVisible](ViewController&) -> std::unique_ptr<StudyAdsHost> {
        return std::make_unique<BannerHost>(bannerVisible);
    };
    addWord("der Hund", "собака", 1, 1);
    auto& screen = open();
    int focused = 0;
    screen.scheduleInputCheckShowcase([&] { ++focused; });
    // When the mark cannot show, the focus callback runs anyway, once, within 0.6 s.
    driver.advance(0.6);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_EQ(focused, 1);
}

TEST_F(WordControllerDialogsTest, DelayedStepsOfAClosedScreenDoNothing)
{
    addWord("der Hund", "собака", 1, 1);
    auto& screen = open();
    int focused = 0;
    screen.scheduleInputCheckShowcase([&] { ++focused; });
    // The screen is replaced before the mark is due; its delayed steps then show nothing and never
    // call the focus callback.
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(2);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_EQ(focused, 0);
    EXPECT_FALSE(ShowcaseDisplayer::isShowcaseActive);
}

// ---- Speech ------------------------------------------------------------------------------------------------------

TEST_F(WordControllerDialogsTest, AutomaticSpeechAtShowOrAtReveal)
{
    seenAll();
    prefs.standard().setBool("enable_auto_tts", true);
    addWord("der Hund", "собака");
    auto& screen = open();
    // The presenter has dealt a card by the time open returns.
    ASSERT_NE(screen.presenter().wordData, nullptr);
    // The card mode is the presenter's choice, so the test takes either branch.
    const auto mode = screen.presenter().wordData->cardMode;
    driver.advance(2.5);
    // A recognition card speaks its word when shown; a reproduction card stays quiet until its
    // answer is revealed.
    if (mode == WordCardMode::Recognition) {
        EXPECT_EQ(speech.spoken, std::vector<std::string> { "der Hund" });
    } else {
        EXPECT_TRUE(speech.spoken.empty());
        screen.shownWordCard()->showTranslation(false);
        driver.advance(2.5);
        EXPECT_EQ(speech.spoken, std::vector<std::string> { "der Hund" });
    }
    // A reproduction card speaks when revealed, however it was revealed.
    auto reproduction = std::make_shared<WordCardData>(*screen.presenter().wordData->word, WordCardMode::Reproduction,
        std::vector<Category> {}, std::vector<Category> {}, std::vector<Word> {});
    speech.spoken.clear();
    // Revealed not by the user, a reproduction card still speaks while automatic speech is on.
    screen.onTranslationShown(reproduction, false);
    driver.advance(2.5);
    EXPECT_EQ(speech.spoken, std::vector<std::string> { "der Hund" });
    // Without the setting nothing is said by itself.
    prefs.standard().setBool("enable_auto_tts", false);
    speech.spoken.clear();
    screen.onTranslationShown(reproduction, true);
    driver.advance(2.5);
    EXPECT_TRUE(speech.spoken.empty());
}

// ---- Rate page ------------------------------------------------------------------------------------------------------

TEST_F(WordControllerDialogsTest, RateAnswersRecordAndMoveOn)
{
    seenAll();
    addWord("der Hund", "собака");
    auto& screen = open();
    RatingDefaults& rating = DI::ratingDefaults();
    // Not rated and never asked, so each answer below shows its own effect on these two values.
    rating.setIsRated(false);
    rating.setLastRateAlert(0);

    // Later only stores the time of the question and leaves the app unrated.
    screen.onRateLaterClicked();
    EXPECT_EQ(rating.lastRateAlert(), kNow);
    EXPECT_FALSE(rating.isRated());

    time.advanceSeconds(10);
    mail.setCanSendMail(true);
    // Don't like with mail available counts as rated and opens one draft to the support address.
    screen.onRateDontLikeClicked();
    EXPECT_EQ(rating.lastRateAlert(), kNow + 10);
    EXPECT_TRUE(rating.isRated());
    ASSERT_EQ(mail.drafts().size(), 1u);
    EXPECT_EQ(mail.drafts()[0].recipient, localized("support_email"));

    // Without mail the screen alerts with the not-supported message and an empty title.
    mail.setCanSendMail(false);
    screen.onRateDontLikeClicked();
    driver.advance(0.5);
    auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localized("email_not_supported"));
    EXPECT_EQ(alert->title(), "");
    alert->dismiss(false);
    driver.advance(0.5);

    // The desktop opens the store's review page; the learner has rated once it opened.
    platform::RecordingSystemActions actions;
    // Review requests are unavailable, so rating opens the store's review page.
    actions.setCanRequestReview(false);
    platform::setSystemActions(&actions);
    rating.setIsRated(false);
    rating.setLastRateAlert(0);
    screen.onRateClicked();
    EXPECT_GT(rating.lastRateAlert(), kNow) << "the rating question waits its turn at once";
    driver.advance(0.5);
    EXPECT_EQ(actions.openedUrls(), std::vector<std::string> { std::string(MiscHelper::kStoreReviewUrl) });
    EXPECT_TRUE(rating.isRated());
    platform::setSystemActions(nullptr);
    const auto events = eventNames();
    // Each of the three answers logged its event.
    for (const char* name : { "rate_app_later", "rate_app_dont_like", "rate_app_like" })
        EXPECT_NE(std::find(events.begin(), events.end(), name), events.end()) << name;
}

TEST_F(WordControllerDialogsTest, TheRatePageHoldsItsListenerWeakly)
{
    seenAll();
    addWord("der Hund", "собака");
    auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
    auto* raw = screen.get();
    setRootViewController(window, std::move(screen));
    window.layoutIfNeeded();
    driver.advance(0.5);
    // Rendering the rate state hosts a RateAppController, whose listener the test watches through
    // a weak pointer.
    raw->render(nullptr, std::make_shared<StateRateApp>());
    auto* page = dynamic_cast<RateAppController*>(raw->hostedPage());
    ASSERT_NE(page, nullptr);
    std::weak_ptr<RateAppListener> listener = page->listener;
    EXPECT_FALSE(listener.expired());
    // Once the screen is replaced, nothing keeps the listener alive.
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(1);
    EXPECT_TRUE(listener.expired());
}

// ---- First memorised word -------------------------------------------------------------------------------------------

TEST_F(WordControllerDialogsTest, TheFirstMemorisedSheetNamesTheScheduleAndRunsTheContinuationAfterward)
{
    seenAll();
    addWord("der Hund", "собака");
    struct Case {
        std::optional<const char*> mode;
        const char* key;
    };
    // A missing or unknown card mode setting reads as one-way, as does recognition alone; only
    // recognition or reproduction names the two-way schedule.
    const Case cases[] = {
        { std::nullopt, "first_memorized_word_dialog_message_one_way" },
        { "recognition", "first_memorized_word_dialog_message_one_way" },
        { "recognition_or_reproduction", "first_memorized_word_dialog_message_two_way" },
        { "nonsense", "first_memorized_word_dialog_message_one_way" },
    };
    auto& screen = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.value_or("none"));
        if (c.mode)
            setSetting("word_learning_card_mode", *c.mode);
        else
            prefs.standard().remove("word_learning_card_mode");
        bool continued = false;
        // The continuation must wait for the sheet's button and find the visible flag already
        // down.
        screen.showFirstMemorizedWordDialog([&] {
            EXPECT_FALSE(screen.firstLearnedWordDialogVisible);
            continued = true;
        });
        driver.advance(0.6);
        auto* alert = dynamic_cast<BottomAlertViewController*>(screen.presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(screen.firstLearnedWordDialogVisible);
        ASSERT_TRUE(alert->text.has_value());
        EXPECT_EQ(alert->text->plainText(), localized(c.key));
        EXPECT_EQ(alert->titleString, std::optional<std::string>(localized("first_memorized_word_dialog_title")));
        // The sheet has a single button.
        EXPECT_FALSE(alert->secondaryButtonTitle.has_value());
        EXPECT_FALSE(continued);
        alert->onButtonClick("primary_button");
        driver.advance(1);
        EXPECT_EQ(screen.presentedViewController(), nullptr);
        EXPECT_TRUE(continued);
    }
}

// ---- Word actions -------------------------------------------------------------------------------------------------------

TEST_F(WordControllerDialogsTest, TheActionSheetFitsTheWord)
{
    seenAll();
    auto w = addWord("der Hund", "собака");
    auto& screen = open();
    ASSERT_NE(screen.presenter().wordData, nullptr);
    auto data = screen.presenter().wordData;
    struct Case {
        const char* name;
        int64_t queue;
        bool undo;
        bool standard;
        std::vector<std::string> rows;
    };
    // A new word offers edit, postpone and remove; a learnt word with an undo and standard
    // categories adds undo first, reset and report a mistake, and has no postpone.
    const Case cases[] = {
        { "new word", 0, false, false, { "BuilderItemEdit", "BuilderItemPostpone", "BuilderItemRemove" } },
        { "learnt word, undo, standard category", 2, true, true,
            { "BuilderItemUndoLastSwipe", "BuilderItemEdit", "BuilderItemReset", "BuilderItemReportMistake", "BuilderItemRemove" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shown card data is changed in place to give each case its status.
        data->word->queueRecognition = data->word->queueReproduction = c.queue;
        data->hasStandardCategories = c.standard;
        // The categories list passed is empty here, and neither case lists a copy row.
        screen.showWordActions(data, {}, c.undo);
        driver.advance(0.6);
        ASSERT_NE(sheet(screen), nullptr);
        EXPECT_EQ(sheetRows(screen), c.rows);
        sheet(screen)->dismiss(false);
        driver.advance(0.5);
    }
    (void)w;
}

TEST_F(WordControllerDialogsTest, CopyAndRemoveReachTheDatabase)
{
    seenAll();
    auto w = addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    Category mine;
    mine.id = "mine";
    mine.nameRus = "Мои слова";
    mine.isCustom = 1;
    ASSERT_NE(mine.insert(), 0);
    auto& screen = open();
    auto data = screen.presenter().wordData;
    ASSERT_NE(data, nullptr);
    const int64_t id = *data->word->id;

    // Passing the custom category gives the sheet a copy row; clicking it links the word to that
    // category with one new row.
    screen.showWordActions(data, { mine }, false);
    driver.advance(0.6);
    clickRow(screen, "BuilderItemCopy");
    driver.advance(1.5);
    EXPECT_EQ(sheet(screen), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'mine'"), 1);

    screen.showWordActions(screen.presenter().wordData, {}, false);
    driver.advance(0.6);
    clickRow(screen, "BuilderItemRemove");
    driver.advance(1.5);
    auto* confirm = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(confirm, nullptr);
    // Remove first asks: the destructive action comes first of two, and the word stays in the
    // table until it is tapped.
    EXPECT_EQ(confirm->message(), localized("word_dialog_action_remove_confirmation"));
    ASSERT_EQ(confirm->actions().size(), 2u);
    EXPECT_EQ(confirm->actions()[0].style, AlertActionStyle::Destructive);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id = " + std::to_string(id)), 1);
    confirm->tapAction(0);
    driver.advance(2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id = " + std::to_string(id)), 0);
    (void)w;
}

TEST_F(WordControllerDialogsTest, EditingRedrawsTheCardInPlace)
{
    seenAll();
    addWord("der Hund", "собака");
    auto& screen = open();
    auto* card = screen.shownWordCard();
    ASSERT_NE(card, nullptr);
    screen.openWordEditor();
    driver.advance(1);
    EXPECT_NE(screen.presentedViewController(), nullptr);
    screen.presentedViewController()->dismiss(false);
    driver.advance(0.5);
    Word edited = *screen.presenter().wordData->word;
    edited.setWord("der Köter");
    // Saving the edit updates the presenter's word and redraws the same card view rather than
    // dealing a new one.
    screen.onWordSaved(edited);
    EXPECT_EQ(screen.shownWordCard(), card);
    EXPECT_EQ(screen.presenter().wordData->word->word(), "der Köter");
    EXPECT_EQ(card->wordData()->word->word(), "der Köter");
}

// ---- Keyboard focus ---------------------------------------------------------------------------------------------

// Opened from the keyboard, the screen comes forward under the bar's back button: once the card
// is dealt, or once its coach marks have been closed, the ring is on the card's first control.
TEST_F(WordControllerDialogsTest, FromTheKeyboardTheRingGoesToTheCardNotTheBackButton)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    struct Case {
        const char* name;
        bool marksSeen;
        int marks;
    };
    // The first visit shows the two swipe marks; with every key seen none shows.
    for (const Case& c : { Case { "the first card's marks", false, 2 }, Case { "no marks", true, 0 } }) {
        SCOPED_TRACE(c.name);
        if (c.marksSeen)
            seenAll();
        auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        auto* nav = navigation.get();
        setRootViewController(window, std::move(navigation));
        // A Learn button on the first screen pushes the learning screen with animation.
        auto* row = nav->viewControllers().front()->view().addSubview(std::make_unique<Button>("Learn"));
        row->setFrame({ 20, 200, 200, 44 });
        row->onTap([nav] { nav->pushViewController(std::make_unique<WordController>(WordCardsAppearanceMode::Smart), true); });
        window.layoutIfNeeded();
        driver.advance(0.5);
        // One Tab puts the ring on the Learn button and Return presses it.
        window.sendKey("Tab");
        ASSERT_EQ(window.keyFocus(), static_cast<View*>(row));
        window.sendKey("Return");
        driver.advance(2);
        auto* screen = dynamic_cast<WordController*>(nav->topViewController());
        ASSERT_NE(screen, nullptr);
        int closed = 0;
        // Each mark takes the ring and closes with Return; the loop stops after three so a mark
        // that will not close cannot hang the test.
        for (; markKey() && closed < 3; ++closed) {
            EXPECT_EQ(window.keyFocus(), static_cast<View*>(mark()));
            window.sendKey("Return");
            driver.advance(1.5);
        }
        EXPECT_EQ(closed, c.marks);
        WordCardView* card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        // The ring ends on the card's menu button, and Tab keeps it inside the card.
        EXPECT_EQ(window.keyFocus(), static_cast<View*>(card->menuButton));
        window.sendKey("Tab");
        ASSERT_NE(window.keyFocus(), nullptr);
        EXPECT_TRUE(window.keyFocus()->isDescendantOf(card));
    }

    // A sheet over the screen as the next card is dealt keeps the ring.
    auto* screen = dynamic_cast<WordController*>(static_cast<NavigationController*>(rootViewController(window))->topViewController());
    ASSERT_NE(screen, nullptr);
    // The learning screen from the last case is still on top; the first-memorised sheet goes over
    // it and takes the ring.
    screen->showFirstMemorizedWordDialog({});
    driver.advance(1);
    auto* sheet = screen->presentedViewController();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(window.keyFocus(), nullptr);
    ASSERT_TRUE(window.keyFocus()->isDescendantOf(&sheet->view()));
    // Dealing a card under the sheet leaves the ring in the sheet.
    screen->onCardShown(*screen->kolodaView(), 0);
    driver.advance(1);
    ASSERT_NE(window.keyFocus(), nullptr);
    EXPECT_TRUE(window.keyFocus()->isDescendantOf(&sheet->view()));
}

// A third wrong typed answer reveals the word: the keys go on from the answers under it
// ("Remembered"), however the field or its hint was opened, never from the bar's back button. An
// answer checked with the mouse leaves no ring.
TEST_F(WordControllerDialogsTest, AfterAThirdWrongTypedAnswerTheKeysGoOnFromTheAnswers)
{
    seenAll();
    setSetting("enable_words_keyboard_input", "both");
    for (const char* text : { "der Hund", "die Katze", "das Haus", "der Baum", "die Maus", "das Pferd", "das Kind" })
        addWord(text, "перевод", 1, 1);
    struct Case {
        const char* name;
        bool tileByMouse;
        bool fieldByMouse;
        bool hintByMouse;
        bool checkByMouse;
        bool hintByKeys = false;
    };
    // The cases vary whether the tile, the field and the hint button were clicked or pressed with
    // keys, and whether the answers were checked with the mouse.
    const Case cases[] = {
        { "keyboard alone", false, false, false, false },
        { "tile clicked", true, false, false, false },
        { "field clicked", false, true, false, false },
        { "hint clicked", false, false, true, false },
        { "tile and hint clicked", true, false, true, false },
        { "checked with the mouse", true, false, false, true },
        { "hint pressed with Return", false, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [nav, screen] = pushLearning();
        ASSERT_NE(screen, nullptr);
        WordCardView* card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->showKeyboardInputButton, nullptr);
        if (c.tileByMouse) {
            ASSERT_TRUE(driver.tap(*card->showKeyboardInputButton));
        } else {
            // Up to 40 Tabs bring the ring to the keyboard tile, and a typed space presses it.
            for (int i = 0; i < 40 && window.keyFocus() != card->showKeyboardInputButton; ++i)
                window.sendKey("Tab");
            ASSERT_EQ(window.keyFocus(), static_cast<View*>(card->showKeyboardInputButton));
            window.sendText(" ");
        }
        driver.advance(1);
        ASSERT_NE(card->inputEdit, nullptr);
        // Either way the field has the keyboard once it opens.
        ASSERT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
        if (c.fieldByMouse) {
            ASSERT_TRUE(driver.tap(*card->inputEdit));
        }
        if (c.hintByMouse) {
            ASSERT_TRUE(driver.tap(*card->inputButtonHint));
            driver.advance(1);
            // The hint puts text in the field.
            ASSERT_FALSE(card->inputEdit->text().empty());
        }
        if (c.hintByKeys) {
            for (int i = 0; i < 5 && window.keyFocus() != card->inputButtonHint; ++i)
                window.sendKey("Tab");
            ASSERT_EQ(window.keyFocus(), static_cast<View*>(card->inputButtonHint));
            window.sendKey("Return");
            driver.advance(1);
            ASSERT_FALSE(card->inputEdit->text().empty());
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            // A wrong answer in place of what the field holds.
            ASSERT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
            // Backspace empties whatever a hint put in the field before each wrong answer.
            while (!card->inputEdit->text().empty())
                window.sendKey("Backspace");
            driver.type("falsch");
            if (c.checkByMouse) {
                ASSERT_TRUE(driver.tap(*card->inputButtonCheck));
            } else {
                window.sendKey("Return");
            }
            driver.advance(1);
        }
        // After the third wrong answer and its result, the answer is shown and the left hint reads
        // Remembered.
        driver.advance(1);
        ASSERT_TRUE(card->translationVisible);
        EXPECT_EQ(card->swipeLeftHint()->titleView().text(), "Remembered");
        // A mouse check leaves no ring; one Tab then puts it on the left hint.
        if (c.checkByMouse) {
            EXPECT_EQ(window.keyFocus(), nullptr);
            window.sendKey("Tab");
        }
        EXPECT_EQ(window.keyFocus(), card->swipeLeftHint());
        // Return answers on this screen, which stays.
        const int64_t answersBefore = count("SELECT COUNT(*) FROM log");
        window.sendKey("Return");
        driver.advance(1.5);
        EXPECT_EQ(nav->topViewController(), static_cast<ViewController*>(screen));
        EXPECT_GT(count("SELECT COUNT(*) FROM log"), answersBefore);
    }
}

// "Show a hint" pressed from the keys gives the answer field the keyboard again, as a click leaves
// it there: the letters typed next go on after the hint, none is lost on the button.
TEST_F(WordControllerDialogsTest, AHintPressedByAKeyGivesTheFieldTheKeyboardBack)
{
    seenAll();
    setSetting("enable_words_keyboard_input", "both");
    for (const char* text : { "der Hund", "die Katze", "das Haus" })
        addWord(text, "перевод", 1, 1);
    // Return and a typed space each press the hint button.
    for (const char* key : { "Return", "Space" }) {
        SCOPED_TRACE(key);
        WordController* screen = pushLearning().second;
        ASSERT_NE(screen, nullptr);
        WordCardView* card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->showKeyboardInputButton, nullptr);
        for (int i = 0; i < 40 && window.keyFocus() != card->showKeyboardInputButton; ++i)
            window.sendKey("Tab");
        ASSERT_EQ(window.keyFocus(), static_cast<View*>(card->showKeyboardInputButton));
        window.sendKey("Return");
        driver.advance(1);
        ASSERT_NE(card->inputEdit, nullptr);
        ASSERT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
        // Two Tabs from the field reach the hint button.
        window.sendKey("Tab");
        window.sendKey("Tab");
        ASSERT_EQ(window.keyFocus(), static_cast<View*>(card->inputButtonHint));
        if (std::string(key) == "Space")
            window.sendText(" ");
        else
            window.sendKey(key);
        driver.advance(1);
        const std::string hinted = card->inputEdit->text();
        ASSERT_FALSE(hinted.empty()) << "the hint shows";
        EXPECT_EQ(window.firstResponder(), static_cast<View*>(card->inputEdit));
        // After the hint the field is first responder with no ring left on a button, and typed
        // letters follow the hinted text.
        EXPECT_EQ(window.keyFocus(), nullptr);
        window.sendText("zz");
        EXPECT_EQ(card->inputEdit->text(), hinted + "zz");
    }
}
