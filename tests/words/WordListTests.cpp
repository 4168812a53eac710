/*
 * Tests the word-list presenter against the in-memory database that WordsTest opens. Each test
 * seeds categories and words and loads the list through a ScriptedWordListPresenter attached to a
 * FakeWordListView. It then drains the test scheduler and inspects the last batch of sections the
 * view received. FakeWordListView keeps every showSections call in order, so a test can tell a new
 * render from an unchanged screen by counting renders. Its helpers find review rows in the latest
 * render by their plain word text. Actions that go through the repository are followed by
 * runUntilIdle before any assertion, while showTranslation and onWordEdited are checked right
 * away.
 */
#include "WordsFixture.h"

#include "core/ColorScheme.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "ui/ButtonRows.h"
#include "ui/LayoutRows.h"
#include "words/WordListPresenter.h"
#include "words/WordReviewAdapterDelegate.h"

#include <algorithm>

namespace {

using ReviewRow = WordReviewAdapterDelegate::Item;

// Every helper below reads shown.back(), so it needs at least one render to have happened before
// it is called.
class FakeWordListView : public WordListView {
public:
    // One entry per showSections call, oldest first; its size is the number of renders so far.
    std::vector<std::vector<SectionItem>> shown;
    int succeeded = 0;
    int actionsShown = 0;
    // actionsWord and copyTargets hold only the most recent showWordActions call; each call
    // overwrites them.
    Word actionsWord;
    std::vector<Category> copyTargets;
    // Stays empty until openPrint is called, so a test can tell "never printed" apart from
    // "printed an empty list".
    std::optional<std::vector<Word>> printed;

    void showSections(std::vector<SectionItem> sections) override { shown.push_back(std::move(sections)); }
    void showActionSucceeded() override { ++succeeded; }
    void showWordActions(const Word& word, const std::vector<Category>& targets) override
    {
        ++actionsShown;
        actionsWord = word;
        copyTargets = targets;
    }
    void openPrint(const std::vector<Word>& words) override { printed = words; }

    std::vector<std::string> sectionIds() const
    {
        std::vector<std::string> ids;
        for (const auto& section : shown.back())
            ids.push_back(section.id);
        return ids;
    }
    // Keeps only WordReviewAdapterDelegate rows, in section order; the loading row and the export
    // button fail the dynamic_cast and are skipped.
    std::vector<const ReviewRow*> rows() const
    {
        std::vector<const ReviewRow*> rows;
        for (const auto& section : shown.back())
            for (const auto& item : section.items)
                if (auto* row = dynamic_cast<const ReviewRow*>(item.get()))
                    rows.push_back(row);
        return rows;
    }
    std::vector<std::string> words() const
    {
        std::vector<std::string> texts;
        for (const ReviewRow* row : rows())
            texts.push_back(row->word.plainText());
        return texts;
    }
    // Returns the first row whose plain text matches, or null when no row in the latest render has
    // that text.
    const ReviewRow* row(const std::string& text) const
    {
        for (const ReviewRow* row : rows())
            if (row->word.plainText() == text)
                return row;
        return nullptr;
    }
};

// Fails the loads the test asks to fail.
class ScriptedWordListPresenter : public WordListPresenter {
public:
    using WordListPresenter::WordListPresenter;
    bool failCards = false;

protected:
    // When failCards is set, the load ends in an rx error and no cards are loaded; otherwise the
    // base presenter's query runs with the same order.
    rx::Single<std::vector<WordCardDataPtr>> loadCards(WordListOrder order) const override
    {
        if (failCards)
            return rx::Single<std::vector<WordCardDataPtr>>::error(rx::Error("disk I/O error"));
        return WordListPresenter::loadCards(order);
    }
};

// Resolves a status to its color through the same status-name lookup, so tests compare colors
// without hard-coding them.
platform::kit::Color colorOf(WordStatus status) { return ColorScheme::lookup(WordStatusHelper::statusColorName(status)); }

class WordListTest : public WordsTest {
protected:
    // "home" and "food" keep the default flags; "mine", "trip" and "unnamed" are created
    // unselected and custom, and "unnamed" has an empty name, which the copy-target test depends
    // on.
    WordListTest()
    {
        addCategory("home", "Дом");
        addCategory("food", "Еда");
        addCategory("mine", "Мои слова", false, true);
        addCategory("trip", "Поездка", false, true);
        addCategory("unnamed", "", false, true);
    }

    void setQueues(const Word& word, int recognition, int reproduction)
    {
        // Writes both queue columns directly, which changes the WordStatus the presenter filters
        // on; for example (0, 1) makes a NEW_IN_PROGRESS word and (2, 2) one listed under LEARNED.
        SQLiteBase::shared().execute("UPDATE word SET q_rec = ?, q_rep = ? WHERE id = ?", SQLParams { int64_t(recognition), int64_t(reproduction), *word.id });
    }

    // Attaching comes first so the loading row and the loaded sections both reach the view;
    // runUntilIdle then delivers the query result.
    void load(std::vector<WordStatus> statuses, std::vector<std::string> categories, WordListTranslationMode mode = WordListTranslationMode::Show,
        WordListOrder order = WordListOrder::Alphabet)
    {
        presenter.attach(view);
        presenter.load(mode, order, std::move(statuses), std::move(categories));
        scheduler.runUntilIdle();
    }

    // Looks the row up by text in the latest render and reports the text as a failure when it is
    // missing.
    const ListItem& item(const std::string& text)
    {
        const ReviewRow* row = view.row(text);
        EXPECT_NE(row, nullptr) << text;
        return *row;
    }

    Word wordOf(const std::string& text)
    {
        // The row's payload is the WordCardDataPtr the presenter built it from, so this returns
        // the word as currently held by the list, with its database id.
        return *std::any_cast<WordCardDataPtr>(static_cast<const ReviewRow&>(item(text)).payload)->word;
    }

    // Shared by most tests; tests that need a second load build their own presenter and view.
    ScriptedWordListPresenter presenter { repository, NativeLanguage::Russian };
    FakeWordListView view;
};

const std::vector<WordStatus> kNew { WordStatus::NEW };

} // namespace

TEST_F(WordListTest, LoadShowsTheLoadingRowThenTheExportRowAndOneRowPerWord)
{
    addWord("das Haus", { "home" }, "дом");
    presenter.attach(view);
    presenter.load(WordListTranslationMode::Show, WordListOrder::Alphabet, kNew, { "home" });
    // The loading section is pushed synchronously by load, before any scheduled work runs.
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.sectionIds(), std::vector<std::string> { "loading" });

    scheduler.runUntilIdle();
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "menu", "words" }));
    const auto& menu = view.shown.back().front().items;
    ASSERT_EQ(menu.size(), 1u);
    auto* print = dynamic_cast<const ButtonAdapterDelegate::Item*>(menu.front().get());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->id, "print");
    EXPECT_EQ(print->title, "Export to PDF");
    EXPECT_TRUE(print->disclosureIndicator);
    ASSERT_EQ(view.rows().size(), 1u);
    const ReviewRow& row = *view.rows().front();
    EXPECT_EQ(row.id, "word_" + std::to_string(*wordOf("das Haus").id));
    EXPECT_EQ(row.translation, "дом");
    // The word text keeps the normal text color; the status appears only through statusColor.
    EXPECT_EQ(row.word.runs().front().attributes.color, ColorScheme::textNormal());
    EXPECT_EQ(row.statusColor, colorOf(WordStatus::NEW));
}

TEST_F(WordListTest, TranslationModeDecidesWhetherRowsStartHidden)
{
    addWord("das Haus", { "home" }, "дом");
    addWord("der Baum", { "home" }, "дерево");
    // A fresh presenter and view for each mode keep one load's state from carrying over into the
    // next.
    for (auto [mode, hidden] : { std::pair { WordListTranslationMode::Show, false }, std::pair { WordListTranslationMode::ShowOnClick, true } }) {
        ScriptedWordListPresenter fresh { repository, NativeLanguage::Russian };
        FakeWordListView shown;
        fresh.attach(shown);
        fresh.load(mode, WordListOrder::Alphabet, kNew, { "home" });
        scheduler.runUntilIdle();
        ASSERT_EQ(shown.rows().size(), 2u);
        for (const ReviewRow* row : shown.rows())
            EXPECT_EQ(row->translationHidden, hidden) << rawValue(mode);
    }
}

TEST_F(WordListTest, AlphabeticalOrderLooksPastArticlesCaseAndAccents)
{
    for (const char* text : { "der Zug", "die Ärztin", "das apfelmus", "der Apfel", "Bett" })
        addWord(text, { "home" });
    load(kNew, { "home" });
    // Articles, case and the umlaut are ignored when sorting: "der Apfel" comes before "das
    // apfelmus", "die Ärztin" sorts as "Arztin" ahead of "Bett", and "der Zug" comes last.
    EXPECT_EQ(view.words(), (std::vector<std::string> { "der Apfel", "das apfelmus", "die Ärztin", "Bett", "der Zug" }));
}

TEST_F(WordListTest, RandomOrderListsTheSameWords)
{
    for (const char* text : { "der Zug", "die Ärztin", "der Apfel", "Bett" })
        addWord(text, { "home" });
    load(kNew, { "home" }, WordListTranslationMode::Show, WordListOrder::Random);
    auto texts = view.words();
    // Random order is not deterministic, so the list is sorted and only its membership is
    // compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string> { "Bett", "der Apfel", "der Zug", "die Ärztin" }));
}

TEST_F(WordListTest, StatusesCategoriesAndTranslationsDecideWhatIsListedEachWordOnce)
{
    // "halb" is made NEW_IN_PROGRESS, "beide" sits in both chosen categories, "ohne" loses its
    // translation and "fremd" is only in an unchosen category, so a NEW load over home and food
    // should find "beide" alone.
    const Word half = addWord("halb", { "home" });
    setQueues(half, 0, 1); // recognition new, reproduction in learning
    addWord("beide", { "home", "food" });
    const Word ohne = addWord("ohne", { "home" });
    SQLiteBase::shared().execute("UPDATE word SET rus = NULL WHERE id = ?", SQLParams { *ohne.id });
    addWord("fremd", { "mine" });

    load(kNew, { "home", "food" });
    EXPECT_EQ(view.words(), std::vector<std::string> { "beide" }) << "a word in two chosen categories is listed once";

    ScriptedWordListPresenter learning { repository, NativeLanguage::Russian };
    FakeWordListView shown;
    learning.attach(shown);
    learning.load(WordListTranslationMode::Show, WordListOrder::Alphabet, { WordStatus::NEW_IN_PROGRESS }, { "home" });
    scheduler.runUntilIdle();
    EXPECT_EQ(shown.words(), std::vector<std::string> { "halb" });
}

TEST_F(WordListTest, CopyTargetsAreTheOwnNamedCategoriesTheWordIsNotIn)
{
    addWord("das Haus", { "home", "mine" });
    addWord("der Baum", { "home" });
    load(kNew, { "home" });

    // onItemClick opens the word's action sheet synchronously, with no scheduler run.
    presenter.onItemClick(item("der Baum"));
    ASSERT_EQ(view.actionsShown, 1);
    EXPECT_EQ(view.actionsWord.word(), "der Baum");
    std::vector<std::string> ids;
    for (const auto& category : view.copyTargets)
        ids.push_back(*category.id);
    std::sort(ids.begin(), ids.end());
    // "der Baum" is only in "home", so the targets are the custom categories it is not in, minus
    // "unnamed"; "food" is not custom.
    EXPECT_EQ(ids, (std::vector<std::string> { "mine", "trip" })) << "the unnamed category is no target";

    presenter.onItemClick(item("das Haus"));
    ASSERT_EQ(view.copyTargets.size(), 1u);
    // "das Haus" is already in "mine", which leaves "trip" as its only target.
    EXPECT_EQ(*view.copyTargets.front().id, "trip");
}

TEST_F(WordListTest, RevealingATranslationChangesOnlyThatRow)
{
    addWord("das Haus", { "home" }, "дом");
    addWord("der Baum", { "home" }, "дерево");
    load(kNew, { "home" }, WordListTranslationMode::ShowOnClick);
    // The reveal re-renders immediately and keeps both sections; only the revealed row's flag
    // changes.
    presenter.showTranslation(item("das Haus"));
    EXPECT_FALSE(view.row("das Haus")->translationHidden);
    EXPECT_TRUE(view.row("der Baum")->translationHidden);
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "menu", "words" }));
}

TEST_F(WordListTest, MarkingAsKnownAndResettingRebuildTheRowFromTheChangedWord)
{
    addWord("das Haus", { "home" }, "дом");
    const Word baum = addWord("der Baum", { "home" }, "дерево");
    // Queues of 2 and 2 put "der Baum" under LEARNED, so the load that also asks for LEARNED lists
    // it.
    setQueues(baum, 2, 2);
    load({ WordStatus::NEW, WordStatus::LEARNED }, { "home" }, WordListTranslationMode::ShowOnClick);

    presenter.markAlreadyKnown(wordOf("das Haus"));
    scheduler.runUntilIdle();
    EXPECT_EQ(view.succeeded, 1);
    EXPECT_EQ(view.row("das Haus")->statusColor, colorOf(WordStatus::ALREADY_KNOWN));
    EXPECT_TRUE(view.row("das Haus")->translationHidden) << "the row keeps its hidden translation";
    // wordOf reads the row's payload, so this checks that the payload was swapped for the changed
    // word and not just recolored.
    EXPECT_EQ(WordStatusHelper::wordStatus(wordOf("das Haus")), WordStatus::ALREADY_KNOWN) << "so its sheet offers the reset";

    // Resetting without the flag gives NEW; the call with true below gives NEW_IN_PROGRESS.
    presenter.resetProgress(wordOf("der Baum"), false);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.succeeded, 2);
    EXPECT_EQ(view.row("der Baum")->statusColor, colorOf(WordStatus::NEW));

    presenter.resetProgress(wordOf("der Baum"), true);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.row("der Baum")->statusColor, colorOf(WordStatus::NEW_IN_PROGRESS));
}

TEST_F(WordListTest, CopyingLinksTheWordAndLeavesTheRows)
{
    addWord("das Haus", { "home" });
    load(kNew, { "home" });
    // The number of renders is recorded here so the test can show that copying only links the word
    // and never re-renders.
    const size_t renders = view.shown.size();
    presenter.copyWords({ *wordOf("das Haus").id }, "mine");
    scheduler.runUntilIdle();
    EXPECT_EQ(view.succeeded, 1);
    EXPECT_EQ(view.shown.size(), renders);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'mine'"), 1);
}

TEST_F(WordListTest, RemovingDropsTheRowsAndTheExportWordsAndTheLastRemovalShowsAnEmptyList)
{
    addWord("das Haus", { "home" });
    addWord("der Baum", { "home" });
    load(kNew, { "home" });

    presenter.removeWords({ *wordOf("das Haus").id });
    scheduler.runUntilIdle();
    EXPECT_EQ(view.words(), std::vector<std::string> { "der Baum" });
    // The export list follows removals: only the word still listed is printed.
    presenter.printWords();
    ASSERT_TRUE(view.printed);
    ASSERT_EQ(view.printed->size(), 1u);
    EXPECT_EQ(view.printed->front().word(), "der Baum");

    presenter.removeWords({ *wordOf("der Baum").id });
    scheduler.runUntilIdle();
    EXPECT_EQ(view.succeeded, 2);
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "menu", "words" }));
    EXPECT_TRUE(view.rows().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
    // The first item of the first section is the export button, so clicking it prints the
    // now-empty list.
    presenter.onItemClick(*view.shown.back().front().items.front());
    EXPECT_TRUE(view.printed->empty());
}

TEST_F(WordListTest, ALoadThatFindsNothingShowsTheExportRowAndNoWords)
{
    addWord("das Haus", { "home" });
    // The only word is NEW, so a load that asks only for LEARNED finds nothing yet still shows the
    // menu and words sections.
    load({ WordStatus::LEARNED }, { "home" });
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "menu", "words" }));
    EXPECT_TRUE(view.rows().empty());
}

TEST_F(WordListTest, AFailedLoadKeepsTheLoadingRow)
{
    addWord("das Haus", { "home" });
    // Set before load, so the failure hits the first load and the loading section is never
    // replaced.
    presenter.failCards = true;
    load(kNew, { "home" });
    EXPECT_EQ(view.sectionIds(), std::vector<std::string> { "loading" });
}

TEST_F(WordListTest, AnActionOnAWordDeletedElsewhereChangesNothingOnScreen)
{
    addWord("das Haus", { "home" });
    load(kNew, { "home" });
    const Word haus = wordOf("das Haus");
    // The row is deleted behind the presenter's back; the reset then finds no word, reports no
    // success, does not re-render and leaves the row in place.
    SQLiteBase::shared().execute("DELETE FROM word WHERE id = ?", SQLParams { *haus.id });
    const size_t renders = view.shown.size();
    presenter.resetProgress(haus, false);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.succeeded, 0);
    EXPECT_EQ(view.shown.size(), renders);
    EXPECT_EQ(view.words(), std::vector<std::string> { "das Haus" });
}

TEST_F(WordListTest, AnEditedWordShowsItsSavedTextWithTheTranslation)
{
    addWord("das Haus", { "home" }, "дом");
    load(kNew, { "home" }, WordListTranslationMode::ShowOnClick);
    Word edited = wordOf("das Haus");
    edited.setWord("das Hausboot");
    edited.rus = "плавучий дом";
    // onWordEdited re-renders synchronously, and the edited row shows its translation even in
    // ShowOnClick mode.
    presenter.onWordEdited(edited);
    const ReviewRow* row = view.row("das Hausboot");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->translation, "плавучий дом");
    EXPECT_FALSE(row->translationHidden);
}
