/*
 * Checks the helpers that build SQL text: id lists for IN clauses, filters over the word status
 * columns and the log transition columns, a LIKE pattern and a JSON array of strings. It also
 * checks that splitting a vector into chunks and a stable merge sort give the expected results.
 * Each test compares the produced text with an exact string, so any change of spacing, quoting or
 * parentheses in a helper fails here.
 */
#include "persistence/repository/SqlText.h"

#include "persistence/Category.h"
#include "persistence/Word.h"

#include <gtest/gtest.h>

TEST(SqlText, IdJoiners)
{
    // For an empty list, the second argument is returned as the whole text, so an IN list built
    // from it still has one element.
    EXPECT_EQ(joinIds({3, 8, 15}, 0), "3,8,15");
    EXPECT_EQ(joinIds({}, 0), "0");
    // Each id is put in single quotes, and any single quote inside an id is doubled. The
    // empty-list text is passed in, here "''".
    EXPECT_EQ(joinQuotedIds({"top100", "it's"}, "''"), "'top100','it''s'");
    EXPECT_EQ(joinQuotedIds({"O'Neil"}, "''"), "'O''Neil'");
    EXPECT_EQ(joinQuotedIds({}, "''"), "''");
    Word a;
    a.id = 4;
    Word b;
    b.id = 9;
    // joinWordIds takes the id of each Word, and an empty vector gives "0".
    EXPECT_EQ(joinWordIds({a, b}), "4,9");
    EXPECT_EQ(joinWordIds({}), "0");
    Category c;
    c.id = "x'y";
    // String category ids get the same quote doubling, and none at all gives "''".
    EXPECT_EQ(joinCategoryIds({c}), "'x''y'");
    EXPECT_EQ(joinCategoryIds({}), "''");
}

TEST(SqlText, StatusFilters)
{
    struct Case {
        std::vector<WordStatus> statuses;
        std::string prefix;
        std::string expected;
    };
    // Each status becomes a condition on q_rec and q_rep with the prefix, where NEW needs both at
    // 0. NEW_IN_PROGRESS and LEARNED need either one at 1 or 2, while ALREADY_KNOWN and
    // COMPLETELY_LEARNED need both at 3 or 4. Several statuses are joined with OR inside one more
    // pair of parentheses, and no status at all gives "0".
    const std::vector<Case> cases = {
        {{}, "W.", "0"},
        {{WordStatus::NEW_IN_PROGRESS}, "", "(q_rec = 1 OR q_rep = 1)"},
        {{WordStatus::NEW}, "W.", "(W.q_rec = 0 AND W.q_rep = 0)"},
        {{WordStatus::NEW, WordStatus::LEARNED}, "W.", "((W.q_rec = 0 AND W.q_rep = 0) OR (W.q_rec = 2 OR W.q_rep = 2))"},
        {{WordStatus::ALREADY_KNOWN, WordStatus::COMPLETELY_LEARNED}, "",
         "((q_rec = 3 AND q_rep = 3) OR (q_rec = 4 AND q_rep = 4))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordStatusFilter(c.statuses, c.prefix), c.expected);
}

TEST(SqlText, TransitionFilters)
{
    // No transitions give "0", a condition that is always false.
    EXPECT_EQ(statusTransitionFilter({}, "lrec."), "0");
    // Each pair tests queue against the raw value of its first status and nqueue against its
    // second. Here 1 and 2 come from NEW_IN_PROGRESS and LEARNED.
    EXPECT_EQ(statusTransitionFilter({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}}, ""), "(queue = 1 AND nqueue = 2)");
    EXPECT_EQ(statusTransitionFilter({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
                                     "lrec."),
              "((lrec.queue = 1 AND lrec.nqueue = 2) OR (lrec.queue = 2 AND lrec.nqueue = 4))");
}

TEST(SqlText, LikePatternAndJsonList)
{
    // A backslash is put before each '%', '_' and backslash in the text, and the result is wrapped
    // in '%' so it matches anywhere.
    EXPECT_EQ(likeContains("50%_a\\b"), "%50\\%\\_a\\\\b%");
    // Double quotes and backslashes inside each string get a backslash, and an empty list gives
    // "[]".
    EXPECT_EQ(jsonTextList({"a\"b", "c\\d", "e"}), "[\"a\\\"b\",\"c\\\\d\",\"e\"]");
    EXPECT_EQ(jsonTextList({}), "[]");
}

TEST(SqlText, ChunksAndMergeSort)
{
    std::vector<int> items(250);
    for (int i = 0; i < 250; ++i)
        items[static_cast<size_t>(i)] = i;
    // 250 items in chunks of 100 give chunks of 100, 100 and 50.
    auto chunks = splitIntoChunks(items, 100);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].size(), 50u);
    // An empty input gives no chunks at all, not one empty chunk.
    EXPECT_TRUE(splitIntoChunks(std::vector<int> {}, 100).empty());

    // Stable: equal keys keep their order.
    std::vector<std::pair<int, char>> pairs = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    stableMergeSort(pairs, [](const auto& x, const auto& y) { return x.first < y.first; });
    EXPECT_EQ(pairs, (std::vector<std::pair<int, char>> {{0, 'e'}, {1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}}));

    // A comparator that is no ordering at all still gives a permutation.
    std::vector<int> values = {5, 3, 9, 1, 7, 2};
    // The comparator is always true, so it defines no order, yet the sort must still return the
    // same six values; sorting them afterwards checks this.
    stableMergeSort(values, [](int, int) { return true; });
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int> {1, 2, 3, 5, 7, 9}));
}
