/*
 * Drives the word list and its setup screen in an offscreen phone window, on the test driver's
 * virtual time, over the fixture's database. The fixture seeds two categories and two words, one
 * of them moved past new. It installs a recording speech synthesizer and an AudioPlayer, and it
 * tears the screens down before those go away. Helpers open a screen as the window's root, find a
 * row by its word, open that word's action sheet and tap its rows. Each step is followed by
 * driver.advance, so presentations and animations finish before the next check.
 */
#include "WordsFixture.h"

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/media/SpeechSynthesizer.h"
#include "ui/ActionFab.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffDataSource.h"
#include "ui/PickerDialogController.h"
#include "words/AudioPlayer.h"
#include "words/EditWordViewController.h"
#include "words/ShowTranslationButton.h"
#include "words/WordListController.h"
#include "words/WordListOpeners.h"
#include "words/WordListSetupController.h"
#include "words/WordListSetupDefaults.h"
#include "words/WordReviewAdapterDelegate.h"

using namespace platform::kit;

namespace {

// Records each spoken text and counts stops. It reports that it is never speaking and drops the
// finish handler, so no utterance ever reports an end.
class FakeSpeech : public platform::media::SpeechSynthesizer {
public:
    using UtteranceId = platform::media::UtteranceId;
    std::vector<std::string> spoken;
    int stops = 0;
    std::vector<std::string> installedVoiceLanguages() const override { return { "de-DE", "ru-RU" }; }
    UtteranceId speak(const std::string& text, const std::string&, float) override
    {
        spoken.push_back(text);
        // Ids count the spoken texts, so the first utterance gets 1 and the second gets 2.
        return UtteranceId(spoken.size());
    }
    void stop() override { ++stops; }
    bool isSpeaking() const override { return false; }
    void setFinishHandler(std::function<void(UtteranceId)>) override { }
};

// The word list screens alone in an offscreen phone window, on virtual time, over the test database.
class WordListScreenTest : public WordsTest {
protected:
    WordListScreenTest()
    {
        // The application is ensured first. The synthesizer is set before the AudioPlayer is made,
        // and the destructor removes it only after the player is reset.
        Application::ensure();
        platform::media::setSpeechSynthesizer(&speech);
        audioPlayer = std::make_unique<AudioPlayer>(settings, repository);
        addCategory("home", "Дом");
        addCategory("mine", "Мои слова", false, true);
        haus = addWord("das Haus", { "home" }, "дом");
        baum = addWord("der Baum", { "home" }, "дерево");
        // Setting both queues of der Baum to 2 changes its status, so its sheet offers
        // BuilderItemReset instead of BuilderItemLearn and BuilderItemMarkAlreadyKnown.
        SQLiteBase::shared().execute("UPDATE word SET q_rec = 2, q_rep = 2 WHERE id = ?", SQLParams { *baum.id });
        window.makeKey();
    }
    ~WordListScreenTest() override
    {
        // The openers are shared program-wide, and some tests install hooks that capture their
        // locals by reference, so the openers are emptied before those locals go away.
        wordListOpeners() = {};
        if (auto* root = rootViewController(window); root && root->presentedViewController())
            root->presentedViewController()->dismiss(false);
        // Each advance lets the dismissal and then the root change run on virtual time. The window
        // is left without a root before the player and the synthesizer are dropped.
        driver.advance(1);
        setRootViewController(window, nullptr);
        driver.advance(1);
        audioPlayer.reset();
        platform::media::setSpeechSynthesizer(nullptr);
    }

    std::unique_ptr<WordListController> makeList()
    {
        // Lists the new and learned words of home in alphabetical order, with translations hidden
        // until tapped, so both seeded words appear with transparent translation labels.
        auto list = std::make_unique<WordListController>(std::make_unique<WordListPresenter>(repository, NativeLanguage::Russian), audioPlayer.get());
        list->wordStatuses = std::vector<WordStatus> { WordStatus::NEW, WordStatus::LEARNED };
        list->selectedCategoriesIds = std::vector<std::string> { "home" };
        list->showTranslationMode = WordListTranslationMode::ShowOnClick;
        list->order = WordListOrder::Alphabet;
        return list;
    }
    WordListController* showList()
    {
        auto list = makeList();
        // The raw pointer is taken before ownership moves into the navigation controller; it stays
        // valid while the window keeps that root.
        auto* raw = list.get();
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(list)));
        driver.advance(1);
        return raw;
    }
    WordListSetupController* showSetup()
    {
        auto setup = std::make_unique<WordListSetupController>(
            std::make_unique<WordListSetupPresenter>(repository, WordListSetupDefaults::shared(), NativeLanguage::Russian));
        auto* raw = setup.get();
        // The start button builds its list with the same settings that makeList sets.
        raw->makeWordList = [this] { return makeList(); };
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(setup)));
        driver.advance(1);
        return raw;
    }
    WordReviewAdapterDelegateCell* cellOf(WordListController& list, const std::string& text)
    {
        // Only visible cells are searched, matching on the plain text of the word label, so a row
        // that is removed or scrolled away yields nullptr.
        for (TableViewCell* cell : list.tableView().visibleCells())
            if (auto* row = dynamic_cast<WordReviewAdapterDelegateCell*>(cell); row && row->wordLabel->attributedText().plainText() == text)
                return row;
        return nullptr;
    }
    std::vector<std::string> actionTitles(ViewController* presented)
    {
        std::vector<std::string> titles;
        // A presented controller that is not an alert yields no titles.
        if (auto* alert = dynamic_cast<AlertController*>(presented))
            for (const auto& action : alert->actions())
                titles.push_back(action.title);
        return titles;
    }
    // The rows of the word action sheet the list shows for `text`.
    std::vector<std::string> openSheet(WordListController& list, const std::string& text)
    {
        // The click uses the item last bound to the word's cell. The sheet's row ids are read
        // after one second of virtual time, and the list is empty when no sheet is presented.
        list.onItemClick(*cellOf(list, text)->lastBoundItem);
        driver.advance(1);
        std::vector<std::string> ids;
        if (auto* sheet = dynamic_cast<ActionSheetDialogController*>(list.presentedViewController()))
            for (const auto& section : sheet->adapter()->dataSource()->sections())
                for (const auto& item : section.items)
                    ids.push_back(item->id);
        return ids;
    }
    // Taps a row of the open sheet; its action runs once the sheet has closed.
    void tapSheetRow(WordListController& list, const std::string& id)
    {
        auto* sheet = dynamic_cast<ActionSheetDialogController*>(list.presentedViewController());
        // ASSERT_NE in a void helper only returns from the helper; the calling test goes on.
        ASSERT_NE(sheet, nullptr);
        for (const auto& section : sheet->adapter()->dataSource()->sections())
            for (const auto& item : section.items)
                if (item->id == id) {
                    sheet->onItemClick(item);
                    // One second of virtual time covers the sheet closing and the action that
                    // follows it.
                    driver.advance(1);
                    return;
                }
        // Reached only when no row in any section has the id.
        ADD_FAILURE() << "no row " << id;
    }

    // Members are built in order, so the window exists before the driver bound to it and is
    // destroyed after it.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    // The fake is declared before the AudioPlayer, so it outlives the player, which the destructor
    // also resets explicitly.
    FakeSpeech speech;
    std::unique_ptr<AudioPlayer> audioPlayer;
    Word haus;
    Word baum;
};

} // namespace

TEST_F(WordListScreenTest, TheEyeFadesTheTranslationInAndTheRevealSurvivesUpdates)
{
    WordListController* list = showList();
    EXPECT_EQ(list->title(), "Word list");
    WordReviewAdapterDelegateCell* cell = cellOf(*list, "das Haus");
    ASSERT_NE(cell, nullptr);
    // On a ShowOnClick list the eye is shown, and the translation label is both transparent and
    // empty until the eye is tapped.
    EXPECT_DOUBLE_EQ(cell->showTranslationButton->alpha(), 1);
    EXPECT_DOUBLE_EQ(cell->translationLabel->alpha(), 0);
    EXPECT_EQ(cell->translationLabel->text(), "");

    ASSERT_TRUE(driver.tap(*cell->showTranslationButton));
    EXPECT_EQ(list->presentedViewController(), nullptr) << "the eye's tap is not the row's";
    // At 0.2 s the fade is under way and by 0.5 s it has finished, so it lasts longer than 0.2 s
    // and at most 0.5 s.
    driver.advance(0.2);
    EXPECT_GT(cell->translationLabel->presentationAlpha(), 0);
    EXPECT_LT(cell->translationLabel->presentationAlpha(), 1);
    driver.advance(0.3);
    EXPECT_DOUBLE_EQ(cell->translationLabel->alpha(), 1);
    EXPECT_DOUBLE_EQ(cell->showTranslationButton->alpha(), 0);
    EXPECT_EQ(cell->translationLabel->text(), "дом");
    WordReviewAdapterDelegateCell* other = cellOf(*list, "der Baum");
    ASSERT_NE(other, nullptr);
    // Revealing one row leaves the other rows hidden.
    EXPECT_DOUBLE_EQ(other->showTranslationButton->alpha(), 1);

    // Another change of the list leaves the revealed row revealed.
    list->presenter().showTranslation(*other->lastBoundItem);
    driver.advance(1);
    EXPECT_DOUBLE_EQ(cellOf(*list, "das Haus")->translationLabel->alpha(), 1);
}

TEST_F(WordListScreenTest, TheSheetOffersTheEntriesOfTheWordsStatus)
{
    WordListController* list = showList();
    struct Case {
        const char* word;
        std::vector<std::string> rows;
    };
    // das Haus is new and offers Learn and Mark as known; der Baum, with its queues at 2, offers
    // Reset in their place.
    const std::vector<Case> cases {
        { "das Haus", { "BuilderItemEdit", "BuilderItemCopy", "BuilderItemLearn", "BuilderItemMarkAlreadyKnown", "BuilderItemRemove" } },
        { "der Baum", { "BuilderItemEdit", "BuilderItemCopy", "BuilderItemReset", "BuilderItemRemove" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openSheet(*list, c.word), c.rows) << c.word;
        // Each sheet is dismissed at once, so the next openSheet finds the list with nothing
        // presented.
        list->presentedViewController()->dismiss(false);
        driver.advance(1);
    }
}

TEST_F(WordListScreenTest, MarkKnownRecoloursTheRowAndItsNextSheetOffersTheReset)
{
    WordListController* list = showList();
    openSheet(*list, "das Haus");
    tapSheetRow(*list, "BuilderItemMarkAlreadyKnown");
    auto* cell = cellOf(*list, "das Haus");
    // The divider takes the colour the scheme gives to the already-known status.
    EXPECT_EQ(cell->dividerView->backgroundColor(), ColorScheme::lookup(WordStatusHelper::statusColorName(WordStatus::ALREADY_KNOWN)));
    const std::vector<std::string> rows = openSheet(*list, "das Haus");
    // After the change the sheet offers Reset and drops Mark as known, as it does for der Baum.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "BuilderItemReset"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "BuilderItemMarkAlreadyKnown"), rows.end());
}

TEST_F(WordListScreenTest, RemoveAsksFirstAndCancelKeepsTheWord)
{
    WordListController* list = showList();
    openSheet(*list, "das Haus");
    tapSheetRow(*list, "BuilderItemRemove");
    auto* alert = dynamic_cast<AlertController*>(list->presentedViewController());
    ASSERT_NE(alert, nullptr);
    // The message and the button titles come from localized strings, with yes first and cancel
    // second.
    EXPECT_EQ(alert->message(), localized("word_dialog_action_remove_confirmation"));
    EXPECT_EQ(actionTitles(alert), (std::vector<std::string> { localized("btn_yes"), localized("common_cancel") }));
    // Action 1 is cancel: the row and both database rows remain.
    alert->tapAction(1);
    driver.advance(1);
    EXPECT_NE(cellOf(*list, "das Haus"), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 2);

    openSheet(*list, "das Haus");
    tapSheetRow(*list, "BuilderItemRemove");
    // Action 0 confirms, so the row leaves the list and one word is left in the database.
    dynamic_cast<AlertController*>(list->presentedViewController())->tapAction(0);
    driver.advance(1);
    EXPECT_EQ(cellOf(*list, "das Haus"), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
}

TEST_F(WordListScreenTest, EditOpensTheFormAndTheRowShowsTheSavedWord)
{
    WordListController* list = showList();
    list->openEditWord(haus);
    driver.advance(1);
    auto* navigation = dynamic_cast<NavigationController*>(list->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    // The form sits at the top of a navigation controller presented over the list, and the list is
    // its delegate.
    auto* form = dynamic_cast<EditWordViewController*>(navigation->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->delegate, list);
    navigation->dismiss(false);
    driver.advance(1);

    Word saved = haus;
    saved.setWord("das Hausboot");
    // Calling onWordSaved as the form's delegate would renames the row. Its translation is then
    // visible even though the list shows translations only on tap.
    list->onWordSaved(saved);
    driver.advance(1);
    auto* cell = cellOf(*list, "das Hausboot");
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->translationLabel->alpha(), 1);
}

TEST_F(WordListScreenTest, TheSpeakerSpeaksItsWordAndASecondTapCutsTheFirstOff)
{
    WordListController* list = showList();
    ASSERT_TRUE(driver.tap(*cellOf(*list, "das Haus")->ttsButton));
    // Three seconds of virtual time let the tap reach the synthesizer.
    driver.advance(3);
    ASSERT_FALSE(speech.spoken.empty());
    EXPECT_EQ(speech.spoken.back(), "das Haus");
    const int stops = speech.stops;
    ASSERT_TRUE(driver.tap(*cellOf(*list, "der Baum")->ttsButton));
    driver.advance(3);
    // The second tap stops the first utterance before speaking its own word.
    EXPECT_GT(speech.stops, stops);
    EXPECT_EQ(speech.spoken.back(), "der Baum");
    EXPECT_EQ(list->presentedViewController(), nullptr) << "the speaker's tap is not the row's";
}

TEST_F(WordListScreenTest, TheExportRowPushesTheExportWithTheListedWords)
{
    std::vector<std::string> exported;
    // The hook records the words handed to the export and returns an empty screen to push.
    wordListOpeners().printWords = [&](const std::vector<Word>& words) {
        for (const auto& word : words)
            exported.push_back(word.word());
        return std::make_unique<ViewController>();
    };
    WordListController* list = showList();
    list->presenter().printWords();
    driver.advance(1);
    // der Baum comes before das Haus, even though "das Haus" sorts first as plain text.
    EXPECT_EQ(exported, (std::vector<std::string> { "der Baum", "das Haus" }));
    // The export is pushed onto the list's navigation stack, not presented.
    EXPECT_EQ(list->navigationController()->viewControllers().size(), 2u);
}

// The setup screen and the list speak the interface language, not one fixed language.
TEST_F(WordListScreenTest, SetupAndListTextsFollowTheInterfaceLanguage)
{
    const struct {
        const char* language;
        const char* title;
        const char* start;
        const char* translation;
        const char* order;
    } cases[] = {
        { "en", "Word list", "Open word list", "Show translation", "Word order" },
        { "ru", "Слова в виде списка", "Открыть список слов", "Показывать перевод", "Порядок слов" },
        { "tr", "Kelime listesi", "Kelime listesini aç", "Çeviriyi göster", "Kelime sırası" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The interface language is read from the ui_language preference, and each case opens
        // fresh screens after setting it.
        prefs.standard().setString("ui_language", c.language);
        WordListSetupController* setup = showSetup();
        EXPECT_EQ(setup->title(), c.title);
        EXPECT_EQ(setup->btnStart().titleView()->text(), c.start);
        EXPECT_NE(driver.findText(c.translation), nullptr);
        EXPECT_NE(driver.findText(c.order), nullptr);
        // showList replaces the setup as root, so the list title is checked in the same language.
        EXPECT_EQ(showList()->title(), c.title);
    }
}

// The start button keeps its side margins on the screen it is first laid out on.
TEST_F(WordListScreenTest, TheSetupStartButtonKeepsItsSideMargins)
{
    WordListSetupController* setup = showSetup();
    const Rect screen = setup->view().bounds();
    const Rect button = setup->btnStart().frame();
    // The button sits 32 in from each side edge of the screen.
    EXPECT_DOUBLE_EQ(button.x(), 32);
    EXPECT_DOUBLE_EQ(button.maxX(), screen.width() - 32);
    EXPECT_LE(button.maxY(), screen.maxY());
}

TEST_F(WordListScreenTest, SetupButtonFadesInDisabledUntilACategoryIsChosenAndOpensTheList)
{
    // Stored before the setup opens, so the first load uses new and learned words.
    WordListSetupDefaults::shared().setSelectedWordStatuses({ WordStatus::NEW, WordStatus::LEARNED });
    WordListSetupController* setup = showSetup();
    EXPECT_EQ(setup->title(), "Word list");
    // The button is fully visible yet disabled while no category is chosen.
    EXPECT_DOUBLE_EQ(setup->btnStart().alpha(), 1);
    EXPECT_FALSE(setup->btnStart().enabled());
    EXPECT_EQ(setup->btnStart().titleView()->text(), "Open word list");

    // The second row of the categories section; the check on the opened list below shows it is
    // home.
    setup->onItemClick(*setup->adapter().dataSource()->sections().at(1).items.at(1));
    driver.advance(1);
    EXPECT_TRUE(setup->btnStart().enabled());
    ASSERT_TRUE(driver.tap(setup->btnStart()));
    driver.advance(1);
    auto* list = dynamic_cast<WordListController*>(setup->navigationController()->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedCategoriesIds, std::vector<std::string> { "home" });
    EXPECT_EQ(list->wordStatuses, (std::vector<WordStatus> { WordStatus::NEW, WordStatus::LEARNED }));

    // A status set without words fades the button out.
    setup->navigationController()->popViewController(false);
    driver.advance(1);
    // No seeded word is completely learned, so the button fades out: it is part way at 0.15 s and
    // gone after another second.
    setup->onStatusesSelected({ WordStatus::COMPLETELY_LEARNED });
    driver.advance(0.15);
    EXPECT_GT(setup->btnStart().presentationAlpha(), 0);
    EXPECT_LT(setup->btnStart().presentationAlpha(), 1);
    driver.advance(1);
    EXPECT_DOUBLE_EQ(setup->btnStart().alpha(), 0);
}

TEST_F(WordListScreenTest, SetupRowsOpenTheStatusSheetAndThePickers)
{
    std::optional<std::set<WordStatus>> sheet;
    std::function<void(const std::set<WordStatus>&)> reply;
    // The hook replaces the status sheet: it keeps the selection it was given and the callback, so
    // the test can reply in place of the user.
    wordListOpeners().wordStatusSelection = [&](ViewController&, const std::set<WordStatus>& selected, bool,
                                                std::function<void(const std::set<WordStatus>&)> onSelected) {
        sheet = selected;
        reply = std::move(onSelected);
    };
    WordListSetupController* setup = showSetup();
    const auto& settings = setup->adapter().dataSource()->sections().at(0).items;
    setup->onItemClick(*settings.at(0));
    ASSERT_TRUE(sheet);
    // Replying stores the choice through the shared setup defaults.
    reply({ WordStatus::NEW });
    driver.advance(1);
    EXPECT_EQ(WordListSetupDefaults::shared().selectedWordStatuses(), std::vector<WordStatus> { WordStatus::NEW });

    setup->onItemClick(*setup->adapter().dataSource()->sections().at(0).items.at(1));
    driver.advance(1);
    // The second settings row presents a picker of translation modes; its callback sets the mode,
    // and the test dismisses the picker by hand.
    auto* picker = dynamic_cast<PickerDialogController<WordListTranslationMode>*>(setup->presentedViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dialogTitle, std::optional<std::string>("Showing the translation"));
    picker->callback(WordListTranslationMode::ShowOnClick);
    picker->dismiss(false);
    driver.advance(1);
    EXPECT_EQ(setup->showTranslationMode, WordListTranslationMode::ShowOnClick);

    // The third settings row opens the order picker.
    setup->onItemClick(*setup->adapter().dataSource()->sections().at(0).items.at(2));
    driver.advance(1);
    auto* orders = dynamic_cast<PickerDialogController<WordListOrder>*>(setup->presentedViewController());
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->dialogTitle, std::optional<std::string>("Word order"));
}
