/*
 * Tests the repository's read queries: transcription and status counts, category word lists in
 * each order, search, and the browse cards built for a session. Each test adds categories and
 * words through the fixture, sometimes edits columns with raw SQL to reach states the helpers do
 * not produce, and checks what the repository returns and logs. Several tests push the reader into
 * failure modes: an unreadable native-language setting, a row no word can be built from, a
 * shutdown that begins mid-read, and a by-status comparison that is not transitive. The browse
 * tests also check that cards share one object per category and per guessing candidate rather than
 * each holding copies.
 */
#include "RepositoryFixture.h"

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"

#include <sqlite3.h>

namespace {

// The fixture's fixed clock time in whole seconds, used to place schedules relative to now.
constexpr int64_t kT = static_cast<int64_t>(RepositoryTest::kNow);

class Browse : public RepositoryTest {
protected:
    // Two categories, the second added with false as the helper's last argument.
    Browse() { addCategory("a", "Альфа"); addCategory("b", "Бета", false); }
};

// Reduces words to their text so an order can be compared as a plain list.
std::vector<std::string> texts(const std::vector<Word>& words)
{
    std::vector<std::string> out;
    for (const auto& w : words)
        out.push_back(w.word());
    return out;
}

} // namespace

TEST_F(Browse, TranscriptionAndStatusCounts)
{
    EXPECT_FALSE(valueOf(repository.hasWordsWithTranscription()));
    // With the connection closed, an empty status list must still return 0, which only works if no
    // statement is run for it.
    SQLiteBase::shared().close(); // no statement may run for an empty list
    EXPECT_EQ(valueOf(repository.countWordsWithStatuses({})), 0);
    // Reopens a fresh in-memory database and recreates the schema and category, since closing
    // dropped everything.
    EXPECT_TRUE(SQLiteBase::shared().open(":memory:"));
    EXPECT_TRUE(Schema::create(SQLiteBase::shared()));
    addCategory("a", "Альфа");
    auto empty = addWord("leer", {"a"});
    SQLiteBase::shared().execute("UPDATE word SET transcription = '' WHERE id = ?", SQLParams {*empty.id});
    // Added with no translation, so its transcription must not count either.
    auto untranslated = addWord("ohne", {"a"}, std::nullopt);
    SQLiteBase::shared().execute("UPDATE word SET transcription = 'x' WHERE id = ?", SQLParams {*untranslated.id});
    // A transcription that is an empty string and one on an untranslated word both leave the
    // answer false.
    EXPECT_FALSE(valueOf(repository.hasWordsWithTranscription()));
    SQLiteBase::shared().execute("UPDATE word SET transcription = 'y' WHERE id = ?", SQLParams {*empty.id});
    EXPECT_TRUE(valueOf(repository.hasWordsWithTranscription()));

    // The two words added with extra status arguments count under the other two statuses, while
    // only one word counts as new.
    addWord("gelernt", {"a"}, "п", 2, 1);
    addWord("fertig", {"a"}, "п", 4, 4);
    EXPECT_EQ(valueOf(repository.countWordsWithStatuses({WordStatus::NEW})), 1);
    EXPECT_EQ(valueOf(repository.countWordsWithStatuses({WordStatus::NEW_IN_PROGRESS, WordStatus::COMPLETELY_LEARNED})), 2);
}

// A stored native language that cannot be read names no column: nothing is built around an empty
// name, and the browse cards fail instead of passing for "no words".
TEST_F(Browse, AnUnreadableNativeLanguageBuildsNoStatement)
{
    auto hund = addWord("Hund", {"a"});
    SQLiteBase::shared().execute("UPDATE word SET transcription = 'hʊnt' WHERE id = ?", SQLParams {*hund.id});
    // Both stored values must fail in the same quiet way, with nothing logged.
    for (const char* stored : {"???", ""}) {
        SCOPED_TRACE(stored);
        setSetting("native_language", stored);
        platform::LogCapture log;
        EXPECT_FALSE(valueOf(repository.hasWordsWithTranscription()));
        EXPECT_EQ(valueOf(repository.countWordsWithStatuses({WordStatus::NEW})), 0);
        EXPECT_TRUE(repository.selectCategoryWords("a", CategoryWordOrder::Default).empty());
        // Only getBrowseWords reports the problem, as a localized error; the other calls just
        // return nothing.
        EXPECT_EQ(errorOf(repository.getBrowseWords(std::nullopt, std::nullopt, {"a"}, BrowseWordsOrder::None, false, WordCardMode::Recognition)),
                  localized("browse_no_native_language"));
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    }
}

// A row no word can be made of is left out of the result, and the log says so.
TEST_F(Browse, AnUnreadableWordRowIsLoggedAndLeftOut)
{
    const auto good = addWord("Haus", {"a"}, "дом");
    const auto bad = addWord("das Haus", {"a"}, "дом");
    // Replaces the rus column's text with a one-byte blob so the row can no longer be read as a
    // word.
    SQLiteBase::shared().execute("UPDATE word SET rus = x'01' WHERE id = ?", SQLParams {*bad.id});
    platform::LogCapture log;
    const auto same = valueOf(repository.findSameWords("Haus"));
    ASSERT_EQ(same.size(), 1u);
    // The readable word is still returned, proving one bad row does not fail the whole query.
    EXPECT_EQ(same[0].word.id, good.id);
    EXPECT_TRUE(log.contains("Unreadable word row: ")) << "nothing logged";
}

TEST_F(Browse, SearchPutsExactMatchesFirst)
{
    addCategory("c", "Гамма");
    addWord("Haushalt", {"a"}, "хозяйство");
    addWord("Haus", {"a", "c"}, "дом");
    addWord("Rathaus", {"a"}, "ратуша");
    addWord("Baum", {"a"}, "haus"); // exact by translation
    // Added with no translation, so search skips it even though it contains the text.
    addWord("Hausaufgabe", {"a"}, std::nullopt);
    // Matching ignores case: the upper-case query finds every spelling.
    auto hits = valueOf(repository.searchWords("HAUS"));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& hit : hits)
        got.emplace_back(hit.word, hit.categoryId);
    // Exact matches on word or translation come first, then the partial ones; a word in two
    // categories gives one hit per category.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>> {
                       {"Baum", "a"}, {"Haus", "a"}, {"Haus", "c"}, {"Haushalt", "a"}, {"Rathaus", "a"}}));
    // The two hits for the word in two categories are the same word and share its id.
    EXPECT_EQ(hits[1].id, hits[2].id);
    EXPECT_EQ(hits[1].translation, "дом");
    EXPECT_EQ(hits[1].categoryName, "Альфа");
    // A word with no transcription reports an empty string rather than being left out.
    EXPECT_EQ(hits[1].transcription, "");
}

TEST_F(Browse, SearchTreatsWildcardsAndQuotesAsText)
{
    addWord("it's", {"a"});
    addWord("50% Rabatt", {"a"});
    addWord("a_b", {"a"});
    addWord("axb", {"a"});
    EXPECT_EQ(valueOf(repository.searchWords("it's")).size(), 1u);
    // % and _ are matched as literal characters, so each finds only the word that contains it.
    EXPECT_EQ(valueOf(repository.searchWords("%")).size(), 1u);
    auto underscore = valueOf(repository.searchWords("_"));
    ASSERT_EQ(underscore.size(), 1u);
    EXPECT_EQ(underscore.front().word, "a_b");
    // Text built to look like SQL matches nothing, so the quote reaches the query only as data.
    EXPECT_TRUE(valueOf(repository.searchWords("') OR 1=1 --")).empty());
}

TEST_F(Browse, CategoryWordOrders)
{
    addWord("der Zebra", {"a"});
    addWord("Apfel", {"a"});
    addWord("Élan", {"a"});
    // Has no translation, and no order lists it.
    addWord("ohne", {"a"}, std::nullopt);
    // Default is the order the words were added; NewestFirst is its reverse.
    EXPECT_EQ(texts(repository.selectCategoryWords("a", CategoryWordOrder::Default)), (std::vector<std::string> {"der Zebra", "Apfel", "Élan"}));
    EXPECT_EQ(texts(repository.selectCategoryWords("a", CategoryWordOrder::NewestFirst)),
              (std::vector<std::string> {"Élan", "Apfel", "der Zebra"}));
    // Alphabetical places der Zebra last and Élan between Apfel and it, so the article is skipped
    // and the accented letter sorts with plain E.
    EXPECT_EQ(texts(repository.selectCategoryWords("a", CategoryWordOrder::Alphabetical)),
              (std::vector<std::string> {"Apfel", "Élan", "der Zebra"}));
    // The asynchronous call returns the same list as the direct one.
    EXPECT_EQ(texts(valueOf(repository.getCategoryWords("a", CategoryWordOrder::Alphabetical))),
              (std::vector<std::string> {"Apfel", "Élan", "der Zebra"}));
}

namespace {

// Counts the rows it is asked about and begins the end of the program at row g_endAtRow (never
// for 0).
int64_t g_rowsSeen = 0;
// Zero never matches, because the counter is already 1 at the first call.
int64_t g_endAtRow = 0;

// An SQL function taking no arguments that always returns 0, so the view's filter keeps every row
// while each row read bumps the counter.
void endProgramAtRow(sqlite3_context* context, int, sqlite3_value**)
{
    if (++g_rowsSeen == g_endAtRow)
        platform::beginShutdown();
    sqlite3_result_int(context, 0);
}

} // namespace

// A category of thousands of words is read row by row: once the program begins to end during the
// read, the read gives up in every order instead of building every word.
TEST_F(Browse, ACategoryReadGivesUpOnceTheProgramBeginsToEnd)
{
    auto& db = SQLiteBase::shared();
    // Builds 3000 words with a recursive query, enough that a read can be interrupted half way.
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
               " INSERT INTO word (word, rus) SELECT 'Wort ' || i, 'слово ' || i FROM n");
    db.execute("INSERT INTO word_category (word_id, category_id) SELECT id, 'a' FROM word ORDER BY id");
    sqlite3_create_function_v2(db.handle(), "end_program_at_row", 0, SQLITE_UTF8, nullptr, endProgramAtRow, nullptr, nullptr, nullptr);
    // The view takes the table's name, so every category read goes through the counting function
    // row by row.
    db.execute("ALTER TABLE word_category RENAME TO word_category_kept");
    db.execute("CREATE VIEW word_category AS SELECT * FROM word_category_kept WHERE end_program_at_row() = 0");

    for (auto order : {CategoryWordOrder::Default, CategoryWordOrder::NewestFirst, CategoryWordOrder::Alphabetical,
                       CategoryWordOrder::ByStatus}) {
        SCOPED_TRACE(int(order));
        // Both counters are reset before each read, since the function's state is global.
        g_rowsSeen = 0;
        g_endAtRow = 0;
        EXPECT_EQ(repository.selectCategoryWords("a", order).size(), 3000u) << "a read that no end interrupts is whole";
        g_rowsSeen = 0;
        g_endAtRow = 1500;
        // Shutdown begins at row 1500 and the read must end by throwing rather than returning a
        // partial list.
        EXPECT_THROW(repository.selectCategoryWords("a", order), platform::ShutdownCancelled);
        EXPECT_TRUE(platform::isShuttingDown());
        // Clears the shutdown state so the next order starts with a running program.
        platform::resetShutdownForTesting();
    }
}

TEST_F(Browse, ByStatusOrder)
{
    addCategory("s", "Статус");
    auto known = addWord("known", {"s"}, "п", 3, 3);
    auto fresh = addWord("new", {"s"}, "п", 0, 0);
    auto complete = addWord("complete", {"s"}, "п", 4, 4);
    auto late = addWord("due100", {"s"}, "п", 2, 2);
    // Two learned words with schedules whose due times differ by 50 s.
    setSchedule(*late.id, kT, 100, kT, 500);
    auto soon = addWord("due50", {"s"}, "п", 2, 2);
    setSchedule(*soon.id, kT, 50, kT, 500);
    auto overdueHighStep = addWord("overdueB", {"s"}, "п", 2, 2);
    setSchedule(*overdueHighStep.id, kT - 900, 100, kT - 900, 100);
    // Raises both steps to 3 for this word only, so the two overdue words differ in step.
    SQLiteBase::shared().execute("UPDATE word SET s_rec = 3, s_rep = 3 WHERE id = ?", SQLParams {*overdueHighStep.id});
    auto overdueLowStep = addWord("overdueZ", {"s"}, "п", 2, 2);
    setSchedule(*overdueLowStep.id, kT - 500, 100, kT - 500, 100);
    auto progress = addWord("progress", {"s"}, "п", 1, 0);
    // These words are placed only by the fixed front and back checks, hence the void casts.
    auto learnedNoTimes = addWord("learnedA", {"s"}, "п", 2, 2);
    (void)known; (void)fresh; (void)complete; (void)progress; (void)learnedNoTimes;
    auto order = texts(repository.selectCategoryWords("s", CategoryWordOrder::ByStatus));
    ASSERT_EQ(order.size(), 9u);
    // A word in progress comes first, and complete, new and known take the last three places in
    // that order.
    EXPECT_EQ(order.front(), "progress");
    EXPECT_EQ(order[order.size() - 3], "complete");
    EXPECT_EQ(order[order.size() - 2], "new");
    EXPECT_EQ(order.back(), "known");
    auto pos = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    // The learned word due sooner comes first.
    EXPECT_LT(pos("due50"), pos("due100"));
    EXPECT_LT(pos("overdueZ"), pos("overdueB")); // tie on due time: the lower step first
}

TEST_F(Browse, ByStatusSortSurvivesAnInconsistentComparator)
{
    // Learned words with and without schedule values make the comparison intransitive; the sort
    // must still return every word once.
    addCategory("s", "Статус");
    for (int i = 0; i < 60; ++i) {
        // The index is part of each text, so the 60 spellings are unique.
        auto w = addWord("w" + std::to_string(i % 7) + std::to_string(i), {"s"}, "п", 2, 2);
        // Two words in three get a schedule, the rest none, which makes the comparator
        // intransitive.
        if (i % 3 != 0)
            setSchedule(*w.id, kT + (i * 37) % 200, 10, kT, 300);
        // Steps cycle through different values per direction to give the comparator more ties to
        // break.
        SQLiteBase::shared().execute("UPDATE word SET s_rec = ?, s_rep = ? WHERE id = ?", SQLParams {int64_t(i % 5), int64_t(i % 4), *w.id});
    }
    auto words = repository.selectCategoryWords("s", CategoryWordOrder::ByStatus);
    std::set<int64_t> ids;
    for (const auto& w : words)
        ids.insert(*w.id);
    // All 60 distinct ids come back, so the sort neither drops nor repeats a word.
    EXPECT_EQ(ids.size(), 60u);
}

TEST_F(Browse, BrowseCards)
{
    addCategory("c", "Гамма", false);
    addCategory("d", "Дельта", true);
    // A word in three categories, one of them added with false.
    auto w1 = addWord("Hund", {"a", "c", "d"});
    addWord("Katze", {"b"}, "кошка", 2, 2);
    // A category no word belongs to gives no cards.
    EXPECT_TRUE(valueOf(repository.getBrowseWords(std::nullopt, std::nullopt, {"zzz"}, BrowseWordsOrder::None, false, WordCardMode::Recognition)).empty());
    auto cards = valueOf(repository.getBrowseWords(std::nullopt, std::nullopt, {"c"}, BrowseWordsOrder::Alphabetical, false,
                                                   WordCardMode::Reproduction));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->word->id, w1.id);
    // Each card carries the mode passed in.
    EXPECT_EQ(*cards[0]->cardMode, WordCardMode::Reproduction);
    EXPECT_EQ(cards[0]->allWordCategories.size(), 3u);
    ASSERT_EQ(cards[0]->categoriesToShowOnCard.size(), 1u); // never a category outside the requested ones
    EXPECT_EQ(*cards[0]->categoriesToShowOnCard[0].id, "c");
    // Variants are only built when the variants flag is true; here it is false.
    EXPECT_TRUE(cards[0]->selectionVariants.empty());

    // A status filter with no category list selects across all categories.
    auto byStatus = valueOf(repository.getBrowseWords(std::nullopt, std::vector<WordStatus> {WordStatus::LEARNED}, {}, BrowseWordsOrder::None,
                                                      false, WordCardMode::Recognition));
    ASSERT_EQ(byStatus.size(), 1u);
    EXPECT_EQ(byStatus[0]->word->word(), "Katze");
    // A text that looks like SQL used as a category id matches nothing, even with a valid word id.
    auto byId = valueOf(repository.getBrowseWords(std::vector<int64_t> {*w1.id}, std::nullopt, {"x' OR '1'='1"}, BrowseWordsOrder::None,
                                                  false, WordCardMode::Recognition));
    EXPECT_TRUE(byId.empty());
}

TEST_F(Browse, BrowseVariants)
{
    addCategory("p", "Части");
    auto multi = addWord("mehr", {"p"});
    // Gives this word a pos value of 6, unlike the rest, which keep the default.
    SQLiteBase::shared().execute("UPDATE word SET pos = 6 WHERE id = ?", SQLParams {*multi.id});
    auto noun = addWord("Hund", {"p"});
    addWord("Maus", {"p"});
    addWord("Kuh", {"p"});
    // The true argument asks for guessing variants on every card.
    auto cards = valueOf(repository.getBrowseWords(std::nullopt, std::nullopt, {"p"}, BrowseWordsOrder::None, true, WordCardMode::Recognition));
    ASSERT_EQ(cards.size(), 4u);
    for (const auto& card : cards) {
        if (card->word->id == multi.id) {
            EXPECT_TRUE(card->selectionVariants.empty()); // two flags: nothing filed under its key
        } else if (card->word->id == noun.id) {
            ASSERT_EQ(card->selectionVariants.size(), 0u); // only two other words with pos NULL/0
        }
    }
    addWord("Pferd", {"p"}); // widens the length window to 3..5
    // Limits the session to one word by id while the candidates still come from the whole
    // category.
    cards = valueOf(repository.getBrowseWords(std::vector<int64_t> {*noun.id}, std::nullopt, {"p"}, BrowseWordsOrder::None, true,
                                              WordCardMode::Recognition));
    ASSERT_EQ(cards.size(), 1u);
    // Four variants, counting the word itself.
    ASSERT_EQ(cards[0]->selectionVariants.size(), 4u);
    std::set<int64_t> ids;
    for (const auto& v : cards[0]->selectionVariants)
        ids.insert(*v.id);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(ids.count(*noun.id));
    // The word with pos 6 is never offered as a candidate.
    EXPECT_FALSE(ids.count(*multi.id));
}

// A long session holds each category and each guessing candidate once, whatever the number of cards.
TEST_F(Browse, BrowseCardsShareCategoriesAndVariants)
{
    addCategory("p", "Части");
    for (const char* spelling : {"Hund", "Maus", "Kuh", "Pferd", "Esel"})
        addWord(spelling, {"p"});
    addCategory("q", "Ещё");
    // The word outside the session only widens the length window; it does not join the session's
    // cards.
    addWord("Nilpferdchen", {"q"}); // a long candidate outside the session opens every card's length window
    auto cards = valueOf(repository.getBrowseWords(std::nullopt, std::nullopt, {"p"}, BrowseWordsOrder::None, true, WordCardMode::Recognition));
    ASSERT_EQ(cards.size(), 5u);

    // Collects, per candidate id, the distinct objects the cards point to; one object per id means
    // the cards share it.
    std::map<int64_t, std::set<const Word*>> copiesOf;
    std::set<const Category*> categories;
    for (const auto& card : cards) {
        ASSERT_EQ(card->selectionVariants.size(), 4u) << card->word->word();
        for (const auto& variant : card->selectionVariants.items()) {
            // The card's own word is left out, since only other words are checked for sharing.
            if (variant->id != card->word->id)
                copiesOf[*variant->id].insert(variant.get());
        }
        for (const auto& category : card->allWordCategories.items())
            categories.insert(category.get());
        ASSERT_EQ(card->categoriesToShowOnCard.size(), 1u);
        // The shown category is the same object as the one in the card's full list.
        EXPECT_EQ(card->categoriesToShowOnCard.items()[0], card->allWordCategories.items()[0]);
    }
    // All five cards point to one Category object.
    EXPECT_EQ(categories.size(), 1u);
    EXPECT_FALSE(copiesOf.empty());
    for (const auto& [id, copies] : copiesOf)
        EXPECT_EQ(copies.size(), 1u) << "word " << id;
}
