/*
 * Tests the setup presenter against a fake view that records every section list and state it is
 * shown, using a presenter whose status query can be made to fail. The fixture seeds four
 * categories, one without a Russian name, and four words, three of them learned. open attaches the
 * view and loads, and each step runs the fixture's scheduler until idle so the queried counts
 * arrive before the checks. Row lookups read the latest shown sections.
 */
#include "WordsFixture.h"

#include "categories/CategoryAdapterDelegate.h"
#include "core/PreferenceKeys.h"
#include "persistence/SQLiteBase.h"
#include "ui/ButtonRows.h"
#include "ui/TextRows.h"
#include "words/WordListSetupDefaults.h"
#include "words/WordListSetupPresenter.h"

namespace {

using S = WordStatus;
using CategoryRow = CategoryAdapterDelegate::Item;

// Keeps one showState call field by field; visible and enabled describe the start button.
struct State {
    std::vector<WordStatus> statuses;
    std::vector<std::string> ids;
    WordListTranslationMode mode;
    WordListOrder order;
    bool visible;
    bool enabled;
};

class FakeSetupView : public WordListSetupView {
public:
    std::vector<std::vector<SectionItem>> shown;
    std::vector<State> states;
    int translationPickers = 0;
    int orderPickers = 0;
    std::vector<std::string> pickerTitles;
    // Holds the selection the status sheet was opened with; it stays empty until a sheet is asked
    // for.
    std::optional<std::set<WordStatus>> statusSheet;
    bool statusSheetCompletelyLearned = false;

    void showSections(std::vector<SectionItem> sections) override { shown.push_back(std::move(sections)); }
    void showState(const std::vector<WordStatus>& statuses, const std::vector<std::string>& ids, WordListTranslationMode mode, WordListOrder order,
        bool visible, bool enabled) override
    {
        states.push_back({ statuses, ids, mode, order, visible, enabled });
    }
    void showTranslationModePicker(const std::vector<std::string>& titles, const std::vector<WordListTranslationMode>&, WordListTranslationMode) override
    {
        ++translationPickers;
        pickerTitles = titles;
    }
    void showOrderPicker(const std::vector<std::string>& titles, const std::vector<WordListOrder>&, WordListOrder) override
    {
        ++orderPickers;
        pickerTitles = titles;
    }
    void showWordStatusSelection(const std::set<WordStatus>& selected, bool hasCompletelyLearned) override
    {
        statusSheet = selected;
        statusSheetCompletelyLearned = hasCompletelyLearned;
    }

    std::vector<std::string> sectionIds() const
    {
        std::vector<std::string> ids;
        for (const auto& section : shown.back())
            ids.push_back(section.id);
        return ids;
    }
    const ListItem* row(const std::string& id) const
    {
        for (const auto& section : shown.back())
            for (const auto& item : section.items)
                if (item->id == id)
                    return item.get();
        return nullptr;
    }
    const CategoryRow* category(const std::string& id) const { return dynamic_cast<const CategoryRow*>(row(id)); }
    std::string subtitle(const std::string& id) const
    {
        auto* select = dynamic_cast<const SelectAdapterDelegate::Item*>(row(id));
        return select ? select->subtitle : "<none>";
    }
};

// Fails the queries the test asks to fail.
class ScriptedSetupPresenter : public WordListSetupPresenter {
public:
    using WordListSetupPresenter::WordListSetupPresenter;
    int failuresLeft = 0;

protected:
    rx::Single<StatusQueryResult> query(const std::set<WordStatus>& statuses) const override
    {
        if (failuresLeft > 0) {
            // query is const, so the counter is lowered through a const_cast; each failure uses up
            // one.
            --const_cast<ScriptedSetupPresenter*>(this)->failuresLeft;
            return rx::Single<StatusQueryResult>::error(rx::Error("disk I/O error"));
        }
        return WordListSetupPresenter::query(statuses);
    }
};

class WordListSetupTest : public WordsTest {
protected:
    WordListSetupTest()
    {
        addCategory("home", "Дом");
        addCategory("food", "Еда");
        addCategory("mine", "Мои слова", false, true);
        addCategory("english", "", false, false);
        // english keeps no Russian name, so it is left out of the listed categories.
        SQLiteBase::shared().execute("UPDATE category SET name_rus = NULL WHERE id = 'english'");
        learned(addWord("das Haus", { "home" }));
        learned(addWord("der Apfel", { "food", "mine" }));
        addWord("der Baum", { "home" });
        learned(addWord("the house", { "english" }));
    }

    // Both queues at 2 make a word learned, which is the status the defaults start from.
    void learned(const Word& word) { setQueues(word, 2, 2); }
    void setQueues(const Word& word, int recognition, int reproduction)
    {
        SQLiteBase::shared().execute("UPDATE word SET q_rec = ?, q_rep = ? WHERE id = ?", SQLParams { int64_t(recognition), int64_t(reproduction), *word.id });
    }

    void open()
    {
        presenter.attach(view);
        presenter.load();
        // Loading finishes only once the scheduler has run the query.
        scheduler.runUntilIdle();
    }
    void tap(const std::string& id)
    {
        const ListItem* row = view.row(id);
        ASSERT_NE(row, nullptr) << id;
        // Clicks go to the presenter as the view would report them, and then the scheduler
        // settles.
        presenter.onItemClicked(*row);
        scheduler.runUntilIdle();
    }
    void storeCategories(const std::string& text) { prefs.standard().setString(PreferenceKeys::wordListSetupSelectedCategories, text); }

    WordListSetupDefaults& defaults = WordListSetupDefaults::shared();
    ScriptedSetupPresenter presenter { repository, defaults, NativeLanguage::Russian };
    FakeSetupView view;
};

} // namespace

TEST_F(WordListSetupTest, FirstUseWithNothingLearnedShowsTheSettingsAndTheNoCategoriesText)
{
    // Resetting every queue leaves no learned word.
    SQLiteBase::shared().execute("UPDATE word SET q_rec = 0, q_rep = 0");
    presenter.attach(view);
    presenter.load();
    // Before the query runs, only the loading section is shown and no state is sent.
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.sectionIds(), std::vector<std::string> { "loading" });
    EXPECT_TRUE(view.states.empty());

    scheduler.runUntilIdle();
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "settings", "no_categories" }));
    EXPECT_EQ(view.subtitle("show_words"), "Learned");
    EXPECT_EQ(view.subtitle("show_translation"), "Right away");
    EXPECT_EQ(view.subtitle("order"), "Alphabetical");
    auto* text = dynamic_cast<const TextAdapterDelegate::Item*>(view.row("no_categories"));
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(view.states.empty());
    // With no categories, the button is hidden and disabled.
    EXPECT_FALSE(view.states.back().visible);
    EXPECT_FALSE(view.states.back().enabled);
}

TEST_F(WordListSetupTest, CategoriesWithCountsAndTheButtonFollowingTheSelection)
{
    open();
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "settings", "categories" }));
    const CategoryRow* all = view.category(WordListSetupPresenter::kSelectAllId);
    ASSERT_NE(all, nullptr);
    // The count of 2 is das Haus and der Apfel: the house sits only in english, which is not
    // listed, and der Baum is new.
    EXPECT_EQ(all->wordsCount, 2);
    EXPECT_FALSE(all->iconName);
    EXPECT_EQ(all->selectionType, CategoryAdapterDelegate::SelectionType::MULTI);
    ASSERT_NE(view.category("cat_home"), nullptr);
    // Only das Haus counts for home, since der Baum is new.
    EXPECT_EQ(view.category("cat_home")->wordsCount, 1);
    EXPECT_EQ(view.category("cat_home")->title, std::optional<std::string>("Дом"));
    EXPECT_TRUE(view.category("cat_home")->iconName);
    EXPECT_EQ(view.category("cat_english"), nullptr) << "a category without a native name is not listed";
    EXPECT_TRUE(view.states.back().visible);
    EXPECT_FALSE(view.states.back().enabled) << "nothing selected";

    // A tap selects the category, stores its id and enables the button; a second tap undoes all
    // three.
    tap("cat_home");
    EXPECT_TRUE(view.states.back().enabled);
    EXPECT_EQ(view.states.back().ids, std::vector<std::string> { "home" });
    EXPECT_TRUE(view.category("cat_home")->selected);
    EXPECT_EQ(defaults.selectedCategoriesIds(), std::vector<std::string> { "home" });

    tap("cat_home");
    EXPECT_FALSE(view.states.back().enabled);
    EXPECT_TRUE(defaults.selectedCategoriesIds().empty());
}

TEST_F(WordListSetupTest, AStatusSetWithoutWordsHidesTheCategoriesAndTheButton)
{
    open();
    // No word is completely learned, so the categories give way to the no_categories text and the
    // button is hidden; the choice is stored anyway.
    presenter.onStatusesSelected({ S::COMPLETELY_LEARNED });
    scheduler.runUntilIdle();
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "settings", "no_categories" }));
    EXPECT_FALSE(view.states.back().visible);
    EXPECT_EQ(defaults.selectedWordStatuses(), std::vector<S> { S::COMPLETELY_LEARNED });

    presenter.onStatusesSelected({ S::ALREADY_KNOWN, S::NEW });
    scheduler.runUntilIdle();
    // The subtitle names new before already known.
    EXPECT_EQ(view.subtitle("show_words"), "New, Already known");
    EXPECT_EQ(view.category("cat_home")->wordsCount, 1) << "der Baum is new";
}

TEST_F(WordListSetupTest, SelectAllComparesTheListedSelectionAndKeepsUnlistedIds)
{
    struct Case {
        const char* name;
        const char* stored;
        std::vector<std::string> after; // the stored ids after one tap on select-all
    };
    // Select-all compares only the listed ids food, home and mine. It clears them when all are
    // selected and otherwise adds the missing ones. Unlisted ids such as gone and zzz stay stored,
    // and the stored ids come back sorted.
    const std::vector<Case> cases {
        { "every listed one selected: cleared", "food,home,mine", {} },
        { "some listed ones: all listed", "home", { "food", "home", "mine" } },
        { "unlisted ids do not count and stay", "gone,home,zzz", { "food", "gone", "home", "mine", "zzz" } },
        { "all listed plus unlisted: the listed ones go", "food,gone,home,mine", { "gone" } },
    };
    for (const Case& c : cases) {
        storeCategories(c.stored);
        // A fresh presenter and view are made per case, so each load reads that case's stored ids.
        ScriptedSetupPresenter fresh { repository, defaults, NativeLanguage::Russian };
        FakeSetupView shown;
        fresh.attach(shown);
        fresh.load();
        scheduler.runUntilIdle();
        fresh.onItemClicked(*shown.row(WordListSetupPresenter::kSelectAllId));
        scheduler.runUntilIdle();
        EXPECT_EQ(defaults.selectedCategoriesIds(), c.after) << c.name;
        // Select-all shows as selected exactly when food, home and mine are all stored, which only
        // the second and third cases reach.
        const bool allListed = c.after.size() >= 3 && std::find(c.after.begin(), c.after.end(), "food") != c.after.end();
        EXPECT_EQ(shown.category(WordListSetupPresenter::kSelectAllId)->selected, allListed) << c.name;
        // Stored ids that are not listed never reach the state sent to the view.
        for (const auto& id : shown.states.back().ids)
            EXPECT_TRUE(id == "food" || id == "home" || id == "mine") << c.name << ": only listed ids go to the list, not " << id;
    }
}

TEST_F(WordListSetupTest, TheRowsOpenTheSheetsAndTheChoicesAreStoredAndRendered)
{
    learned(addWord("das Ende", { "home" }));
    // Queues of 4 and 4 make das Ende completely learned, so the status sheet is told such a word
    // exists.
    SQLiteBase::shared().execute("UPDATE word SET q_rec = 4, q_rep = 4 WHERE word = 'das Ende'");
    open();
    tap("show_words");
    ASSERT_TRUE(view.statusSheet);
    // The sheet opens with the current selection, which is learned by default.
    EXPECT_EQ(*view.statusSheet, std::set<S> { S::LEARNED });
    EXPECT_TRUE(view.statusSheetCompletelyLearned);

    tap("show_translation");
    EXPECT_EQ(view.translationPickers, 1);
    EXPECT_EQ(view.pickerTitles, (std::vector<std::string> { "Right away", "On tap" }));
    // The fake view only counts pickers, so the choice is fed to the presenter directly.
    presenter.onTranslationModeSelected(WordListTranslationMode::ShowOnClick);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.subtitle("show_translation"), "On tap");
    EXPECT_EQ(view.states.back().mode, WordListTranslationMode::ShowOnClick);

    tap("order");
    EXPECT_EQ(view.orderPickers, 1);
    EXPECT_EQ(view.pickerTitles, (std::vector<std::string> { "Alphabetical", "Random" }));
    presenter.onOrderSelected(WordListOrder::Random);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.subtitle("order"), "Random");
    tap("cat_food");

    // Reopened: every choice is there again.
    ScriptedSetupPresenter reopened { repository, defaults, NativeLanguage::Russian };
    FakeSetupView again;
    reopened.attach(again);
    reopened.load();
    scheduler.runUntilIdle();
    ASSERT_FALSE(again.states.empty());
    const State& state = again.states.back();
    EXPECT_EQ(state.mode, WordListTranslationMode::ShowOnClick);
    EXPECT_EQ(state.order, WordListOrder::Random);
    EXPECT_EQ(state.ids, std::vector<std::string> { "food" });
    EXPECT_EQ(state.statuses, std::vector<S> { S::LEARNED });
    EXPECT_TRUE(state.enabled);
}

TEST_F(WordListSetupTest, AFailedQueryKeepsTheScreenAndTheNextChoiceQueriesAgain)
{
    // The load's query fails, so the screen stays on loading.
    presenter.failuresLeft = 1;
    open();
    EXPECT_EQ(view.sectionIds(), std::vector<std::string> { "loading" });
    // The next status choice runs the query again, which now succeeds; home then counts der Baum,
    // the only new word there.
    presenter.onStatusesSelected({ S::NEW });
    scheduler.runUntilIdle();
    EXPECT_EQ(view.sectionIds(), (std::vector<std::string> { "settings", "categories" }));
    EXPECT_EQ(view.category("cat_home")->wordsCount, 1);
}
