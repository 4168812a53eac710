/*
 * Tests for saving the word form. They cover validation, the learn switch with the preferences and
 * analytics events it writes, repeated taps, a retry after a partial failure, storing gallery
 * pictures, editing an existing word, and forms left while work is pending. Each test opens an
 * EditWordPresenter on the fixture's database and types through the field provider. It then calls
 * insertWord or saveEditedWord and settles the scheduler before reading the view's records and
 * counting database rows.
 */
#include "FakeEditWordView.h"
#include "WordsFixture.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Md5.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "words/EditWordPresenter.h"
#include "words/WordFieldsProvider.h"

using platform::kit::Image;

namespace {

class SavingTest : public WordsTest {
protected:
    SavingTest()
    {
        platform::kit::Application::ensure();
        addCategory("animals", "Животные", true, false);
        addCategory("mine", "Мои слова", false, true);
    }
    // Calls start before attach and then settles, so the form's start-up loads are done before the
    // test types. By default the form adds a new word to the "mine" category.
    std::unique_ptr<EditWordPresenter> open(std::optional<Word> word = std::nullopt, std::optional<std::string> categoryId = std::string("mine"))
    {
        auto presenter = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
        presenter->start(word, std::nullopt, categoryId);
        presenter->attach(view);
        settle();
        return presenter;
    }
    // Runs the queued work, moves the fake clock 2 ms for work posted with a delay, then runs
    // whatever that released.
    void settle()
    {
        scheduler.runUntilIdle();
        scheduler.advanceMs(2);
        scheduler.runUntilIdle();
    }
    void fill(EditWordPresenter& presenter, const std::string& word, const std::string& translation)
    {
        // Goes through the field provider's change handler, the same path that typing takes,
        // instead of setting the word directly.
        presenter.wordFieldsProvider().onFieldChanged("word", word);
        presenter.wordFieldsProvider().onFieldChanged("translation", translation);
    }
    FakeEditWordView view;
};

} // namespace

TEST_F(SavingTest, BlankFieldsShakeAndWriteNothing)
{
    auto presenter = open();
    // Only the blank word field is shaken. The translation "дом" is filled, so it is left alone.
    fill(*presenter, " ", "дом");
    presenter->insertWord(std::nullopt);
    settle();
    EXPECT_EQ(view.shaken, (std::vector<std::vector<std::string>> { { "word" } }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
    EXPECT_TRUE(view.saved.empty());
}

TEST_F(SavingTest, LearnOnInAnUnselectedCategorySelectsItAndRemembersTheChoices)
{
    auto presenter = open();
    // The outer spaces in "  Haus " are trimmed before saving, giving "Haus".
    fill(*presenter, "  Haus ", "дом");
    presenter->learnSwitchSubject.onNext(true);
    presenter->insertWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    const Word& saved = view.saved[0];
    EXPECT_EQ(saved.word(), "Haus");
    EXPECT_EQ(saved.queueRecognition, 1);
    EXPECT_EQ(count("SELECT is_selected FROM category WHERE id = 'mine'"), 1);
    EXPECT_EQ(prefs.standard().getString("last_used_category_id_for_new_word").value_or(""), "mine");
    EXPECT_TRUE(prefs.standard().getBool("learn_added_word_checked").value_or(false));
    EXPECT_TRUE(prefs.standard().getBool("learn_category_when_learn_added_word_checked").value_or(false));
    // The learn-switch event is logged before the success event.
    EXPECT_EQ(events(), (std::vector<std::string> { "word_add_learn_checked", "word_add_success" }));
}

TEST_F(SavingTest, LearnOffInASelectedCategoryWritesOnlyTwoKeys)
{
    auto presenter = open(std::nullopt, std::string("animals"));
    fill(*presenter, "Hund", "собака");
    presenter->insertWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    EXPECT_EQ(view.saved[0].queueRecognition, 0);
    EXPECT_FALSE(prefs.standard().getBool("learn_added_word_checked").value_or(true));
    // With learn off, the third key is never written, so has_value is false rather than the stored
    // value being false.
    EXPECT_FALSE(prefs.standard().getBool("learn_category_when_learn_added_word_checked").has_value());
    EXPECT_EQ(events().front(), "word_add_learn_unchecked");
}

TEST_F(SavingTest, RepeatedTapsSaveOnce)
{
    auto presenter = open();
    fill(*presenter, "Haus", "дом");
    presenter->insertWord(std::nullopt);
    // The second tap comes before any queued work has run. The save is already in progress, and
    // only one row results.
    presenter->insertWord(std::nullopt);
    EXPECT_TRUE(presenter->isSaving());
    settle();
    presenter->insertWord(std::nullopt); // the form would have closed; a stray call after success
    settle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'Haus'"), 1);
    EXPECT_EQ(view.saveEnabled.front(), false);
}

TEST_F(SavingTest, ARetryAfterALaterStepFailedUpdatesTheWordRow)
{
    auto presenter = open();
    fill(*presenter, "Haus", "дом");
    // The picture step fails once: its table refuses new rows.
    SQLiteBase::shared().execute("CREATE TRIGGER no_pictures BEFORE INSERT ON picture BEGIN SELECT RAISE(ABORT, 'no'); END");
    const Image photo = Image::blank({ 20, 10 }, 1);
    presenter->onPictureChosen(photo);
    presenter->insertWord(photo);
    settle();
    // The word row was written before the picture step failed. So one row remains even though the
    // save is reported as failed, and the button is enabled again for a retry.
    EXPECT_EQ(view.failures, 1);
    EXPECT_TRUE(view.saved.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
    EXPECT_EQ(view.saveEnabled.back(), true);

    SQLiteBase::shared().execute("DROP TRIGGER no_pictures");
    // The retry changes the translation to show that the existing row is updated: the count stays
    // at one, while the saved word carries the new text and a picture.
    fill(*presenter, "Haus", "дом, здание");
    presenter->insertWord(photo);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
    EXPECT_EQ(view.saved[0].rus.value_or(""), "дом, здание");
    EXPECT_TRUE(view.saved[0].pictureId);
}

TEST_F(SavingTest, GalleryPicturesAreReducedStoredAsPngAndShared)
{
    auto presenter = open();
    fill(*presenter, "Haus", "дом");
    const Image photo = Image::blank({ 6000, 4000 }, 1);
    presenter->onPictureChosen(photo);
    presenter->insertWord(photo);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    ASSERT_TRUE(view.saved[0].pictureId);
    auto rows = SQLiteBase::shared().query("SELECT source, source_id, content, is_custom FROM picture");
    ASSERT_EQ(rows.size(), 1u);
    const auto& content = std::get<Blob>(rows[0].at("CONTENT"));
    const Image stored = Image::decode(content);
    // 6000 × 4000 is reduced to 640 wide with its ratio kept, so the height is 4000 × 640 / 6000 ≈
    // 426.67, hence the tolerance on the height.
    EXPECT_EQ(stored.size().width, 640);
    EXPECT_NEAR(stored.size().height, 426.67, 1);
    EXPECT_EQ(std::get<std::string>(rows[0].at("SOURCE")), "user");
    // The picture's source id is the upper-case hex MD5 of the stored bytes.
    EXPECT_EQ(std::get<std::string>(rows[0].at("SOURCE_ID")), platform::md5Hex(content.data(), content.size(), platform::HexCase::Upper));

    // A second form with its own view saves the same photo under another word. The stored bytes
    // are identical, and the picture table still holds a single row.
    FakeEditWordView second;
    auto other = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
    other->start(std::nullopt, std::nullopt, std::string("mine"));
    other->attach(second);
    other->wordFieldsProvider().onFieldChanged("word", "Hütte");
    other->wordFieldsProvider().onFieldChanged("translation", "хижина");
    other->onPictureChosen(photo);
    other->insertWord(photo);
    settle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 1); // same bytes, one row
}

TEST_F(SavingTest, APictureStillLoadingIsNotStored)
{
    auto presenter = open();
    fill(*presenter, "Haus", "дом");
    // A picture is chosen from a web address, but insertWord receives no image, so the word is
    // saved without a picture.
    presenter->onPictureChosen(AnyPicture { "px", "1", "http://127.0.0.1:1/p.png" });
    presenter->insertWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    EXPECT_FALSE(view.saved[0].pictureId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 0);
}

TEST_F(SavingTest, UpdateKeepsLearningFieldsCategoriesAndDropsARemovedPicture)
{
    Word word = addWord("Haus", { "animals" }, "дом");
    word.queueRecognition = 2;
    word.intervalRecognition = 86400;
    word.update();
    Word copy = word;
    DataRepository::setWordPicture(copy, "user", "ABC", Blob { 1, 2 }, true);
    // The form is opened on the word as loaded back from the database, with no category id, as an
    // edit.
    auto presenter = open(loadWord(*word.id), std::nullopt);
    fill(*presenter, "Haus", "дом, здание");
    presenter->onPictureDeleted();
    // The edit must keep queueRecognition and intervalRecognition, replace the translation, delete
    // the removed picture's row, leave the single category link and log only the edit event.
    presenter->saveEditedWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    auto stored = loadWord(*word.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->queueRecognition, 2);
    EXPECT_EQ(stored->intervalRecognition, 86400);
    EXPECT_EQ(stored->rus.value_or(""), "дом, здание");
    EXPECT_FALSE(stored->pictureId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE word_id = " + std::to_string(*word.id)), 1);
    EXPECT_EQ(events(), (std::vector<std::string> { "word_edit_save" }));
}

TEST_F(SavingTest, LongTextsSaveAsTyped)
{
    auto presenter = open();
    // A 10000-character word is checked as read back from the database, not only from the view's
    // record.
    const std::string longWord(10000, 'a');
    fill(*presenter, longWord, "дом");
    presenter->insertWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    EXPECT_EQ(loadWord(*view.saved[0].id)->word(), longWord);
}

TEST_F(SavingTest, AFormClosedWhileItsWorkIsInFlightRunsNothingOfIt)
{
    // The form is left while its save waits on the background queue, by detaching its view or by
    // destroying the presenter; a form destroyed before its view came drops its start-up loads.
    const struct {
        const char* name;
        bool destroy;
    } cases[] = { { "detached", false }, { "destroyed", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto presenter = open();
        fill(*presenter, "Haus", "дом");
        presenter->insertWord(std::nullopt);
        // Copy of the button states right after the tap's own step. Any later entry would mean
        // part of the save's outcome still ran after the form was left.
        const auto saveEnabled = view.saveEnabled;
        ASSERT_FALSE(saveEnabled.empty());
        EXPECT_FALSE(saveEnabled.back()) << "the tap's own step ran";
        if (c.destroy)
            presenter.reset();
        else
            presenter->detach();
        // Settling runs the queued save, yet nothing of its outcome may reach the view.
        settle();
        EXPECT_TRUE(view.saved.empty());
        EXPECT_EQ(view.failures, 0);
        EXPECT_EQ(view.saveEnabled, saveEnabled) << "no step of the save's outcome ran";
    }

    const Word stored = addWord("Baum", { "mine" });
    auto unattached = std::make_unique<EditWordPresenter>(EditWordDependencies { repository, wordService, settings });
    unattached->start(stored, std::nullopt, std::nullopt); // reads its recordings and its category
    unattached.reset();
    // Nothing is asserted here; settling only has to complete after the unattached presenter has
    // been destroyed.
    settle();
}

TEST_F(SavingTest, RecordingsThatCouldNotBeReadAreKeptWhenTheWordIsSaved)
{
    Word word = addWord("Haus", { "animals" }, "дом");
    // An audio row linked to the word gives it one recording that a careless save could lose.
    SQLiteBase::shared().execute("INSERT INTO audio (id, is_custom, content) VALUES ('a1', 0, x'0102')");
    SQLiteBase::shared().execute("INSERT INTO word_audio (word_id, audio_id, ord) VALUES (" + std::to_string(*word.id) + ", 'a1', 1)");
    // The form opens while the recordings cannot be read.
    SQLiteBase::shared().execute("ALTER TABLE word_audio RENAME TO word_audio_away");
    auto presenter = open(loadWord(*word.id), std::nullopt);
    // The table is renamed back before saving, so the save can write to it. The link count staying
    // at one shows the save kept the recording even though the form could not read it at open.
    SQLiteBase::shared().execute("ALTER TABLE word_audio_away RENAME TO word_audio");
    fill(*presenter, "Haus", "дом, здание");
    presenter->saveEditedWord(std::nullopt);
    settle();
    ASSERT_EQ(view.saved.size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_audio WHERE word_id = " + std::to_string(*word.id)), 1);
}
