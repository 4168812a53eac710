/*
 * Tests flashcard browsing: the per-mode preference stores, the presenter's start position and
 * playback rules, the pager screen in manual and hands-free modes, and the setup screen. Store
 * tests write raw preference strings and read them back through the defaults classes.
 * BrowseScreenTest installs recording speech, MP3 and audio-session services and an idle-timer
 * hook before any screen exists. open() places a configured BrowseFlashcardsController under a
 * navigation controller and advances the driver so loading finishes; the destructor replaces the
 * root before unhooking the services. Playback timing is checked by advancing the driver or the
 * clock just past the configured delays.
 */
#include "StudyFixture.h"
#include "Contrast.h"

#include "core/ColorScheme.h"
#include "persistence/Category.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "categories/CategoryAdapterDelegate.h"
#include "ui/ToggleRows.h"
#include "platform/kit/AlertController.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/DiffDataSource.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/media/RecordingMedia.h"
#include "study/BrowseFlashcardsController.h"
#include "study/BrowseFlashcardsFinishCell.h"
#include "study/BrowseFlashcardsHeaderView.h"
#include "study/BrowseFlashcardsPresenter.h"
#include "study/BrowseFlashcardsSetupController.h"
#include "study/BrowseFlashcardsSetupDefaults.h"
#include "study/BrowseFlashcardsSetupPresenter.h"
#include "study/BrowseFlashcardsStateDefaults.h"
#include "study/WordStatusSelectionController.h"
#include "study/WordCardView.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "words/AudioPlayer.h"
#include "persistence/Audio.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/DeviceFlags.h"
#include "ui/ActionFab.h"
#include "ui/ActionFabRows.h"
#include "ui/ProgressViews.h"
#include "ui/ProgressHud.h"
#include "tests/support/fixtures/TestData.h"

#include <cstdlib>
#include <filesystem>

using namespace platform::kit;

namespace {

constexpr auto Manual = BrowseFlashcardsMode::Manual;
constexpr auto HandsFree = BrowseFlashcardsMode::HandsFree;

// A card that holds only a word id, for presenter functions that read ids and positions.
std::shared_ptr<WordCardData> cardWithId(int64_t id)
{
    Word word;
    word.id = id;
    return std::make_shared<WordCardData>(word, WordCardMode::Recognition, std::vector<Category> {}, std::vector<Category> {}, std::vector<Word> {});
}

// ---- Stores ----

TEST_F(StudyTest, LoadedWordIdsReadEachPartAsANumberOrZero)
{
    struct Case {
        const char* stored;
        std::vector<int64_t> expected;
    };
    // The string is split on commas and each part is read as a whole: empty, non-numeric,
    // space-padded or out-of-range parts become 0, and a leading + or − is accepted. "" gives no
    // ids, while "," gives two zeros.
    const Case cases[] = {
        { "", {} },
        { "12,5,40", { 12, 5, 40 } },
        { "12,,abc,7", { 12, 0, 0, 7 } },
        { "+3,-4", { 3, -4 } },
        { "99999999999999999999,1", { 0, 1 } },
        { "1 ,2", { 0, 2 } },
        { ",", { 0, 0 } },
    };
    BrowseFlashcardsStateDefaults state;
    for (const auto& c : cases) {
        prefs.standard().setString("browse_flashcards_state_loaded_word_ids_manual", c.stored);
        EXPECT_EQ(state.loadedWordIds(Manual), c.expected) << c.stored;
    }
}

TEST_F(StudyTest, BrowsePositionsOfTheTwoModesNeverMeetAndClearRemovesAllThreeKeys)
{
    BrowseFlashcardsStateDefaults state;
    EXPECT_FALSE(state.currentWordId(Manual));
    EXPECT_FALSE(state.currentWordPos(Manual));
    EXPECT_TRUE(state.loadedWordIds(Manual).empty());

    // Writes for Manual never show under HandsFree. The stored form is the ids joined by commas.
    state.setLoadedWordIds({ 12, 5, 40 }, Manual);
    state.setCurrentWordId(5, Manual);
    state.setCurrentWordPos(1, Manual);
    state.setLoadedWordIds({ 7 }, HandsFree);
    EXPECT_EQ(prefs.standard().getString("browse_flashcards_state_loaded_word_ids_manual"), "12,5,40");
    EXPECT_EQ(state.loadedWordIds(HandsFree), std::vector<int64_t> { 7 });
    EXPECT_FALSE(state.currentWordId(HandsFree));

    // clear removes the id, the position and the list for one mode only, and a second clear finds
    // nothing to remove.
    state.clear(Manual);
    EXPECT_FALSE(state.currentWordId(Manual));
    EXPECT_FALSE(state.currentWordPos(Manual));
    EXPECT_TRUE(state.loadedWordIds(Manual).empty());
    EXPECT_EQ(state.loadedWordIds(HandsFree), std::vector<int64_t> { 7 });
    state.clear(Manual); // nothing left: no change, no failure

    // A non-numeric stored id reads as absent.
    prefs.standard().setString("browse_flashcards_state_current_word_id_manual", "abc");
    EXPECT_FALSE(state.currentWordId(Manual));
}

TEST_F(StudyTest, SetupStatusesSkipJunkAndNumbersOutsideTheFiveStatuses)
{
    struct Case {
        const char* stored;
        std::vector<WordStatus> expected;
    };
    // Numbers 0 to 4 map to the statuses in turn (0 NEW, 1 NEW_IN_PROGRESS, 2 LEARNED, 3
    // ALREADY_KNOWN, 4 COMPLETELY_LEARNED), in stored order. Junk, 7, −1 and an overflowing number
    // are skipped, and if nothing is left the result is LEARNED alone.
    const Case cases[] = {
        { "", { WordStatus::LEARNED } },
        { "0,1", { WordStatus::NEW, WordStatus::NEW_IN_PROGRESS } },
        { "4,,x,3", { WordStatus::COMPLETELY_LEARNED, WordStatus::ALREADY_KNOWN } },
        { "7,-1,99999999999999999999", { WordStatus::LEARNED } },
    };
    BrowseFlashcardsSetupDefaults setup;
    for (const auto& c : cases) {
        prefs.standard().setString("browse_flashcards_setup_selected_word_statuses_hands_free", c.stored);
        EXPECT_EQ(setup.selectedWordStatuses(HandsFree), c.expected) << c.stored;
    }
    setup.setSelectedWordStatuses({ WordStatus::NEW, WordStatus::LEARNED }, Manual);
    // Statuses are saved as their numbers: NEW is 0 and LEARNED is 2.
    EXPECT_EQ(prefs.standard().getString("browse_flashcards_setup_selected_word_statuses_manual"), "0,2");
    setup.setSelectedCategories({ "a", "b" }, Manual);
    // Empty category parts are dropped, and the two modes keep separate lists.
    prefs.standard().setString("browse_flashcards_setup_selected_categories_hands_free", ",c,,d");
    EXPECT_EQ(setup.selectedCategories(Manual), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(setup.selectedCategories(HandsFree), (std::vector<std::string> { "c", "d" }));
    setup.setWordCardMode(WordCardMode::Reproduction, Manual);
    EXPECT_EQ(setup.wordCardMode(Manual), WordCardMode::Reproduction);
    // With nothing stored for HandsFree, the card mode reads as Recognition.
    EXPECT_EQ(setup.wordCardMode(HandsFree), WordCardMode::Recognition);
    // With nothing stored, the delay reads as 2000 ms.
    EXPECT_EQ(setup.translationDelayMillis(), 2000);
}

TEST(BrowseStartPosition, StoredWordThenStoredPositionClampedToTheWordPages)
{
    const std::vector<std::shared_ptr<WordCardData>> cards { cardWithId(10), cardWithId(20), cardWithId(30) };
    struct Case {
        std::optional<int64_t> id;
        std::optional<int64_t> pos;
        int expected;
    };
    // A stored id found among the cards wins (20 → 1, 30 → 2). Otherwise the stored position is
    // clamped into 0 to cards − 1 (7 → 2, −3 → 0), and with nothing stored the start is 0.
    const Case cases[] = {
        { std::nullopt, std::nullopt, 0 },
        { 20, 0, 1 },
        { 99, 2, 2 },
        { 99, 7, 2 },   // words dropped out since: the last word
        { std::nullopt, -3, 0 },
        { 30, std::nullopt, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowseFlashcardsPresenter::startPosition(cards, c.id, c.pos), c.expected);
}

// ---- Browse screen ----

class BrowseScreenTest : public StudyTest {
protected:
    BrowseScreenTest()
    {
        // Installed before the AudioPlayer and any screen are made, so the speech and playback in
        // these tests reach the recorders.
        platform::media::setSpeechSynthesizer(&speech);
        platform::media::setMp3PlayerFactory(&players);
        platform::media::setAudioSession(&session);
        player = std::make_unique<AudioPlayer>(SettingsDI::settingsDefaults(), RepositoryDI::dataRepository());
        // Only changes are kept: a repeated value is skipped, so idleTimer lists each switch of
        // the flag.
        BrowseFlashcardsController::idleTimerDisabledHandler() = [this](bool disabled) {
            if (idleTimer.empty() || idleTimer.back() != disabled)
                idleTimer.push_back(disabled);
        };
        window.makeKey();
    }
    ~BrowseScreenTest() override
    {
        // The screen is removed and the driver advanced first, while the services still exist;
        // only then are the hook and the services cleared.
        setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(1);
        BrowseFlashcardsController::idleTimerDisabledHandler() = {};
        player.reset();
        platform::media::setAudioSession(nullptr);
        platform::media::setMp3PlayerFactory(nullptr);
        platform::media::setSpeechSynthesizer(nullptr);
    }

    BrowseFlashcardsController& open(BrowseFlashcardsMode mode, WordCardMode cardMode = WordCardMode::Recognition)
    {
        // Settings the tests rely on: NEW words in top100, translation hidden, automatic speech
        // only in hands-free mode, and 2 s delays for both the reveal and the swipe.
        auto screen = std::make_unique<BrowseFlashcardsController>();
        screen->mode = mode;
        screen->wordStatuses = { WordStatus::NEW };
        screen->categoriesIds = { "top100" };
        screen->wordCardMode = cardMode;
        screen->showTranslationAtOnce = false;
        screen->autoTtsEnabled = mode == HandsFree;
        screen->handsFreeTranslationDelayMillis = 2000;
        screen->handsFreeSwipeDelayMillis = 2000;
        screen->audioPlayer = player.get();
        // The navigation controller owns the screen, so raw stays valid until the root is
        // replaced.
        auto* raw = screen.get();
        setRootViewController(window, std::make_unique<NavigationController>(std::move(screen)));
        window.layoutIfNeeded();
        // One second lets loading deliver and the first page settle.
        driver.advance(1);
        return *raw;
    }
    std::string title(BrowseFlashcardsController& screen) { return screen.headerView().titleView->text(); }
    void shot(const std::string& name)
    {
        // Writes a PNG only when LEXAFY_SCREENSHOT_DIR is set; otherwise the call does nothing.
        if (const char* dir = std::getenv("LEXAFY_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(dir);
            driver.renderPng(std::string(dir) + "/" + name + ".png");
        }
    }

    platform::media::RecordingSpeechSynthesizer speech;
    platform::media::RecordingMp3PlayerFactory players;
    platform::media::RecordingAudioSession session;
    std::unique_ptr<AudioPlayer> player;
    std::vector<bool> idleTimer; // distinct switch values, in order
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    // Reads the same stored session that the screen writes.
    BrowseFlashcardsStateDefaults state;
};

TEST_F(BrowseScreenTest, ManualPagingShowsHeaderButtonsAndTheFinishPageClearsTheSession)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    addWord("das Haus", "дом");
    auto& screen = open(Manual);
    ASSERT_EQ(screen.words.size(), 3u);
    // Three word pages plus the finish page.
    EXPECT_EQ(screen.collectionView().numberOfItems(0), 4);
    EXPECT_EQ(title(screen), "1 of 3");
    // On the first page only Next shows; the centre play button stays hidden in manual mode.
    EXPECT_FALSE(screen.isViewShown(&screen.bottomLeftButton()));
    EXPECT_TRUE(screen.isViewShown(&screen.bottomRightButton()));
    EXPECT_FALSE(screen.isViewShown(&screen.bottomCenterButton()));
    // Opening stores the loaded ids and the first word.
    EXPECT_EQ(state.loadedWordIds(Manual).size(), 3u);
    EXPECT_EQ(state.currentWordId(Manual), screen.words[0]->word->id);
    shot("browse_first_page");

    ASSERT_TRUE(driver.tap(screen.bottomRightButton()));
    driver.advance(1);
    EXPECT_EQ(screen.currentPos, 1);
    EXPECT_EQ(title(screen), "2 of 3");
    EXPECT_EQ(state.currentWordPos(Manual), 1);
    EXPECT_TRUE(screen.isViewShown(&screen.bottomLeftButton()));

    ASSERT_NE(screen.currentCard(), nullptr);
    screen.currentCard()->showTranslation(true);
    // A reveal from the card sets that page's flag in translationShown.
    EXPECT_TRUE(screen.translationShown[1]);
    shot("browse_revealed_card");

    ASSERT_TRUE(driver.tap(screen.bottomRightButton()));
    driver.advance(1);
    ASSERT_TRUE(driver.tap(screen.bottomRightButton()));
    driver.advance(1);
    EXPECT_EQ(screen.currentPos, 3);
    // The finish page shows "Done" and a full 4 of 4 progress, hides Next, and clears the stored
    // session.
    EXPECT_EQ(title(screen), "Done");
    EXPECT_EQ(screen.headerView().progressView->value, 4);
    EXPECT_EQ(screen.headerView().progressView->maxValue, 4);
    EXPECT_FALSE(screen.isViewShown(&screen.bottomRightButton()));
    EXPECT_FALSE(state.currentWordId(Manual));
    EXPECT_TRUE(state.loadedWordIds(Manual).empty());
    shot("browse_finish_page");
}

// A hands-free run to the end, "start over", left on the first card: coming back resumes there,
// over the same cards in the same order.
TEST_F(BrowseScreenTest, StartingOverAfterTheFinishPageIsResumedAtTheSameCardInTheSameOrder)
{
    for (int i = 0; i < 10; ++i)
        addWord("das Wort " + std::to_string(i), "слово " + std::to_string(i));
    auto idsOf = [](const std::vector<std::shared_ptr<WordCardData>>& cards) {
        std::vector<int64_t> ids;
        for (const auto& card : cards)
            ids.push_back(*card->word->id);
        return ids;
    };
    auto& screen = open(HandsFree);
    ASSERT_EQ(screen.words.size(), 10u);
    const auto order = idsOf(screen.words);
    // Jumps without animation to index 10, the finish page after ten words.
    screen.scrollToPosition(10, false);
    driver.advance(1);
    ASSERT_EQ(title(screen), "Done");
    EXPECT_TRUE(state.loadedWordIds(HandsFree).empty());
    // The finish cell is item 10 of section 0.
    auto* finish = dynamic_cast<BrowseFlashcardsFinishCell*>(screen.collectionView().cellForItem({ 0, 10 }));
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(driver.tap(*finish->restartButton));
    driver.advance(1);
    EXPECT_EQ(screen.currentPos, 0);
    // Restart stores the same ids, in the same order, again.
    EXPECT_EQ(state.loadedWordIds(HandsFree), order);

    // The new screen's order comes from the stored session, so it matches the first run.
    auto& again = open(HandsFree);
    EXPECT_EQ(idsOf(again.words), order);
    EXPECT_EQ(again.currentPos, 0);
    EXPECT_EQ(title(again), "1 of 10");
}

TEST_F(BrowseScreenTest, DraggingLessThanAThirdKeepsThePageAndMoreThanTwoThirdsTurnsIt)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(Manual);
    const double w = screen.collectionView().bounds().width();
    // 0.3 of the width keeps page 0, 0.5 lies between the two thresholds and keeps it too, and 0.7
    // turns to page 1.
    screen.collectionView().setContentOffset({ w * 0.3, 0 }, false);
    EXPECT_EQ(screen.currentPos, 0);
    screen.collectionView().setContentOffset({ w * 0.5, 0 }, false);
    EXPECT_EQ(screen.currentPos, 0);
    screen.collectionView().setContentOffset({ w * 0.7, 0 }, false);
    EXPECT_EQ(screen.currentPos, 1);
}

TEST_F(BrowseScreenTest, AResumedSessionOpensTheStoredWordAndIgnoresTheFilters)
{
    auto a = addWord("der Hund", "собака");
    auto b = addWord("die Katze", "кошка", 2, 2); // learnt: outside the NEW filter
    auto c = addWord("das Haus", "дом");
    // The stored list holds c, b, a and 424242, an id with no word behind it.
    state.setLoadedWordIds({ *c.id, *b.id, *a.id, 424242 }, Manual);
    state.setCurrentWordId(*b.id, Manual);
    // Position 9 is not used because the stored word b is found at index 1.
    state.setCurrentWordPos(9, Manual);
    auto& screen = open(Manual);
    ASSERT_EQ(screen.words.size(), 3u);
    EXPECT_EQ(screen.words[0]->word->id, c.id);
    EXPECT_EQ(screen.currentPos, 1);
    EXPECT_EQ(title(screen), "2 of 3");
    // The stored list is rewritten without the missing id.
    EXPECT_EQ(state.loadedWordIds(Manual), (std::vector<int64_t> { *c.id, *b.id, *a.id }));
    for (const auto& card : screen.words) { // the chosen category is still named on every card
        ASSERT_EQ(card->categoriesToShowOnCard.size(), 1u);
        EXPECT_EQ(card->categoriesToShowOnCard[0].id, "top100");
    }

    // A stored position past the end, with the stored word gone, opens the last word.
    state.setCurrentWordId(999, Manual);
    state.setCurrentWordPos(50, Manual);
    auto& again = open(Manual);
    // Clamped to index 2, the last of 3 words.
    EXPECT_EQ(again.currentPos, 2);
    EXPECT_EQ(title(again), "3 of 3");
}

// An edit that takes the word out of the chosen categories still redraws its page.
TEST_F(BrowseScreenTest, ASavedEditRedrawsTheCardEvenOutsideTheChosenCategories)
{
    auto hund = addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(Manual);
    ASSERT_EQ(screen.words.size(), 2u);
    // Pages may come in either order, so the test finds hund's page first.
    const size_t index = screen.words[0]->word->id == hund.id ? 0 : 1;
    Category animals;
    animals.id = "animals";
    animals.nameRus = "Животные";
    // In the database, the word moves to a new category and gets new Russian text before the
    // screen is told.
    ASSERT_NE(animals.insert(), 0);
    SQLiteBase::shared().execute("UPDATE word_category SET category_id = 'animals' WHERE word_id = ?", SQLParams { *hund.id });
    SQLiteBase::shared().execute("UPDATE word SET rus = ? WHERE id = ?", SQLParams { std::string("пёс"), *hund.id });
    Word edited = hund;
    edited.setTranslation("пёс", NativeLanguage::Russian);
    screen.onWordSaved(edited);
    driver.advance(1);
    ASSERT_EQ(screen.words.size(), 2u);
    EXPECT_EQ(screen.words[index]->word->translation(NativeLanguage::Russian), "пёс");
    // No longer in top100, the card names no category, yet the page stays.
    EXPECT_TRUE(screen.words[index]->categoriesToShowOnCard.empty());
}

TEST_F(BrowseScreenTest, NoMatchingWordsShowsTheAlertAndClearsTheSession)
{
    // A stored position with no words behind it is cleared.
    state.setCurrentWordPos(2, Manual);
    auto& screen = open(Manual);
    EXPECT_TRUE(screen.words.empty());
    auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "No words found");
    EXPECT_FALSE(state.currentWordPos(Manual));
}

// Words are there but the stored native language cannot be read: the learner is told so, and the
// stored session is kept for when it can be read again.
TEST_F(BrowseScreenTest, AnUnreadableNativeLanguageKeepsTheStoredSession)
{
    auto hund = addWord("der Hund", "собака");
    state.setLoadedWordIds({ *hund.id }, Manual);
    state.setCurrentWordId(*hund.id, Manual);
    state.setCurrentWordPos(0, Manual);
    setSetting("native_language", "???");
    auto& screen = open(Manual);
    EXPECT_TRUE(screen.words.empty());
    auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Your native language could not be read. Choose it again in the settings.");
    // Unlike the no-words case, all three stored keys survive.
    EXPECT_EQ(state.currentWordId(Manual), hund.id);
    EXPECT_EQ(state.currentWordPos(Manual), 0);
    EXPECT_EQ(state.loadedWordIds(Manual), std::vector<int64_t> { *hund.id });
}

TEST_F(BrowseScreenTest, RemovingAMiddleWordKeepsTheOtherRevealedFlagsAndTheLastShowsTheAlert)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    addWord("das Haus", "дом");
    auto& screen = open(Manual);
    // The third page is flagged as revealed to check that flags move with their cards.
    screen.translationShown[2] = true;
    const auto middle = screen.words[1];
    // Removing the middle of three words deletes it from storage and drops its flag, so [false,
    // false, true] becomes [false, true].
    screen.presenter().removeCardWord(middle, 3, Manual);
    driver.advance(1);
    ASSERT_EQ(screen.words.size(), 2u);
    EXPECT_EQ(screen.translationShown, (std::vector<bool> { false, true }));
    EXPECT_FALSE(word(*middle->word->id));

    // Removing the last two leaves no cards, which brings up the alert and clears the stored list.
    screen.presenter().removeCardWord(screen.words[0], 2, Manual);
    driver.advance(1);
    screen.presenter().removeCardWord(screen.words[0], 1, Manual);
    driver.advance(1);
    EXPECT_TRUE(screen.words.empty());
    EXPECT_NE(dynamic_cast<AlertController*>(screen.presentedViewController()), nullptr);
    EXPECT_TRUE(state.loadedWordIds(Manual).empty());
}

TEST_F(BrowseScreenTest, CopyTargetsAreOwnCategoriesTheWordIsNotIn)
{
    addWord("der Hund", "собака");
    testdata::addCategory({ .id = "mine", .nameRus = "Мои", .isCustom = true });
    // A stub view that keeps the delivered cards and copy targets and ignores every other call.
    struct CapturingView : BrowseFlashcardsView {
        void showCards(const std::vector<std::shared_ptr<WordCardData>>& c, int) override { cards = c; }
        void showNoCards() override { }
        void showLoadError(const std::string&) override { }
        void showErrorAlert(const std::string&) override { }
        void showCardActions(const std::shared_ptr<WordCardData>&, const std::vector<Category>& c) override { targets = c; }
        void removeCard(const Word&) override { }
        void updateCard(const std::shared_ptr<WordCardData>&) override { }
        void showNextCard() override { }
        void revealCard() override { }
        StatusDialogController* statusDialog() override { return nullptr; }
        std::vector<std::shared_ptr<WordCardData>> cards;
        std::vector<Category> targets;
    } view;
    // The presenter is used without a screen; runUntilIdle lets its loads deliver.
    BrowseFlashcardsPresenter presenter(RepositoryDI::dataRepository());
    presenter.attach(view);
    presenter.loadCards(Manual, { WordStatus::NEW }, { "top100" }, WordCardMode::Recognition, false);
    runUntilIdle();
    ASSERT_EQ(view.cards.size(), 1u);
    presenter.loadCardActions(view.cards[0]);
    runUntilIdle();
    // top100 already holds the word, so the custom "mine" is the only target.
    ASSERT_EQ(view.targets.size(), 1u);
    EXPECT_EQ(view.targets[0].id, "mine");
    // Detached before the stub view goes out of scope.
    presenter.detach();
}

TEST_F(BrowseScreenTest, TheCardMenuIsTheSharedWordSheetAndRemovingAsksFirst)
{
    addWord("der Hund", "собака");
    auto& screen = open(Manual);
    ASSERT_EQ(screen.words.size(), 1u);
    Category own;
    own.id = "mine";
    own.nameRus = "Мои";
    // The copy target is handed over directly, without loading.
    screen.showCardActions(screen.words[0], { own });
    driver.advance(1);
    auto* sheet = dynamic_cast<ActionSheetDialogController*>(screen.presentedViewController());
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> rows;
    ListItemPtr remove;
    for (const auto& section : sheet->adapter()->dataSource()->sections())
        for (const auto& item : section.items) {
            rows.push_back(item->id);
            if (item->id == "BuilderItemRemove")
                remove = item;
        }
    // Report mistake depends on the card's standard-category flag, so the expected rows follow
    // that flag.
    const bool reportable = screen.words[0]->hasStandardCategories;
    std::vector<std::string> expected { "BuilderItemEdit", "BuilderItemCopy" };
    if (reportable)
        expected.push_back("BuilderItemReportMistake");
    expected.push_back("BuilderItemRemove");
    EXPECT_EQ(rows, expected) << "a new word offers no reset";

    ASSERT_TRUE(remove);
    // Choosing remove first brings up a confirmation alert.
    sheet->onItemClick(remove);
    driver.advance(1);
    auto* confirm = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->message(), localized("word_dialog_action_remove_confirmation"));
}

TEST_F(BrowseScreenTest, AFailedWordActionEndsItsProgressAndShowsTheAlert)
{
    addWord("der Hund", "собака");
    testdata::addCategory({ .id = "mine", .nameRus = "Мои", .isCustom = true });
    auto& screen = open(Manual);
    ASSERT_EQ(screen.words.size(), 1u);
    // From here on, writes to these tables fail.
    testdata::refuseWrites({ "word", "word_category" });
    struct Case {
        const char* name;
        std::function<void(BrowseFlashcardsController&)> act;
    };
    // copy and reset start the progress first, as the screen does; remove is called on its own.
    const Case cases[] = {
        { "copy", [](BrowseFlashcardsController& s) {
             s.statusDialogController().showProgress();
             s.presenter().copyToCategory(s.words[0], "mine");
         } },
        { "reset", [](BrowseFlashcardsController& s) {
             s.statusDialogController().showProgress();
             s.presenter().resetCardWord(s.words[0]);
         } },
        { "remove", [](BrowseFlashcardsController& s) { s.presenter().removeCardWord(s.words[0], 1, Manual); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(screen);
        driver.advance(1);
        auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
        ASSERT_NE(alert, nullptr);
        // Every failure shows the retry alert, hides the progress, re-enables the window and
        // leaves the cards and the stored session as they were.
        EXPECT_EQ(alert->message(), localized("error_try_again"));
        EXPECT_FALSE(ProgressHud::shared().isVisible());
        EXPECT_TRUE(window.isUserInteractionEnabled());
        EXPECT_EQ(screen.words.size(), 1u);
        EXPECT_FALSE(state.loadedWordIds(Manual).empty()) << "the session stays";
        // Dismissed so that the next case's alert is the one presented.
        screen.dismiss(false);
        driver.advance(1);
    }
}

// The screen goes while its cards are on their way: nothing of the presenter runs after (the stored
// session stays as it was, no alert), and nothing is left behind (ASan).
TEST_F(BrowseScreenTest, ClosingTheScreenWhileItsCardsLoadRunsNothingOfItsPresenter)
{
    // A resumed session whose word has gone: its delivery would clear the session and show the alert.
    state.setLoadedWordIds({ 4242 }, Manual);
    // The id 4242 has no word, so a delivery would find nothing to resume.
    state.setCurrentWordId(4242, Manual);
    state.setCurrentWordPos(0, Manual);
    struct Case {
        const char* name;
        bool closeFirst;
    };
    for (const Case c : { Case { "closed", true }, Case { "left open", false } }) {
        SCOPED_TRACE(c.name);
        // Stored again in each round so both cases start from the same session.
        state.setCurrentWordId(4242, Manual);
        auto screen = std::make_unique<BrowseFlashcardsController>();
        screen->mode = Manual;
        screen->wordStatuses = { WordStatus::NEW };
        screen->categoriesIds = { "top100" };
        auto* raw = screen.get();
        // The driver is not advanced, so the load is still pending when the "closed" case replaces
        // the screen.
        setRootViewController(window, std::make_unique<NavigationController>(std::move(screen)));
        window.layoutIfNeeded();
        ASSERT_TRUE(raw->presenter().isAttached());
        if (c.closeFirst)
            setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(1);
        // Closed: nothing runs, so the id remains. Left open: the delivery clears the session and
        // shows the alert.
        EXPECT_EQ(state.currentWordId(Manual).has_value(), c.closeFirst);
        if (!c.closeFirst) {
            EXPECT_NE(dynamic_cast<AlertController*>(raw->presentedViewController()), nullptr);
        }
        setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(1);
    }
}

// The session's play rules: what a settled page stores and says, what a revealed answer says, and
// which step follows finished speech.
TEST_F(StudyTest, BrowsePlaybackStoresSettledPagesAndPicksTheSideToSpeak)
{
    // Reads what pageSettled writes.
    BrowseFlashcardsStateDefaults stored;
    const std::vector<std::shared_ptr<WordCardData>> cards { cardWithId(7), cardWithId(8) };
    struct Case {
        const char* name;
        BrowseFlashcardsMode mode;
        WordCardMode cardMode;
        bool autoTts;
        bool paused;
        bool translationShown;
        std::optional<bool> settled;  // the side a settled word page says
        std::optional<bool> revealed; // the side a revealed answer says
    };
    const auto Rec = WordCardMode::Recognition, Rep = WordCardMode::Reproduction;
    // true is the German side and false the translation. Hands-free says the question side on
    // settling and the answer side on reveal, and nothing while paused. Manual needs autoTts and
    // only says German that is in sight: on settling in Recognition, on reveal in Reproduction,
    // and on settling too once the translation already shows.
    const Case cases[] = {
        { "hands-free, German first", HandsFree, Rec, false, false, false, true, false },
        { "hands-free, translation first", HandsFree, Rep, false, false, false, false, true },
        { "hands-free, paused", HandsFree, Rec, true, true, false, std::nullopt, std::nullopt },
        { "manual, no speech", Manual, Rec, false, false, false, std::nullopt, std::nullopt },
        { "manual, German in sight", Manual, Rec, true, false, false, true, std::nullopt },
        { "manual, German hidden", Manual, Rep, true, false, false, std::nullopt, true },
        { "manual, German revealed", Manual, Rep, true, false, true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowseFlashcardsPresenter presenter(RepositoryDI::dataRepository());
        presenter.setPlayback({ .mode = c.mode, .cardMode = c.cardMode, .autoTts = c.autoTts });
        // Settling on index 1 stores card 8 at position 1, even in cases where nothing is said.
        EXPECT_EQ(presenter.pageSettled(cards, 1, c.paused, c.translationShown), c.settled);
        EXPECT_EQ(stored.currentWordId(c.mode), 8);
        EXPECT_EQ(stored.currentWordPos(c.mode), 1);
        EXPECT_EQ(presenter.translationRevealed(c.paused), c.revealed);
        // Index 2 is past the two cards: the finish page.
        EXPECT_EQ(presenter.pageSettled(cards, 2, c.paused, false), std::nullopt) << "the finish page says nothing";
        EXPECT_FALSE(stored.currentWordId(c.mode)) << "and clears the session";
    }

    struct Step {
        WordCardMode cardMode;
        bool foreignFinished;
        int revealsAfter; // seconds until the reveal, else 0
        int turnsAfter;   // seconds until the page turns, else 0
    };
    // A stub view that logs "next" and "reveal" in call order.
    struct Recorder : BrowseFlashcardsView {
        void showCards(const std::vector<std::shared_ptr<WordCardData>>&, int) override { }
        void showNoCards() override { }
        void showLoadError(const std::string&) override { }
        void showErrorAlert(const std::string&) override { }
        void showCardActions(const std::shared_ptr<WordCardData>&, const std::vector<Category>&) override { }
        void removeCard(const Word&) override { }
        void updateCard(const std::shared_ptr<WordCardData>&) override { }
        void showNextCard() override { steps.push_back("next"); }
        void revealCard() override { steps.push_back("reveal"); }
        StatusDialogController* statusDialog() override { return nullptr; }
        std::vector<std::string> steps;
    };
    // When the question side ends (German in Recognition, translation in Reproduction), the reveal
    // follows after the 3 s translation delay; when the answer side ends, the page turns after the
    // 5 s swipe delay.
    for (const Step step : { Step { Rec, true, 3, 0 }, Step { Rec, false, 0, 5 }, Step { Rep, false, 3, 0 }, Step { Rep, true, 0, 5 } }) {
        SCOPED_TRACE(std::string(step.cardMode == Rec ? "recognition" : "reproduction") + (step.foreignFinished ? ", German said" : ", translation said"));
        Recorder view;
        BrowseFlashcardsPresenter presenter(RepositoryDI::dataRepository());
        presenter.setPlayback({ .mode = HandsFree, .cardMode = step.cardMode, .translationDelayMillis = 3000, .swipeDelayMillis = 5000 });
        presenter.attach(view);
        // The second argument is paused; a paused finish schedules nothing.
        presenter.speechFinished(step.foreignFinished, true);
        EXPECT_FALSE(presenter.hasScheduledAction()) << "paused: no step";
        presenter.speechFinished(step.foreignFinished, false);
        // 0.1 s before the delay nothing has fired; 0.1 s after it, exactly the one step has.
        time.advanceSeconds(std::max(step.revealsAfter, step.turnsAfter) - 0.1);
        EXPECT_TRUE(view.steps.empty());
        time.advanceSeconds(0.2);
        EXPECT_EQ(view.steps, std::vector<std::string> { step.revealsAfter ? "reveal" : "next" });
        presenter.detach();
    }
}

TEST_F(BrowseScreenTest, HandsFreeSpeaksRevealsAndTurnsThePageOnTheVirtualClock)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(HandsFree);
    EXPECT_FALSE(screen.paused);
    // Opening in hands-free mode says the German word at once, in de-DE.
    ASSERT_EQ(speech.spoken.size(), 1u);
    EXPECT_EQ(speech.spoken.back().text, screen.words[0]->word->word());
    EXPECT_EQ(speech.spoken.back().language, "de-DE");

    speech.finishLast();
    // The reveal comes 2 s after the speech ends: not yet at 1.9 s, done by 2.1 s.
    driver.advance(1.9);
    EXPECT_FALSE(screen.translationShown[0]);
    driver.advance(0.2);
    EXPECT_TRUE(screen.translationShown[0]);
    ASSERT_EQ(speech.spoken.size(), 2u);
    EXPECT_EQ(speech.spoken.back().text, screen.words[0]->word->rus);
    EXPECT_EQ(speech.spoken.back().language, "ru-RU");
    shot("browse_hands_free_revealed");

    speech.finishLast();
    // After the 2 s swipe delay the page turns, and the next German word is said.
    driver.advance(2.5);
    EXPECT_EQ(screen.currentPos, 1);
    ASSERT_EQ(speech.spoken.size(), 3u);
    EXPECT_EQ(speech.spoken.back().text, screen.words[1]->word->word());
}

TEST_F(BrowseScreenTest, StopDuringTheAnswerSchedulesNothingAndContinueRepeatsTheQuestion)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(HandsFree, WordCardMode::Reproduction);
    ASSERT_EQ(speech.spoken.size(), 1u);
    // Reproduction puts the translation first, so the answer is German.
    EXPECT_EQ(speech.spoken.back().language, "ru-RU"); // reproduction: the translation first
    speech.finishLast();
    driver.advance(2.1);
    ASSERT_EQ(speech.spoken.size(), 2u);
    EXPECT_EQ(speech.spoken.back().language, "de-DE");

    // Stop is tapped while the answer is being said; its end then schedules nothing, and 5 s pass
    // without a page turn.
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    EXPECT_TRUE(screen.paused);
    speech.finishLast();
    driver.advance(5);
    EXPECT_EQ(screen.currentPos, 0);
    EXPECT_FALSE(screen.presenter().hasScheduledAction());

    // Continue starts the card again from the question, the Russian side.
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    EXPECT_FALSE(screen.paused);
    ASSERT_EQ(speech.spoken.size(), 3u);
    EXPECT_EQ(speech.spoken.back().language, "ru-RU");
}

TEST_F(BrowseScreenTest, AnUnreadableNativeLanguageStillLetsPlayGoOn)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(HandsFree);
    // The language becomes unreadable only after the screen has opened.
    setSetting("native_language", "???");
    speech.finishLast();
    driver.advance(2.1);
    ASSERT_EQ(speech.spoken.size(), 2u);
    // The answer is said as empty text, and play still turns to page 1.
    EXPECT_EQ(speech.spoken.back().text, "");
    speech.finishLast();
    driver.advance(2.5);
    EXPECT_EQ(screen.currentPos, 1);
}

TEST_F(BrowseScreenTest, ManualAutoSpeechSaysTheGermanWordOncePerSettledPage)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    addWord("das Haus", "дом");
    // Built like open() but in manual mode with automatic speech on and no hands-free delays.
    auto screen = std::make_unique<BrowseFlashcardsController>();
    screen->mode = Manual;
    screen->wordStatuses = { WordStatus::NEW };
    screen->categoriesIds = { "top100" };
    screen->wordCardMode = WordCardMode::Recognition;
    screen->showTranslationAtOnce = false;
    screen->autoTtsEnabled = true;
    screen->audioPlayer = player.get();
    auto* raw = screen.get();
    setRootViewController(window, std::make_unique<NavigationController>(std::move(screen)));
    window.layoutIfNeeded();
    driver.advance(1);
    // Opening says only the first page's word.
    EXPECT_EQ(speech.spoken.size(), 1u);
    // An animated jump to page 2 settles once and says only that page's word, not page 1's.
    raw->scrollToPosition(2, true);
    driver.advance(1);
    ASSERT_EQ(speech.spoken.size(), 2u);
    EXPECT_EQ(speech.spoken.back().text, raw->words[2]->word->word());
}

TEST_F(BrowseScreenTest, HandsFreePlaysTheWordsRecordingsAndGoesOnWhenTheLastEnds)
{
    // Both words have two recordings, so whichever comes first plays them.
    for (const Word& word : { addWord("der Hund", "собака"), addWord("die Katze", "кошка") }) {
        // Names are built from the word id so the two words' recordings stay apart.
        const std::string first = "rec" + std::to_string(*word.id) + "a", second = "rec" + std::to_string(*word.id) + "b";
        DataRepository::saveAudio(first, Blob { 1, 2, 3 }, false, std::nullopt);
        DataRepository::saveAudio(second, Blob { 4, 5, 6 }, false, std::nullopt);
        DataRepository::setWordAudios(*word.id, std::nullopt,
            { Audio(first, 0, std::nullopt, std::nullopt), Audio(second, 0, std::nullopt, std::nullopt) });
    }
    auto& screen = open(HandsFree);
    // The first recording plays through the MP3 factory, and the voice stays silent.
    ASSERT_EQ(players.players.size(), 1u);
    EXPECT_TRUE(speech.spoken.empty()) << "a word with recordings is not spoken by the voice";

    // A successful end of the first recording starts the second.
    players.players.back()->finish(true);
    driver.advance(0.1);
    ASSERT_EQ(players.players.size(), 2u);
    driver.advance(3);
    EXPECT_FALSE(screen.translationShown[0]) << "play waits for the last recording";
    players.players.back()->finish(true);
    // After the last recording, the 2 s reveal delay runs and the voice says the translation.
    driver.advance(2.1);
    EXPECT_TRUE(screen.translationShown[0]);
    ASSERT_EQ(speech.spoken.size(), 1u);
    EXPECT_EQ(speech.spoken.back().text, screen.words[0]->word->rus);
    EXPECT_EQ(speech.spoken.back().language, "ru-RU");

    speech.finishLast();
    driver.advance(2.5);
    EXPECT_EQ(screen.currentPos, 1);
    EXPECT_EQ(players.players.size(), 3u) << "the next word's first recording";
}

TEST_F(BrowseScreenTest, TheDisplayStaysAwakeOnlyWhilePlayingOnAWordPage)
{
    addWord("der Hund", "собака");
    auto& manual = open(Manual);
    // Manual mode, paged to the finish page.
    manual.scrollToPosition(1, false);
    driver.advance(1);
    EXPECT_TRUE(idleTimer.empty() || idleTimer == std::vector<bool> { false }) << "manual paging never keeps the display awake";

    auto& screen = open(HandsFree);
    ASSERT_FALSE(idleTimer.empty());
    EXPECT_TRUE(idleTimer.back()) << "playing on a word page";
    idleTimer.clear();
    // Stop, then continue: the display may sleep, then is kept awake.
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    EXPECT_EQ(idleTimer, (std::vector<bool> { false, true }));

    // Question, answer, then the finish page, which lets the display sleep again.
    speech.finishLast();
    driver.advance(2.1);
    speech.finishLast();
    driver.advance(2.5);
    // With one word, page 1 is the finish page.
    ASSERT_EQ(screen.currentPos, 1);
    EXPECT_EQ(idleTimer.back(), false);
}

// Minimising the window lets the display sleep while play goes on; it is kept awake again when the
// window comes back. A paused screen asks nothing either way.
TEST_F(BrowseScreenTest, AMinimisedWindowLetsTheDisplaySleepUntilItComesBack)
{
    // Installed for this test only and removed at its end.
    platform::DesktopAppLifecycle lifecycle;
    platform::setAppLifecycle(&lifecycle);
    lifecycle.windowStateChanged(platform::WindowState::Shown);
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(HandsFree);
    ASSERT_FALSE(idleTimer.empty());
    ASSERT_TRUE(idleTimer.back());
    idleTimer.clear();

    lifecycle.windowStateChanged(platform::WindowState::Minimized);
    // Minimising asks once for the display to be allowed to sleep.
    EXPECT_EQ(idleTimer, std::vector<bool> { false });
    EXPECT_FALSE(screen.paused) << "play goes on";
    speech.finishLast();
    driver.advance(2.1);
    EXPECT_TRUE(screen.translationShown[0]);
    EXPECT_EQ(idleTimer, std::vector<bool> { false }) << "not asked again while minimised";
    lifecycle.windowStateChanged(platform::WindowState::Restored);
    // Restoring asks once for the display to stay awake again.
    EXPECT_EQ(idleTimer, (std::vector<bool> { false, true }));

    // After a pause, window changes ask nothing.
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    idleTimer.clear();
    lifecycle.windowStateChanged(platform::WindowState::Minimized);
    lifecycle.windowStateChanged(platform::WindowState::Restored);
    EXPECT_TRUE(idleTimer.empty());
    // The screen is closed before the lifecycle it reacts to is removed.
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(1);
    platform::setAppLifecycle(nullptr);
}

// The native language changes in the settings, over a hands-free card showing its answer: back on
// the card, it shows the new language's translation, the one play speaks.
TEST_F(BrowseScreenTest, BackFromANativeLanguageChangeTheCardShowsTheNewTranslation)
{
    // Words with both Russian and English translations, so the language switch has text to show.
    testdata::addWord({ .text = "der Hund", .rus = "собака", .eng = "the dog" }, { "top100" });
    testdata::addWord({ .text = "die Katze", .rus = "кошка", .eng = "the cat" }, { "top100" });
    auto& screen = open(HandsFree);
    speech.finishLast();
    driver.advance(2.1);
    ASSERT_TRUE(screen.translationShown[0]);
    ASSERT_NE(screen.currentCard(), nullptr);
    ASSERT_NE(screen.currentCard()->translationLabel, nullptr);
    // The cards come in the order the session shuffled them.
    const std::string shown = screen.currentCard()->translationLabel->text();
    ASSERT_TRUE(shown == "собака" || shown == "кошка") << shown;
    const std::string english = shown == "собака" ? "the dog" : "the cat";

    auto* navigation = screen.navigationController();
    // Pushing another screen over the pager pauses play.
    navigation->pushViewController(std::make_unique<ViewController>(), false);
    driver.advance(1);
    ASSERT_TRUE(screen.paused);
    SettingsDI::settingsDefaults().setNativeLanguage(NativeLanguage::English);
    (void)navigation->popViewController(false);
    driver.advance(1);

    ASSERT_NE(screen.currentCard(), nullptr);
    ASSERT_NE(screen.currentCard()->translationLabel, nullptr) << "the answer stays shown";
    EXPECT_EQ(screen.currentCard()->translationLabel->text(), english);
    // Continue: once the question ends and 2.1 s pass, the English answer is said in en-US.
    ASSERT_TRUE(driver.tap(screen.bottomCenterButton()));
    speech.finishLast();
    driver.advance(2.1);
    EXPECT_EQ(speech.spoken.back().text, english);
    EXPECT_EQ(speech.spoken.back().language, "en-US");
}

TEST_F(BrowseScreenTest, TheWordSpeechButtonStopsPlayAndMayShowTheNoVoiceAlert)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    // Only a Russian voice exists, so the German word cannot be said.
    speech.voices = { "ru-RU" };
    auto& screen = open(HandsFree);
    EXPECT_EQ(screen.presentedViewController(), nullptr) << "automatic speech shows no alert";
    EXPECT_TRUE(screen.presenter().hasScheduledAction()) << "a failing voice does not stall play";

    // The learner's speech tap pauses play, drops the scheduled step and shows the alert.
    screen.onWordTtsClicked(*screen.words[0]->word);
    driver.advance(1);
    EXPECT_TRUE(screen.paused);
    EXPECT_FALSE(screen.presenter().hasScheduledAction());
    EXPECT_NE(screen.presentedViewController(), nullptr) << "speech the learner asked for shows the player's alert";
}

TEST_F(BrowseScreenTest, ARevealByTheLearnerTicksTheSelectionHapticAndPausesPlay)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(HandsFree);
    auto* card = screen.currentCard();
    ASSERT_NE(card, nullptr);
    const int ticks = platform::deviceFlags().selectionTicks();
    // The reveal comes from the card, as the learner's would.
    card->showTranslation(true);
    EXPECT_EQ(platform::deviceFlags().selectionTicks(), ticks + 1);
    EXPECT_TRUE(screen.paused);
}

// ---- Setup ----

TEST_F(BrowseScreenTest, BackAndNextReadAsWorkingButtonsInBothAppearances)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open(Manual);
    // Moves to page 2 so that Back is shown too.
    ASSERT_TRUE(driver.tap(screen.bottomRightButton()));
    driver.advance(1);
    ASSERT_TRUE(screen.isViewShown(&screen.bottomLeftButton()));
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        window.setSystemStyle(style);
        driver.advance(1);
        shot(style == UserInterfaceStyle::Dark ? "browse_buttons_dark" : "browse_buttons_light");
        // Each button must be enabled, have a title that is not the unselected accent, reach a
        // title contrast of at least 3 on its background, and have a background that stands out
        // from the screen background by at least 1.04.
        for (ActionFab* button : { &screen.bottomLeftButton(), &screen.bottomRightButton(), &screen.bottomCenterButton() }) {
            SCOPED_TRACE(button->accessibilityIdentifier() + (style == UserInterfaceStyle::Dark ? " dark" : " light"));
            EXPECT_TRUE(button->enabled());
            const auto title = button->titleView()->textColor().resolved(style);
            EXPECT_NE(title, ColorScheme::mainAccentNotSelected().resolved(style));
            EXPECT_GE(contrastRatio(title, button->backgroundColor().resolved(style)), 3.0);
            EXPECT_GE(contrastRatio(button->backgroundColor().resolved(style), ColorScheme::mainBackground().resolved(style)), 1.04);
        }
    }
}

TEST_F(BrowseScreenTest, TheFinishPageButtonsReadAsWorkingButtonsInBothAppearances)
{
    addWord("der Hund", "собака");
    auto& screen = open(Manual);
    ASSERT_TRUE(driver.tap(screen.bottomRightButton()));
    driver.advance(1);
    // With one word, the finish cell is item 1.
    auto* finish = dynamic_cast<BrowseFlashcardsFinishCell*>(screen.collectionView().cellForItem({ 0, 1 }));
    ASSERT_NE(finish, nullptr);
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        window.setSystemStyle(style);
        driver.advance(1);
        shot(style == UserInterfaceStyle::Dark ? "browse_finish_buttons_dark" : "browse_finish_buttons_light");
        for (ActionFab* button : { finish->restartButton, finish->finishButton }) {
            SCOPED_TRACE(button->accessibilityIdentifier() + (style == UserInterfaceStyle::Dark ? " dark" : " light"));
            EXPECT_TRUE(button->enabled());
            const auto title = button->titleView()->textColor().resolved(style);
            EXPECT_NE(title, ColorScheme::mainAccentNotSelected().resolved(style));
            EXPECT_GE(contrastRatio(title, button->backgroundColor().resolved(style)), 3.0);
            EXPECT_GE(contrastRatio(button->backgroundColor().resolved(style), ColorScheme::mainBackground().resolved(style)), 1.04);
        }
    }
}

// Adds opening of the setup screen and direct SQL helpers for categories and word links.
class BrowseSetupTest : public BrowseScreenTest {
protected:
    BrowseFlashcardsSetupController& openSetup(BrowseFlashcardsMode mode)
    {
        auto setup = std::make_unique<BrowseFlashcardsSetupController>();
        setup->mode = mode;
        auto* raw = setup.get();
        setRootViewController(window, std::make_unique<NavigationController>(std::move(setup)));
        window.layoutIfNeeded();
        driver.advance(1);
        return *raw;
    }
    void addCategory(const std::string& id, const std::string& name)
    {
        Category category;
        category.id = id;
        category.nameRus = name;
        category.nameEng = name;
        ASSERT_NE(category.insert(), 0);
    }
    void link(int64_t wordId, const std::string& categoryId)
    {
        SQLiteBase::shared().execute("INSERT INTO word_category (word_id, category_id) VALUES (?, ?)", SQLParams { wordId, categoryId });
    }
};

TEST_F(BrowseSetupTest, StartIsDisabledUntilAListedCategoryIsSelectedAndSelectAllCountsListedOnes)
{
    // Two learnt words, one linked to "animals"; the stored selection names only "gone", a
    // category that does not exist.
    addWord("der Hund", "собака", 2, 2);
    auto w = addWord("die Katze", "кошка", 2, 2);
    addCategory("animals", "Животные");
    link(*w.id, "animals");
    BrowseFlashcardsSetupDefaults().setSelectedCategories({ "gone" }, Manual);
    auto& setup = openSetup(Manual);
    auto& p = setup.presenter();
    ASSERT_TRUE(p.loaded);
    // Two categories are listed; "gone" is not among them.
    EXPECT_EQ(p.categories.size(), 2u);
    EXPECT_FALSE(setup.btnStart().isHidden());
    // Start is shown but disabled while nothing listed is selected.
    EXPECT_FALSE(setup.btnStart().enabled());
    shot("browse_setup_manual");

    CategoryAdapterDelegate::Item selectAll(BrowseFlashcardsSetupPresenter::kSelectAllId, {});
    setup.onItemClick(selectAll);
    EXPECT_EQ(p.listedSelectedCount(), 2u);
    EXPECT_TRUE(setup.btnStart().enabled());
    // Select all adds the listed categories and keeps "gone", so three are stored.
    EXPECT_EQ(BrowseFlashcardsSetupDefaults().selectedCategories(Manual).size(), 3u); // "gone" stays stored
    setup.onItemClick(selectAll);
    // A second select-all deselects only the listed categories.
    EXPECT_EQ(p.listedSelectedCount(), 0u);
    EXPECT_FALSE(setup.btnStart().enabled());
    EXPECT_EQ(BrowseFlashcardsSetupDefaults().selectedCategories(Manual), std::vector<std::string> { "gone" });

    CategoryAdapterDelegate::Item one("cat_animals", { .payload = std::string("animals") });
    setup.onItemClick(one);
    EXPECT_TRUE(setup.btnStart().enabled());

    // No matching words: the notice, and the start button hides.
    p.onWordStatusesSelected({ WordStatus::ALREADY_KNOWN }, Manual);
    driver.advance(1);
    EXPECT_TRUE(setup.btnStart().isHidden());
    EXPECT_EQ(p.buildSections().back().id, "no_categories");
}

TEST_F(BrowseSetupTest, HandsFreeRowsAndDelayNames)
{
    addWord("der Hund", "собака", 2, 2);
    auto& setup = openSetup(HandsFree);
    auto sections = setup.presenter().buildSections();
    std::vector<std::string> ids;
    for (const auto& item : sections[0].items)
        ids.push_back(item->id);
    // The hands-free rows, in order.
    EXPECT_EQ(ids, (std::vector<std::string> { "show_words", "first_visible_word", "hands_free_translation_delay", "hands_free_swipe_delay" }));
    // Milliseconds shown as seconds, without trailing zeros.
    EXPECT_EQ(BrowseFlashcardsSetupPresenter::delayName(1500), "1.5 s");
    EXPECT_EQ(BrowseFlashcardsSetupPresenter::delayName(2000), "2 s");
    EXPECT_EQ(BrowseFlashcardsSetupPresenter::delayName(100), "0.1 s");
    // Names come in status order, not in the order given.
    EXPECT_EQ(BrowseFlashcardsSetupPresenter::wordStatusesText({ WordStatus::ALREADY_KNOWN, WordStatus::NEW, WordStatus::LEARNED }),
        "New, Learned, Already known");
    shot("browse_setup_hands_free");

    // The switch keys are never written in hands-free mode.
    SwitchAdapterDelegate::Item toggle("auto_tts", "", false);
    setup.presenter().onSwitchToggled(toggle, HandsFree);
    EXPECT_FALSE(prefs.standard().has("browse_flashcards_setup_auto_tts"));
}

TEST_F(BrowseSetupTest, StatusSheetSaveIsOffWhileNothingIsTickedAndCancelReportsNothing)
{
    std::optional<std::set<WordStatus>> chosen;
    // Of the two statuses given, only LEARNED ends up selected.
    auto dialog = WordStatusSelectionController::create({ WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED }, false,
        [&](const std::set<WordStatus>& s) { chosen = s; });
    EXPECT_EQ(dialog->selectedStatuses, std::set<WordStatus> { WordStatus::LEARNED });
    auto sections = dialog->buildSections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].id, "title");
    EXPECT_EQ(sections[1].id, "items");
    EXPECT_EQ(sections[2].id, "buttons");
    ASSERT_EQ(sections[1].items.size(), 4u);
    EXPECT_EQ(sections[1].items[0]->id, "new");
    EXPECT_EQ(sections[1].items[3]->id, "already_known");
    // Rebuilds the sections and reads whether the right-hand button is enabled.
    auto save = [&] { return dynamic_cast<const TwinActionButtonsAdapterDelegate::Item&>(*dialog->buildSections()[2].items[0]).rightButtonEnabled; };
    EXPECT_TRUE(save());
    dialog->selectedStatuses.clear();
    EXPECT_FALSE(save());
    // The right-hand button with nothing ticked leaves chosen unset, so the callback never
    // receives an empty set.
    dialog->onRightButtonClick(dynamic_cast<const TwinActionButtonsAdapterDelegate::Item&>(*dialog->buildSections()[2].items[0]));
    EXPECT_FALSE(chosen);
}

TEST_F(BrowseSetupTest, StartOpensThePagerAndTheSetupLeavesTheStack)
{
    addWord("der Hund", "собака", 2, 2);
    BrowseFlashcardsSetupDefaults().setSelectedCategories({ "top100" }, Manual);
    // A plain root below the setup, so that replacing the setup leaves a stack of two.
    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    auto* nav = navigation.get();
    setRootViewController(window, std::move(navigation));
    auto setup = std::make_unique<BrowseFlashcardsSetupController>();
    setup->mode = Manual;
    auto* raw = setup.get();
    nav->pushViewController(std::move(setup), false);
    window.layoutIfNeeded();
    driver.advance(1);
    ASSERT_TRUE(raw->btnStart().enabled());
    ASSERT_TRUE(driver.tap(raw->btnStart()));
    // Start swaps the setup for the pager, which leaves the root and the pager.
    driver.advance(2);
    auto stack = nav->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    auto* browse = dynamic_cast<BrowseFlashcardsController*>(stack.back());
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->words.size(), 1u);
    // A single word: no paging by swipes.
    EXPECT_FALSE(browse->collectionView().isScrollEnabled());
    window.setSystemStyle(UserInterfaceStyle::Dark);
    window.layoutIfNeeded();
    driver.advance(1);
    shot("browse_first_page_dark");
}

} // namespace
