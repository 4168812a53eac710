/*
 * Tests SearchPresenter against a fake view that records every render and every button state, with
 * time moved by the fixture's virtual scheduler. The fixture seeds three categories and three
 * words, and type() pushes text into the presenter's query subject and then advances the clock, so
 * each test controls the 400 ms debounce exactly. FailingSearchPresenter overrides the paged
 * search hook to fail a chosen number of reads. The tests cover debouncing and repeated text, row
 * ids and ordering, the empty and initial sections, literal matching of unusual characters,
 * recovery from a failed read, the refresh after a copy, paging and its interaction with newer
 * queries, word actions, taps on deleted words, and the word row item and cell.
 */
#include "WordsFixture.h"

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Label.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "words/SearchPresenter.h"
#include "words/WordAdapterDelegate.h"

#include <any>

namespace {

// Records the presenter's calls instead of drawing. shown keeps one section per render, and
// buttonVisible keeps each requested visibility in call order.
class FakeSearchView : public SearchView {
public:
    std::vector<SectionItem> shown; // one section per render
    std::vector<bool> buttonVisible;
    int actionsShown = 0;
    int copied = 0;
    std::vector<Category> lastTargets;
    // Each render must carry exactly one section. Only its first section is kept, which rowIds
    // reads.
    void showSections(std::vector<SectionItem> sections) override
    {
        EXPECT_EQ(sections.size(), 1u);
        shown.push_back(sections.front());
    }
    void setAddWordButtonVisible(bool visible) override { buttonVisible.push_back(visible); }
    void showWordActions(const Word&, const Category&, const std::vector<Category>& targets) override
    {
        ++actionsShown;
        lastTargets = targets;
    }
    void showCopySucceeded() override { ++copied; }
    void showWordGone() override { ++goneShown; }
    int goneShown = 0;

    // Reads the most recent render, so at least one render must have happened first.
    std::vector<std::string> rowIds() const
    {
        std::vector<std::string> ids;
        for (const auto& item : shown.back().items)
            ids.push_back(item->id);
        return ids;
    }
};

// Fails the searches the test asks to fail.
class FailingSearchPresenter : public SearchPresenter {
public:
    using SearchPresenter::SearchPresenter;
    // Mutable because the overridden search is const. Each failed read decrements it, so setting
    // it to 1 fails exactly the next read.
    mutable int failuresLeft = 0;

protected:
    // While failures remain, returns an error Single without touching the repository. After that,
    // it defers to the real paged search.
    rx::Single<DataRepository::SearchPage> search(const DataRepository::SearchCursor& from, int limit) const override
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            return rx::Single<DataRepository::SearchPage>::error(rx::Error("disk I/O error"));
        }
        return SearchPresenter::search(from, limit);
    }
};

class SearchTest : public WordsTest {
protected:
    SearchTest()
    {
        addCategory("home", "Дом");
        addCategory("mine", "Мои слова", false, true);
        addCategory("other", "Другие", false, true);
        // das Haus sits in two categories, so every match on it produces two rows, one per
        // category.
        haus = addWord("das Haus", { "home", "mine" }, "дом");
        hausaufgabe = addWord("die Hausaufgabe", { "home" }, "домашнее задание");
        addWord("der Baum", { "home" }, "дерево");
    }

    // Sends one query value and then lets msAfter milliseconds of virtual time pass, which is how
    // tests space keystrokes against the debounce.
    void type(const std::string& text, int msAfter)
    {
        presenter.querySubject.onNext(text);
        scheduler.advanceMs(msAfter);
    }

    Word haus;
    Word hausaufgabe;
    FailingSearchPresenter presenter { repository };
    FakeSearchView view;
};

} // namespace

TEST_F(SearchTest, OneSearchFourHundredMillisecondsAfterTheLastKeyAndNoneForRepeatedText)
{
    presenter.attach(view);
    scheduler.advanceMs(400);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown.back().id, "initial");
    EXPECT_EQ(view.buttonVisible.back(), false);

    // Each keystroke comes 300 ms after the previous one, so the 400 ms quiet period keeps
    // restarting. The last keystroke is followed by 300 ms, then 99 ms more (399 ms in total), and
    // only the final 1 ms completes the 400 ms.
    for (const char* text : { "h", "ha", "hau", "haus" })
        type(text, 300);
    scheduler.advanceMs(99);
    EXPECT_EQ(view.shown.size(), 1u) << "nothing before 400 ms of quiet";
    scheduler.advanceMs(1);
    scheduler.runUntilIdle();
    ASSERT_EQ(view.shown.size(), 2u);
    EXPECT_EQ(view.shown.back().id, "result_haus");
    EXPECT_EQ(view.buttonVisible.back(), true);

    // The same text again, and a change that comes back within the window, search nothing.
    type("haus", 500);
    type("haus", 500);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.shown.size(), 2u);
}

TEST_F(SearchTest, ResultSectionHasOneRowPerWordAndCategoryExactMatchFirst)
{
    presenter.attach(view);
    type("haus", 400);
    scheduler.runUntilIdle();
    ASSERT_FALSE(view.shown.empty());
    const SectionItem& section = view.shown.back();
    EXPECT_EQ(section.id, "result_haus");
    EXPECT_FALSE(section.hasTitle());
    const std::string h = std::to_string(*haus.id);
    const std::string a = std::to_string(*hausaufgabe.id);
    const auto ids = view.rowIds();
    ASSERT_EQ(ids.size(), 3u);
    // Row ids are "word_<wordId>_<categoryId>". The two exact-match rows for das Haus may come in
    // either category order, but both precede the partial match.
    EXPECT_EQ(ids[2], "word_" + a + "_home") << "the partial match comes after the exact one";
    EXPECT_TRUE((ids[0] == "word_" + h + "_home" && ids[1] == "word_" + h + "_mine")
        || (ids[0] == "word_" + h + "_mine" && ids[1] == "word_" + h + "_home"));

    auto* row = dynamic_cast<const WordAdapterDelegate::Item*>(section.items[2].get());
    ASSERT_NE(row, nullptr);
    // The row title is the category's name, and the payload carries the full SearchWord used when
    // the row is tapped.
    EXPECT_EQ(row->title, std::optional<std::string>("Дом"));
    EXPECT_EQ(row->word, platform::kit::AttributedText("die Hausaufgabe"));
    EXPECT_EQ(row->translation, "домашнее задание");
    ASSERT_NE(std::any_cast<SearchWord>(&row->payload), nullptr);
    EXPECT_EQ(std::any_cast<SearchWord>(row->payload).id, *hausaufgabe.id);
}

TEST_F(SearchTest, NothingFoundShowsSpacerTextAndTheButtonBlanksShowTheInitialState)
{
    presenter.attach(view);
    type("xyzzy", 400);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.shown.back().id, "empty");
    // A query with no matches renders a spacer and a text row, and the button shows so the learner
    // can add the word.
    EXPECT_EQ(view.rowIds(), (std::vector<std::string> { "space", "empty_result" }));
    auto* text = dynamic_cast<const TextAdapterDelegate::Item*>(view.shown.back().items[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, std::optional<std::string>(localized("search_nothing_found")));
    EXPECT_EQ(view.buttonVisible.back(), true);

    // The screen pushes trimmed text: blanks only arrive as the empty query.
    type("", 400);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.shown.back().id, "initial");
    EXPECT_TRUE(view.shown.back().items.empty());
    EXPECT_EQ(view.buttonVisible.back(), false);
}

TEST_F(SearchTest, OddTextIsMatchedLiterallyWithoutErrors)
{
    addWord("100% sicher", { "home" }, "наверняка");
    addWord("a_b", { "home" }, "подчёркивание");
    addWord("die Straße", { "home" }, "улица");
    presenter.attach(view);
    struct Case {
        std::string query;
        size_t rows; // 0: the nothing-found section
    };
    // "%" and "_" each match only the one word that contains them, so they are not used as
    // patterns. "ß" finds die Straße, and "ДОМ" matches the three rows whose translations contain
    // "дом" regardless of case: das Haus in two categories plus die Hausaufgabe. The quote, the
    // backslash, the emoji and a 500-character query must end in the nothing-found section rather
    // than an error.
    const std::vector<Case> cases {
        { "%", 1 }, { "_", 1 }, { "'", 0 }, { "\\", 0 }, { "😀", 0 }, { "ß", 1 }, { "İı", 0 }, { "ДОМ", 3 },
        { std::string(500, 'x'), 0 },
    };
    for (const Case& c : cases) {
        type(c.query, 400);
        scheduler.runUntilIdle();
        ASSERT_FALSE(view.shown.empty());
        if (c.rows == 0) {
            EXPECT_EQ(view.shown.back().id, "empty") << c.query;
        } else {
            // The section id embeds the query exactly as typed.
            EXPECT_EQ(view.shown.back().id, "result_" + c.query) << c.query;
            EXPECT_EQ(view.shown.back().items.size(), c.rows) << c.query;
        }
    }
}

TEST_F(SearchTest, AFailedSearchKeepsTheListAndTheNextQueryRuns)
{
    presenter.attach(view);
    type("haus", 400);
    scheduler.runUntilIdle();
    const size_t renders = view.shown.size();
    presenter.failuresLeft = 1;
    type("baum", 400);
    scheduler.runUntilIdle();
    // A failed read neither renders nor breaks the query stream, so the "haus" list stays and the
    // following "die" query still renders.
    EXPECT_EQ(view.shown.size(), renders) << "a failed search shows nothing new";
    EXPECT_EQ(view.shown.back().id, "result_haus");
    type("die", 400);
    scheduler.runUntilIdle();
    ASSERT_GT(view.shown.size(), renders);
    EXPECT_EQ(view.shown.back().id, "result_die");
}

TEST_F(SearchTest, CopyRefreshesAtOnceAndTheNewCategoryRowAppears)
{
    presenter.attach(view);
    type("hausaufgabe", 400);
    scheduler.runUntilIdle();
    ASSERT_EQ(view.rowIds().size(), 1u);
    presenter.copyWordToCategory(hausaufgabe, "other");
    // The copy re-runs the current query immediately, and hausaufgabe then shows one row for
    // "home" and one for "other".
    scheduler.runUntilIdle(); // no 400 ms wait: the refresh re-runs the current query
    EXPECT_EQ(view.copied, 1);
    EXPECT_EQ(view.rowIds().size(), 2u);
}

TEST_F(SearchTest, ALongResultShowsItsFirstRowsAndTheNextOnesAsTheListAsksForMore)
{
    // 3 exact matches of "haus" (das Haus in two categories is one of them), then 150 others.
    addWord("HAUS", { "home" }, "дом (прописными)");
    for (int i = 0; i < 150; ++i)
        addWord("das Haus " + std::to_string(1000 + i), { "home" }, "дом " + std::to_string(i));
    presenter.attach(view);
    type("haus", 400);
    scheduler.runUntilIdle();
    auto searchAll = [this](const std::string& query) {
        std::vector<SearchWord> hits;
        // The lambda returns whatever the subscription had delivered by the time subscribe
        // returned, and the test uses that full list as the expected order.
        const auto subscription = repository.searchWords(query).subscribe([&](const std::vector<SearchWord>& found) { hits = found; });
        return hits;
    };
    const auto all = searchAll("haus");
    ASSERT_EQ(all.size(), 154u);
    auto idsOf = [](const std::vector<SearchWord>& hits, size_t n) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < n && i < hits.size(); ++i)
            ids.push_back("word_" + std::to_string(hits[i].id) + "_" + hits[i].categoryId);
        return ids;
    };
    // The first page is exactly the head of the complete result, in the same order.
    EXPECT_EQ(view.rowIds(), idsOf(all, SearchPresenter::kFirstPageRows)) << "the first rows of the whole result, in its order";
    ASSERT_TRUE(presenter.hasMore());

    presenter.loadMore();
    // The second call arrives while the first page is still loading and is ignored, so only one
    // extra page of kNextPageRows is appended.
    presenter.loadMore(); // asked again while the rows are read: nothing more is read
    scheduler.runUntilIdle();
    EXPECT_EQ(view.rowIds(), idsOf(all, SearchPresenter::kFirstPageRows + SearchPresenter::kNextPageRows));
    EXPECT_EQ(view.shown.back().id, "result_haus");

    // A refresh reads as many rows as are shown; the last page ends the result.
    addWord("Hausboot", { "home" }, "плавучий дом");
    // After a new matching word is added, the refresh re-reads as many rows as were shown (first
    // page plus one more) from the updated result. The next loadMore then reaches its end, and
    // hasMore turns false.
    presenter.refresh();
    scheduler.runUntilIdle();
    const auto after = searchAll("haus");
    EXPECT_EQ(view.rowIds(), idsOf(after, SearchPresenter::kFirstPageRows + SearchPresenter::kNextPageRows));
    presenter.loadMore();
    scheduler.runUntilIdle();
    EXPECT_EQ(view.rowIds(), idsOf(after, after.size()));
    EXPECT_FALSE(presenter.hasMore());

    // Rows of a query no longer shown never join the list of a newer one.
    type("haus 10", 400);
    scheduler.runUntilIdle();
    // The page requested for "haus 10" may arrive after "baum" has been typed. It must be dropped,
    // leaving only the single Baum row.
    presenter.loadMore();
    type("baum", 400);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.shown.back().id, "result_baum");
    EXPECT_EQ(view.rowIds().size(), 1u);
}

TEST_F(SearchTest, WordActionsOfferOnlyOtherCustomCategories)
{
    presenter.attach(view);
    // A click on das Haus as it appears in "mine", using the word's real id.
    SearchWord inMine { *haus.id, "das Haus", "", "дом", "mine", "Мои слова" };
    presenter.onWordClicked(inMine);
    scheduler.runUntilIdle();
    ASSERT_EQ(view.actionsShown, 1);
    ASSERT_EQ(view.lastTargets.size(), 1u);
    // "home" and "mine" hold the word, and only "other" is offered as a copy target.
    EXPECT_EQ(view.lastTargets[0].id, std::optional<std::string>("other"));

    // No word has this id, so the presenter finds nothing and shows no actions.
    SearchWord gone { 999999, "weg", "", "", "home", "Дом" };
    presenter.onWordClicked(gone);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.actionsShown, 1) << "a word deleted elsewhere has no actions";
}

TEST_F(SearchTest, ATapOnAWordDeletedSinceTheListWasReadSaysSoAndReadsTheListAgain)
{
    presenter.attach(view);
    type("hausaufgabe", 400);
    scheduler.runUntilIdle();
    ASSERT_EQ(view.rowIds().size(), 1u);
    // Takes the payload of the row as rendered, before the word is deleted, just as a tap on that
    // row would deliver it.
    const SearchWord tapped = std::any_cast<SearchWord>(dynamic_cast<const WordAdapterDelegate::Item&>(*view.shown.back().items[0]).payload);
    auto removal = repository.removeWordsFromCategories({ *hausaufgabe.id }, std::nullopt).subscribe();
    scheduler.runUntilIdle();
    ASSERT_FALSE(loadWord(*hausaufgabe.id).has_value());

    presenter.onWordClicked(tapped);
    scheduler.runUntilIdle();
    EXPECT_EQ(view.goneShown, 1);
    EXPECT_EQ(view.actionsShown, 0);
    // After the notice, the list is read again and, with the word deleted, falls to the
    // nothing-found section.
    EXPECT_EQ(view.shown.back().id, "empty") << "the list no longer offers the word";
}

TEST(WordRow, PayloadTakesNoPartInTheContentAndTitlesCompare)
{
    using Item = WordAdapterDelegate::Item;
    // The last constructor argument is the payload. The next line shows it is ignored by
    // isContentTheSame, while a missing title, a different word or a different translation each
    // counts as changed content.
    const Item a("w", std::string("Cat"), platform::kit::AttributedText("Haus"), "дом", 1);
    EXPECT_TRUE(a.isContentTheSame(Item("w", std::string("Cat"), platform::kit::AttributedText("Haus"), "дом", 2)));
    EXPECT_FALSE(a.isContentTheSame(Item("w", std::nullopt, platform::kit::AttributedText("Haus"), "дом", 1)));
    EXPECT_FALSE(a.isContentTheSame(Item("w", std::string("Cat"), platform::kit::AttributedText("Hause"), "дом", 1)));
    EXPECT_FALSE(a.isContentTheSame(Item("w", std::string("Cat"), platform::kit::AttributedText("Haus"), "дома", 1)));
}

TEST(WordRow, ATitleGoingAbsentHidesTheCaptionAndClosesTheGap)
{
    WordAdapterDelegate delegate;
    WordAdapterDelegateCell cell;
    // Binding a titled item shows the caption with an 8-point top padding. The height measured at
    // width 320 serves as the baseline.
    delegate.bindItem(cell, WordAdapterDelegate::Item("w", std::string("Cat"), platform::kit::AttributedText("Haus"), "дом"), false);
    EXPECT_FALSE(cell.titleLabel->isHidden());
    EXPECT_EQ(cell.titleLabelTopPadding, 8);
    const double withTitle = cell.sizeThatFits({ 320, 0 }).height;
    // Rebinding the same cell without a title hides the caption and drops the padding to 0, so the
    // measured height shrinks.
    delegate.bindItem(cell, WordAdapterDelegate::Item("w", std::nullopt, platform::kit::AttributedText("Haus"), "дом"), true);
    EXPECT_TRUE(cell.titleLabel->isHidden());
    EXPECT_EQ(cell.titleLabelTopPadding, 0);
    EXPECT_LT(cell.sizeThatFits({ 320, 0 }).height, withTitle);
}
