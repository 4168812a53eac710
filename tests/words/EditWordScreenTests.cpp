/*
 * Runs the real word editing screen end to end. The fixture builds the EditWordViewController
 * modal over a presenter that uses its fake services, presents it on an offscreen window with a
 * phone device profile, and drives it with taps, typed text and key events while TestDriver
 * advances virtual time. Results are checked through the window's first responder and key focus,
 * the adapter's cells, the words handed to the Opener delegate, and row counts in the database.
 * The picker, report and info sheets are reached through the presented controllers and are
 * inspected directly.
 */
#include "WordsFixture.h"

#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "core/Localization.h"
#include "platform/services/RecordingFilePicker.h"
#include "ui/ChipsRow.h"
#include "ui/ModalInfoViewController.h"
#include "ui/TextEntryRows.h"
#include "ui/ToggleRows.h"
#include "words/EditWordViewController.h"
#include "words/WordExampleAdapterDelegate.h"
#include "words/WordFieldsProvider.h"
#include "words/PicturePickerViewController.h"
#include "words/ReportWordMistakeViewController.h"

#include <cstdlib>

using namespace platform::kit;

namespace {

// Collects each saved word so tests can check what the form handed back; copies are ignored.
class Opener : public EditWordViewControllerDelegate {
public:
    std::vector<Word> saved;
    void onWordSaved(const Word& word) override { saved.push_back(word); }
    void onExistingWordCopied(const Word&, const std::string&) override { }
};

// The form in an offscreen phone window, driven by taps and typing on virtual time.
class EditWordScreenTest : public WordsTest {
protected:
    // The root is a plain controller that the forms are presented on. "mine" is the only category,
    // so a form opened without a category id saves into it.
    EditWordScreenTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
        addCategory("mine", "Мои слова", false, true);
    }
    // Dismisses any form a test left open and advances time so the dismissal finishes while the
    // window still exists.
    ~EditWordScreenTest() override
    {
        if (rootViewController(window)->presentedViewController())
            rootViewController(window)->dismiss(false);
        driver.advance(1);
    }
    // The form's pointer is taken before the modal is moved into present, because afterwards
    // `modal` is empty. The navigation controller owns the form, so the returned reference holds
    // only while the modal stays presented. advance(1) lets the presentation and the first layout
    // finish.
    EditWordViewController& openForm(EditWordViewController::Options options)
    {
        auto presenter = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
        auto modal = EditWordViewController::makeModal(std::move(options), std::move(presenter));
        auto* form = static_cast<EditWordViewController*>(static_cast<NavigationController&>(*modal).topViewController());
        rootViewController(window)->present(std::move(modal), false);
        driver.advance(1);
        return *form;
    }
    // Returns null when no cell has that id or when the cell is of another type.
    static TextViewEditableAdapterDelegateCell* textCell(EditWordViewController& form, const char* id)
    {
        return dynamic_cast<TextViewEditableAdapterDelegateCell*>(form.adapter().cellForItem(id));
    }
    // A look at the screen when LEXAFY_WORDS_SCREENSHOTS names a folder.
    void photograph(const std::string& name)
    {
        if (const char* folder = std::getenv("LEXAFY_WORDS_SCREENSHOTS"))
            driver.renderPng(std::string(folder) + "/" + name + ".png");
    }
    bool isOpen() { return rootViewController(window)->presentedViewController() != nullptr; }

    // `driver` is built from `window`, so the window has to be declared first.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Opener opener;
};

} // namespace

TEST_F(EditWordScreenTest, AddingAWordByTypingAndSaving)
{
    wordService.autocompleteReply = [](const std::string& text) { return std::vector<AutocompleteItem> { item(text, { "дом", "здание" }) }; };
    auto& form = openForm({ .delegate = &opener });
    EXPECT_EQ(form.title(), "New word");
    // The keyboard comes up on the word after 0.5 s.
    auto* wordCell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(form.adapter().cellForItem("word"));
    ASSERT_TRUE(wordCell);
    EXPECT_TRUE(wordCell->textView->isFirstResponder());
    driver.type("Haus");
    // The 1.5 s covers the form's lookup debounce, so the autocomplete chips already have cells
    // when they are fetched.
    driver.advance(1.5);
    auto* chips = dynamic_cast<ChipsAdapterCell*>(form.adapter().cellForItem("autocomplete_chips"));
    ASSERT_TRUE(chips);
    ASSERT_EQ(chips->chips.size(), 2u);
    photograph("edit-word-add");

    // Without a translation the save shakes the field and keeps the form.
    form.onSaveClicked();
    driver.advance(1);
    EXPECT_TRUE(isOpen());
    // The rejected save leaves the form open and stores no row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);

    // Tapping the first chip fills the translation with "дом", and then the save goes through: the
    // form closes, the Opener gets the word, and it is linked to "mine".
    ASSERT_TRUE(driver.tap(*chips->chips[0]));
    driver.advance(1);
    EXPECT_EQ(form.presenter().wordFieldsProvider().currentTranslation(), "дом");
    form.onSaveClicked();
    driver.advance(2);
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(opener.saved.size(), 1u);
    EXPECT_EQ(opener.saved[0].word(), "Haus");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'mine'"), 1);
}

TEST_F(EditWordScreenTest, CancelSavesNothingAndTellsNobody)
{
    auto& form = openForm({ .categoryId = std::string("mine"), .delegate = &opener });
    driver.type("Haus");
    // Cancel discards the typed "Haus": nothing reaches the delegate or the database.
    form.onCancelClicked();
    driver.advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(opener.saved.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
}

// Escape closes an untouched form as Cancel does; once something is typed only Cancel or Save
// ends it, so a key never throws the typing away.
TEST_F(EditWordScreenTest, EscapeClosesTheFormOnlyWhileNothingIsTyped)
{
    // Nothing is typed into this form, so Escape closes it.
    openForm({ .categoryId = std::string("mine"), .delegate = &opener });
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_FALSE(isOpen());

    auto& form = openForm({ .categoryId = std::string("mine"), .delegate = &opener });
    driver.type("Haus");
    window.sendKey("Escape");
    driver.advance(1);
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(textCell(form, "word")->textView->text(), "Haus");
    form.onCancelClicked();
    driver.advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
}

TEST_F(EditWordScreenTest, ThePickerSearchesTheWordAndHandsBackAPicture)
{
    wordService.picturesReply = [](const std::string&) { return SuggestPicturesResult {}; };
    auto& form = openForm({ .categoryId = std::string("mine"), .initialWordStr = std::string("Haus"), .delegate = &opener });
    form.presenter().openPicturePicker();
    driver.advance(1);
    auto* navigation = dynamic_cast<NavigationController*>(form.presentedViewController());
    ASSERT_TRUE(navigation);
    auto* picker = dynamic_cast<PicturePickerViewController*>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // The picker is opened with the form's initial word as its query and search text. The empty
    // reply shows "Nothing found".
    EXPECT_EQ(picker->query, "Haus");
    EXPECT_EQ(picker->searchController().searchBar().text(), "Haus");
    EXPECT_EQ(picker->poweredByLabelText(), "Nothing found");
    photograph("edit-word-picker-nothing-found");
    picker->closeButtonClicked();
    driver.advance(1);
    // A picture handed back with its query updates both the form's last picker query and the
    // presenter's picture.
    form.pictureChosen(AnyPicture { "px", "7", "http://127.0.0.1:1/7.png" }, "Haus hell");
    EXPECT_EQ(form.lastPicturePickerQuery(), "Haus hell");
    EXPECT_EQ(form.presenter().pictureSubject.value().apiPicture->id, "7");
}

TEST_F(EditWordScreenTest, AGalleryFileThatIsNoPictureIsExplainedAndThePickerStays)
{
    platform::RecordingFilePicker files;
    platform::setFilePicker(&files);
    wordService.picturesReply = [](const std::string&) { return SuggestPicturesResult {}; };
    auto& form = openForm({ .categoryId = std::string("mine"), .initialWordStr = std::string("Haus"), .delegate = &opener });
    form.presenter().openPicturePicker();
    driver.advance(1);
    auto* navigation = dynamic_cast<NavigationController*>(form.presentedViewController());
    ASSERT_TRUE(navigation);
    auto* picker = dynamic_cast<PicturePickerViewController*>(navigation->topViewController());
    ASSERT_TRUE(picker);
    picker->pickFromGalleryClicked();
    // The stub file picker answers the gallery request with a failure and its message; the picker
    // shows that message in an alert.
    ASSERT_TRUE(files.answerPhoto({ platform::PickOutcome::Failed, {}, "The file \"notes.txt\" is not an image." }));
    driver.advance(1);
    auto* alert = dynamic_cast<AlertController*>(picker->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "The file \"notes.txt\" is not an image.");
    photograph("edit-word-picker-not-an-image");
    alert->tapAction(0);
    driver.advance(1);
    // Dismissing the alert leaves the same navigation controller presented, with the picker still
    // on top.
    EXPECT_EQ(form.presentedViewController(), navigation);
    EXPECT_EQ(navigation->topViewController(), picker);
    platform::setFilePicker(nullptr);
}

TEST_F(EditWordScreenTest, TheReportOpensWithSendOff)
{
    auto modal = ReportWordMistakeViewController::create("Haus", "дом",
        std::make_unique<ReportWordMistakePresenter>("Haus", "дом", repository, wordService, settings));
    auto* report = static_cast<ReportWordMistakeViewController*>(static_cast<NavigationController&>(*modal).topViewController());
    rootViewController(window)->present(std::move(modal), false);
    driver.advance(1);
    // Send stays disabled until the comment field has text.
    EXPECT_FALSE(report->isSendEnabled());
    report->onTextChanged("comment", "typo");
    EXPECT_TRUE(report->isSendEnabled());
    photograph("edit-word-report");
}

TEST_F(EditWordScreenTest, TheLearnSwitchInfoExplainsInAnInfoSheetWithoutAButton)
{
    auto& form = openForm({ .delegate = &opener });
    form.onInfoButtonClicked(SwitchAdapterDelegate::Item("learn_switch", "", false));
    driver.advance(1);
    auto* info = dynamic_cast<ModalInfoViewController*>(form.presentedViewController());
    ASSERT_NE(info, nullptr);
    // The sheet's title and text come from the localization keys for the learn switch, and it has
    // no accept button.
    EXPECT_EQ(info->titleString, std::optional<std::string>(localized("add_word_start_learning_this_word")));
    EXPECT_EQ(info->text->plainText(), localized("add_word_start_learning_this_word_hint"));
    EXPECT_FALSE(info->acceptButtonTitle);
    info->dismiss(false);
    driver.advance(1);
}

// The learner clicks into an example's translation: the form keeps no room for a keyboard and
// stays where it is, so the text typed lands in the field aimed at.
TEST_F(EditWordScreenTest, FocusingAnExampleMovesNothingAndTheTextLandsThere)
{
    Word word = addWord("Hund", { "mine" }, "собака");
    word.setExamples({ { "Der #Hund# bellt.", "Собака лает." }, { "Mein Hund schläft.", "" } }, NativeLanguage::Russian);
    auto& form = openForm({ .categoryId = std::string("mine"), .word = word, .delegate = &opener });
    // The form gives the word field the focus on opening; resigning it here makes the tap below
    // the only change of focus.
    if (View* focused = window.firstResponder())
        focused->resignFirstResponder();
    driver.advance(1);
    WordExampleAdapterDelegateCell* second = nullptr;
    for (TableViewCell* cell : form.tableView().visibleCells())
        if (auto* example = dynamic_cast<WordExampleAdapterDelegateCell*>(cell); example && example->exampleTextView->text() == "Mein Hund schläft.")
            second = example;
    ASSERT_NE(second, nullptr);
    // The offset and inset are recorded before the tap so the checks can show that the table
    // neither scrolled nor made room.
    const Point offset = form.tableView().contentOffset();
    const EdgeInsets inset = form.tableView().contentInset();

    ASSERT_TRUE(driver.tap(*second->exampleTranslationView));
    driver.advance(1);
    EXPECT_TRUE(second->exampleTranslationView->isFirstResponder());
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    EXPECT_EQ(form.tableView().contentOffset(), offset);
    EXPECT_EQ(form.tableView().contentInset(), inset);
    driver.type("Моя");
    EXPECT_EQ(second->exampleTranslationView->text(), "Моя");
    EXPECT_EQ(second->exampleTextView->text(), "Mein Hund schläft.");
}

// The word and its translation hold one line: Return goes on to the next field instead of adding a
// line, pasted line breaks do not stay, and what is stored has none at either end. "Add an example"
// puts the typing into the new example's sentence.
TEST_F(EditWordScreenTest, ReturnMovesOnAndNoLineBreakIsStoredAndANewExampleTakesTheTyping)
{
    auto& form = openForm({ .delegate = &opener });
    auto cell = [&](const char* id) { return textCell(form, id); };
    ASSERT_TRUE(cell("word") && cell("transcription") && cell("translation"));
    ASSERT_TRUE(cell("word")->textView->isFirstResponder());
    // The typed line break moves the focus to the transcription instead of entering the text.
    driver.type("Haus\n");
    EXPECT_EQ(cell("word")->textView->text(), "Haus");
    EXPECT_TRUE(cell("transcription")->textView->isFirstResponder());
    window.sendKey("Return");
    ASSERT_TRUE(cell("translation")->textView->isFirstResponder());
    // The pasted text has breaks at both ends and a CRLF in the middle: the outer ones are dropped
    // and the inner one becomes a single space.
    platform::kit::Clipboard::setText("\nдом\r\nздание\n");
    window.sendKey("Ctrl+V");
    EXPECT_EQ(cell("translation")->textView->text(), "дом здание");
    // Return on the translation, the last single-line field, leaves no first responder.
    window.sendKey("Return");
    EXPECT_EQ(window.firstResponder(), nullptr);

    // "Add an example", from the keyboard.
    TableViewCell* add = nullptr;
    // Presses Tab up to 30 times until the key focus reaches the add_example cell. The cell is
    // looked up again after each press because it may not exist until it scrolls into view.
    for (int i = 0; i < 30 && (!add || window.keyFocus() != add); ++i) {
        window.sendKey("Tab");
        add = form.adapter().cellForItem("add_example");
    }
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(window.keyFocus(), add);
    window.sendKey("Return");
    driver.advance(1);
    WordExampleAdapterDelegateCell* example = nullptr;
    // Walks up the superviews from the first responder to find the example cell that contains it.
    for (View* v = window.firstResponder(); v && !example; v = v->superview())
        example = dynamic_cast<WordExampleAdapterDelegateCell*>(v);
    ASSERT_NE(example, nullptr);
    EXPECT_EQ(window.firstResponder(), example->exampleTextView);
    EXPECT_EQ(example->exampleTextView->text(), "");

    // A line break typed by a screen that bypasses the field is still not stored.
    form.onTextChanged("word", "\nHaus \n");
    form.onSaveClicked();
    driver.advance(2);
    ASSERT_EQ(opener.saved.size(), 1u);
    EXPECT_EQ(opener.saved[0].word(), "Haus");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'Haus'"), 1);
}

// Tab from a field goes to the next field: a filled field's clear button is no stop, an example's
// "−" comes after both its fields, and typing on the "−" removes nothing.
TEST_F(EditWordScreenTest, TabGoesFromFieldToFieldAndTypingRemovesNothing)
{
    auto& form = openForm({ .delegate = &opener });
    auto cell = [&](const char* id) { return textCell(form, id); };
    ASSERT_TRUE(cell("word") && cell("transcription") && cell("translation"));
    ASSERT_TRUE(cell("word")->textView->isFirstResponder());
    driver.type("Haus");
    // The clear button shows once the field has text, yet the next Tab still skips it.
    ASSERT_FALSE(cell("word")->clearButton->isHidden());
    window.sendKey("Tab");
    ASSERT_TRUE(cell("transcription")->textView->isFirstResponder());
    driver.type("haʊs");
    window.sendKey("Tab");
    ASSERT_TRUE(cell("translation")->textView->isFirstResponder());
    driver.type("дом");
    EXPECT_EQ(cell("word")->textView->text(), "Haus");
    EXPECT_EQ(cell("transcription")->textView->text(), "haʊs");
    EXPECT_EQ(cell("translation")->textView->text(), "дом");

    TableViewCell* add = nullptr;
    for (int i = 0; i < 30 && (!add || window.keyFocus() != add); ++i) {
        window.sendKey("Tab");
        add = form.adapter().cellForItem("add_example");
    }
    ASSERT_EQ(window.keyFocus(), add);
    window.sendKey("Return");
    driver.advance(1);
    WordExampleAdapterDelegateCell* example = nullptr;
    for (View* v = window.firstResponder(); v && !example; v = v->superview())
        example = dynamic_cast<WordExampleAdapterDelegateCell*>(v);
    ASSERT_NE(example, nullptr);
    driver.type("Das Haus ist groß.");
    window.sendKey("Tab");
    // Tab goes from the example's sentence to its translation, then to its delete button.
    ASSERT_EQ(window.firstResponder(), example->exampleTranslationView);
    driver.type("Дом большой.");
    window.sendKey("Tab");
    EXPECT_EQ(window.keyFocus(), example->deleteButton);
    // Typing while the delete button has key focus changes neither field and keeps the example.
    driver.type("Ещё одно");
    driver.advance(1);
    EXPECT_EQ(example->exampleTextView->text(), "Das Haus ist groß.");
    EXPECT_EQ(example->exampleTranslationView->text(), "Дом большой.");
    form.onSaveClicked();
    driver.advance(2);
    ASSERT_EQ(opener.saved.size(), 1u);
    EXPECT_EQ(opener.saved[0].transcription, "haʊs");
    // The transcription typed earlier is saved with the word, together with the single example.
    EXPECT_EQ(opener.saved[0].examples(NativeLanguage::Russian).size(), 1u);
}
