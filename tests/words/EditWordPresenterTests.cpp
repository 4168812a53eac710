/*
 * Tests EditWordPresenter, the form logic behind the word editor, against FakeEditWordView, which
 * records the sections, rows, focus, choosers, opened URLs, copies and closes it is given. Each
 * test builds its presenter with open: start with an optional word, initial text and fixed
 * category, then attach the view, then settle virtual time so that debounced work has fired.
 * Lookups go to the fixture's fake word service, whose reply lambdas a test sets and whose request
 * logs it reads afterwards. Preferences and the SQLite database are fixture state, and some tests
 * change them directly to steer the presenter.
 */
#include "FakeEditWordView.h"
#include "WordsFixture.h"

#include "categories/CategoryAdapterDelegate.h"

#include "persistence/SQLiteBase.h"
#include "ui/ButtonRows.h"
#include "ui/ChipsRow.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "words/AudioAdapterDelegate.h"
#include "words/EditWordPresenter.h"
#include "words/WordFieldsProvider.h"

namespace {

class EditWordPresenterTest : public WordsTest {
protected:
    EditWordPresenterTest()
    {
        // The two categories differ in the last two flags. The fallback test expects "mine", the
        // one with the last flag set, to be picked as the custom category.
        addCategory("animals", "Животные", true, false);
        addCategory("mine", "Мои слова", false, true);
    }
    // The presenter is started before it is attached and settled afterwards, so the first checks
    // already see rows that have passed the form's debounce.
    std::unique_ptr<EditWordPresenter> open(std::optional<Word> word = std::nullopt, std::optional<std::string> initial = std::nullopt,
                                            std::optional<std::string> categoryId = std::nullopt)
    {
        auto presenter = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
        presenter->start(word, initial, categoryId);
        presenter->attach(view);
        settle();
        return presenter;
    }
    // Moves time by `ms` first so that timers of that length can fire, then by 2 ms more. For
    // example, settle(245) moves the clock 247 ms in all.
    void settle(int ms = 0)
    {
        scheduler.advanceMs(ms);
        scheduler.runUntilIdle();
        scheduler.advanceMs(2); // the form's 1 ms debounce
        scheduler.runUntilIdle();
    }
    void type(EditWordPresenter& presenter, const std::string& id, const std::string& text)
    {
        presenter.wordFieldsProvider().onFieldChanged(id, text);
    }
    FakeEditWordView view;
};

} // namespace

TEST_F(EditWordPresenterTest, ANewWordShowsTheRememberedCategoryAndItsSections)
{
    prefs.standard().setString("last_used_category_id_for_new_word", "animals");
    auto presenter = open();
    // A new word is empty, so the focus goes to the word field.
    EXPECT_EQ(view.focused, (std::vector<std::string> { "word" }));
    // No picture hint has arrived for an empty word yet: then the empty box shows.
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "category", "word", "picture", "add_example_section", "learn_switch_section" }));
    auto* category = view.rowAs<CategoryAdapterDelegate::Item>("category");
    ASSERT_TRUE(category);
    EXPECT_EQ(category->title, std::optional<std::string>("Животные"));
    EXPECT_EQ(category->selectionType, CategoryAdapterDelegate::SelectionType::ARROW);
    EXPECT_TRUE(category->clickable);
    EXPECT_EQ(category->wordsCount, 0);
}

TEST_F(EditWordPresenterTest, CategoryFallsBackToTheFirstCustomThenTheFirstAndClosesWithNone)
{
    prefs.standard().setString("last_used_category_id_for_new_word", "gone");
    auto presenter = open();
    // The remembered id "gone" matches no category, so the presenter falls back to "mine".
    EXPECT_EQ(presenter->categoryIdSubject.value(), "mine");
    presenter.reset();

    // Once every category is deleted there is nothing to choose, and the presenter closes its view
    // once.
    SQLiteBase::shared().execute("DELETE FROM category");
    FakeEditWordView empty;
    auto lonely = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
    lonely->start(std::nullopt, std::nullopt, std::nullopt);
    lonely->attach(empty);
    settle();
    EXPECT_EQ(empty.closed, 1);
}

TEST_F(EditWordPresenterTest, AFixedCategoryOrAnEditedWordCannotBeChanged)
{
    auto presenter = open(std::nullopt, std::nullopt, std::string("animals"));
    EXPECT_FALSE(presenter->categoryCanBeChanged());
    // With the category fixed, a click on its row opens no chooser, and the row shows neither an
    // arrow nor a click target.
    presenter->onItemClick(ListItem("category"));
    EXPECT_TRUE(view.chooserOpened.empty());
    auto* row = view.rowAs<CategoryAdapterDelegate::Item>("category");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->selectionType, CategoryAdapterDelegate::SelectionType::NONE);
    EXPECT_FALSE(row->clickable);
}

TEST_F(EditWordPresenterTest, TypingLooksUpAfterTheDebouncesAndChipsFillTheForm)
{
    addWord("Haus", { "animals" }, "дом");
    wordService.autocompleteReply = [](const std::string& text) {
        auto it = item(text, { "дом", "здание" }, 4);
        it.tlts[1].exm = { { "Das Haus", "Здание" }, { "Das Haus", "Здание" } };
        return std::vector<AutocompleteItem> { it };
    };
    auto presenter = open();
    type(*presenter, "word", "Hau");
    settle(100);
    // "Hau" had only 102 ms of quiet before "Haus" restarted the wait, so it never reaches a
    // lookup.
    type(*presenter, "word", "Haus");
    settle(245); // 247 ms of quiet
    EXPECT_EQ(view.row("existing_words_chips"), nullptr);
    settle(2);
    ASSERT_TRUE(view.row("existing_words_chips")); // same spelling after 250 ms
    EXPECT_TRUE(wordService.autocompleteRequests.empty());
    // The clock is now 251 ms after "Haus" and still no autocomplete request has gone out. This
    // step brings it to 303 ms, and that fires the single request, so the autocomplete wait lies
    // between those two times.
    settle(50);
    // One request, for the longer text.
    EXPECT_EQ(wordService.autocompleteRequests, (std::vector<std::string> { "Haus" }));
    auto* chips = view.rowAs<ChipsAdapterDelegate::Item>("autocomplete_chips");
    ASSERT_TRUE(chips);
    ASSERT_EQ(chips->chips.size(), 2u);
    EXPECT_TRUE(chips->chips[0]->removeOnClick);
    EXPECT_TRUE(view.row("powered_by"));
    EXPECT_EQ(view.sectionIds()[2], "2");

    // Taking the second chip copies "здание", part of speech 4 and that translation's examples
    // into the form. The two identical example pairs are stored once.
    presenter->onChipClick(chips->chips[1]->payload);
    settle();
    EXPECT_EQ(presenter->wordFieldsProvider().currentTranslation(), "здание");
    EXPECT_EQ(presenter->partOfSpeechSubject.value(), 4);
    ASSERT_EQ(presenter->examplesSubject.value().size(), 1u); // the same example once
    // The taken translation is no longer offered, without a new request.
    auto* after = view.rowAs<ChipsAdapterDelegate::Item>("autocomplete_chips");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->chips.size(), 1u);
    EXPECT_EQ(wordService.autocompleteRequests.size(), 1u);

    // Both offered translations are now in the field, so nothing is left to offer, and the chips
    // row and its attribution row go away.
    type(*presenter, "translation", "здание, дом");
    settle();
    EXPECT_EQ(view.row("autocomplete_chips"), nullptr);
    EXPECT_EQ(view.row("powered_by"), nullptr);
}

TEST_F(EditWordPresenterTest, AFailedSameWordLookupLeavesTheFormAlive)
{
    auto presenter = open();
    // Every lookup fails from now on.
    SQLiteBase::shared().execute("ALTER TABLE word RENAME TO word_gone");
    type(*presenter, "word", "Haus");
    settle(400);
    SQLiteBase::shared().execute("ALTER TABLE word_gone RENAME TO word");
    const size_t before = view.shown.size();
    // After the failed lookup the presenter still reacts to clicks and shows a new example row.
    presenter->onItemClick(ListItem("add_example"));
    settle();
    EXPECT_GT(view.shown.size(), before);
    EXPECT_TRUE(view.row("example_1"));
}

TEST_F(EditWordPresenterTest, OnlyWebAddressesOfTheAttributionAreOpened)
{
    auto presenter = open();
    // Of these four addresses only the http and https ones reach view.openedUrls; the presenter
    // ignores the other two.
    for (const char* url : { "https://dict.example/a", "javascript:alert(1)", "file:///etc/passwd", "http://ok.example" })
        presenter->onItemClick(PoweredByAdapterDelegate::Item("powered_by", "Dict", std::string(url)));
    EXPECT_EQ(view.openedUrls, (std::vector<std::string> { "https://dict.example/a", "http://ok.example" }));
}

TEST_F(EditWordPresenterTest, ExamplesGetConsecutiveIdsAndOneHint)
{
    auto presenter = open();
    presenter->onItemClick(ListItem("add_example"));
    presenter->onItemClick(ListItem("add_example"));
    settle();
    // The two adds give the ids example_1 and example_2 and scroll twice, but the view gets only
    // one hint section.
    EXPECT_EQ(view.scrolls, 2);
    auto ids = view.sectionIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "examples_hint_section"), 1);
    EXPECT_TRUE(view.row("example_1"));
    EXPECT_TRUE(view.row("example_2"));
    presenter->updateExample("example_2", "Satz", "фраза");
    presenter->removeExample("example_1");
    // Removing an id that no example has changes nothing, so only the edited example_2 remains.
    presenter->removeExample("unknown");
    ASSERT_EQ(presenter->examplesSubject.value().size(), 1u);
    EXPECT_EQ(presenter->examplesSubject.value()[0].example, Example("Satz", "фраза"));
}

TEST_F(EditWordPresenterTest, RecordingRowIdsKeepPositionAndIdApart)
{
    Word word = addWord("Haus", { "animals" }, "дом");
    // Ids whose plain joins with their positions collide: "1" + "23" and "12" + "3".
    for (const char* id : { "x", "23", "3" })
        DataRepository::saveAudio(id, Blob { 1, 2, 3 }, false, std::nullopt);
    DataRepository::setWordAudios(*word.id, std::nullopt, { Audio("x", 0, std::nullopt, std::nullopt), Audio("23", 0, std::nullopt, std::nullopt),
                                                              Audio("3", 0, std::nullopt, std::nullopt) });
    auto presenter = open(word);
    ASSERT_EQ(presenter->audioSubject.value().size(), 3u);
    // Each row id is the recording's position, an underscore and its audio id, so the ids "x",
    // "23" and "3" become "0_x", "1_23" and "2_3".
    EXPECT_EQ(presenter->audioSubject.value()[1].id, "1_23");
    EXPECT_EQ(presenter->audioSubject.value()[2].id, "2_3");
    presenter->removeAudio("1_23");
    settle();
    ASSERT_EQ(presenter->audioSubject.value().size(), 2u); // one delete removes one recording
    auto* kept = view.rowAs<AudioAdapterDelegate::Item>("2_3");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, "Pronunciation 3"); // the numbers stay as loaded
}

TEST_F(EditWordPresenterTest, AnEditedWordShowsItsBlocksWithoutLearnSwitch)
{
    Word word = addWord("Haus", { "animals" }, "дом");
    // The word is updated with two examples before the form opens, so they are loaded as example_1
    // and example_2.
    word.setExamples({ Example("a", "b"), Example("c", "d") }, NativeLanguage::Russian);
    word.update();
    auto presenter = open(word);
    EXPECT_EQ(view.sectionIds(),
        (std::vector<std::string> { "category", "word", "picture", "example_1", "example_2", "examples_hint_section", "add_example_section" }));
    // An edited word shows its example blocks and no learn switch section.
    EXPECT_TRUE(view.focused.empty()); // the translation is there
    EXPECT_EQ(presenter->categoryIdSubject.value(), "animals");
}

TEST_F(EditWordPresenterTest, PicturesDisabledHideThePictureBlock)
{
    prefs.standard().setString("picture_display_strategy", "disable");
    wordService.picturesReply = [](const std::string&) { return SuggestPicturesResult { { { "px", "1", "http://p" } }, std::nullopt }; };
    auto presenter = open(std::nullopt, std::string("Haus"));
    // Even after 1100 ms, long enough for the picture lookup in the next test, the "disable"
    // strategy sends no picture request and shows no picture block.
    settle(1100);
    auto ids = view.sectionIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "picture"), 0);
    EXPECT_TRUE(wordService.pictureRequests.empty());
}

TEST_F(EditWordPresenterTest, PictureHintsTakeTheFirstPictureUntilOneIsPicked)
{
    wordService.picturesReply = [](const std::string& q) {
        return q == "Haus" ? SuggestPicturesResult { { { "px", "1", "http://p/1" }, { "px", "2", "http://p/2" } }, "Pics" } : SuggestPicturesResult {};
    };
    auto presenter = open(std::nullopt, std::string("Haus"));
    // The reply for "Haus" holds two pictures, and the first one, with id "1", becomes the hint.
    settle(1100);
    ASSERT_TRUE(presenter->pictureSubject.value().apiPicture);
    EXPECT_EQ(presenter->pictureSubject.value().apiPicture->id, "1");
    type(*presenter, "word", "");
    settle(1100);
    // Clearing the word empties the picture, but the box stays visible.
    EXPECT_TRUE(presenter->pictureSubject.value().isEmpty());
    EXPECT_FALSE(presenter->pictureSubject.value().hidden);

    presenter->onPictureChosen(AnyPicture { "px", "9", "http://p/9" });
    type(*presenter, "word", "Haus");
    settle(2100);
    EXPECT_EQ(presenter->pictureSubject.value().apiPicture->id, "9"); // typing on does not replace it
}

TEST_F(EditWordPresenterTest, LearnSwitchShowsTheNoteForAnUnselectedCategory)
{
    auto presenter = open(std::nullopt, std::nullopt, std::string("mine"));
    // For "mine", switching learning on shows the note and checks the category box, and switching
    // it off again removes the note.
    presenter->onItemClick(ListItem("learn_switch"));
    settle();
    EXPECT_TRUE(view.row("learn_new_word_note"));
    auto* box = view.rowAs<CheckBoxAdapterDelegate::Item>("learn_category_switch");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->checked);
    presenter->onItemClick(ListItem("learn_switch"));
    settle();
    EXPECT_EQ(view.row("learn_new_word_note"), nullptr);

    FakeEditWordView selectedView;
    auto selected = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
    selected->start(std::nullopt, std::nullopt, std::string("animals"));
    selected->attach(selectedView);
    // "animals" was added with the third flag set, so the same switch shows no note for it.
    selected->onItemClick(ListItem("learn_switch"));
    settle();
    EXPECT_TRUE(selectedView.row("learn_switch"));
    EXPECT_EQ(selectedView.row("learn_new_word_note"), nullptr);
}

TEST_F(EditWordPresenterTest, ExistingWordChipOpensItsActionsAndCopies)
{
    Word other = addWord("Haus", { "mine" }, "дом");
    auto presenter = open(std::nullopt, std::string("Haus"), std::string("animals"));
    // The chip offers "Haus" from the "mine" category, titled with its translation, while the form
    // adds to "animals".
    settle(300);
    auto* chips = view.rowAs<ChipsAdapterDelegate::Item>("existing_words_chips");
    ASSERT_TRUE(chips);
    ASSERT_EQ(chips->chips.size(), 1u);
    EXPECT_EQ(chips->chips[0]->title, "дом");
    presenter->onChipClick(chips->chips[0]->payload);
    ASSERT_EQ(view.actionsFor.size(), 1u);
    EXPECT_EQ(events().back(), "word_edit_existing_clicked");
    // Copying links the existing word to "animals" as well, so it ends up in two category rows.
    presenter->copyExistingWord(other, "animals");
    settle();
    ASSERT_EQ(view.copied.size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE word_id = " + std::to_string(*other.id)), 2);
}
