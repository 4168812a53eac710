/*
 * Checks the repository's category queries and edits: which native languages have category names,
 * the sort order, the filters and counts of getCategories, creating and renaming under unique
 * non-empty names, selection changes, deletion and the daily goal rows. Each test builds
 * categories with addCategory (id, Russian name, selected, custom, English name) and words with
 * addWord in the fixture's database. Where no helper sets a column, such as name_tur, the test
 * writes it with raw SQL. Results are read through valueOf, errorOf and outcomeOf.
 */
#include "RepositoryFixture.h"

#include "core/Localization.h"
#include "persistence/DailyGoal.h"
#include "persistence/SQLiteBase.h"

using Categories = RepositoryTest;

namespace {

std::vector<std::string> ids(const std::vector<Category>& categories)
{
    std::vector<std::string> out;
    for (const auto& c : categories)
        out.push_back(c.id.value_or("<none>"));
    return out;
}

} // namespace

TEST_F(Categories, NativeLanguagesInOrderOfDiscovery)
{
    EXPECT_TRUE(valueOf(repository.getNativeLanguagesWithCategories()).empty());
    // A category whose only name is an empty string adds no language, the same as having no name
    // at all.
    addCategory("empty", "", true, false, std::nullopt);
    EXPECT_TRUE(valueOf(repository.getNativeLanguagesWithCategories()).empty());
    addCategory("en", std::nullopt, true, false, "Animals");
    addCategory("both", "Животные", true, false, "Animals");
    // English comes first because "en", added before "both", is where English is first met; "both"
    // then adds Russian.
    EXPECT_EQ(valueOf(repository.getNativeLanguagesWithCategories()),
              (std::vector<NativeLanguage> {NativeLanguage::English, NativeLanguage::Russian}));
}

TEST_F(Categories, NativeLanguagesIncludeTurkishAfterRussianAndEnglish)
{
    addCategory("tr", std::nullopt);
    // addCategory sets no Turkish name, so name_tur is written directly.
    SQLiteBase::shared().execute("UPDATE category SET name_tur = 'Hayvanlar' WHERE id = 'tr'");
    EXPECT_EQ(valueOf(repository.getNativeLanguagesWithCategories()), (std::vector<NativeLanguage> {NativeLanguage::Turkish}));

    SQLiteBase::shared().execute("DELETE FROM category");
    addCategory("all", "Животные", true, false, "Animals");
    SQLiteBase::shared().execute("UPDATE category SET name_tur = 'Hayvanlar' WHERE id = 'all'");
    addCategory("empty-tr", "Цвета", true, false, "Colours");
    SQLiteBase::shared().execute("UPDATE category SET name_tur = '' WHERE id = 'empty-tr'");
    // A category with all three names lists them Russian, English, Turkish; the empty name_tur of
    // "empty-tr" counts as no Turkish name.
    EXPECT_EQ(valueOf(repository.getNativeLanguagesWithCategories()),
              (std::vector<NativeLanguage> {NativeLanguage::Russian, NativeLanguage::English, NativeLanguage::Turkish}));

    // Once no category has a non-empty Turkish name, Turkish drops out.
    SQLiteBase::shared().execute("UPDATE category SET name_tur = '' WHERE id = 'all'");
    EXPECT_EQ(valueOf(repository.getNativeLanguagesWithCategories()),
              (std::vector<NativeLanguage> {NativeLanguage::Russian, NativeLanguage::English}));
}

TEST_F(Categories, OrderCustomThenFrequencyThenByName)
{
    addCategory("animals", "Животные");
    addCategory("top1000", "Топ 1000");
    addCategory("zoo", "Зоопарк", true, true);
    addCategory("top100", "Топ 100");
    addCategory("birds", "Â птицы"); // sorts with the accent ignored
    addCategory("colors", "Б цвета");
    auto list = valueOf(repository.getCategories({.withWordsCount = false, .withLearnedCount = false, .statuses = std::nullopt, .includeStandard = true, .includeCustom = true, .includeSelected = true, .includeUnselected = true, .excludedIds = {}, .onlyIds = {}}));
    // The custom "zoo" comes first, then top100 before top1000, then the rest by Russian name: "Â
    // птицы", "Б цвета", "Животные".
    EXPECT_EQ(ids(list), (std::vector<std::string> {"zoo", "top100", "top1000", "birds", "colors", "animals"}));

    setSetting("native_language", "ENG");
    SQLiteBase::shared().execute("UPDATE category SET name_eng = 'Eggs' WHERE id = 'animals'");
    SQLiteBase::shared().execute("UPDATE category SET name_eng = 'Éclairs' WHERE id = 'colors'");
    list = valueOf(repository.getCategories({.withWordsCount = false, .withLearnedCount = false, .statuses = std::nullopt, .includeStandard = true, .includeCustom = true, .includeSelected = true, .includeUnselected = true, .excludedIds = {}, .onlyIds = {}}));
    // Under English only the two categories given an English name are listed, and "Éclairs" sorts
    // before "Eggs" as "Eclairs" would.
    EXPECT_EQ(ids(list), (std::vector<std::string> {"colors", "animals"}));
}

TEST_F(Categories, FiltersCountsAndProgress)
{
    addCategory("a", "А");
    addCategory("b", "Б", false);
    addCategory("c", "В", true, true);
    for (int i = 0; i < 10; ++i)
        addWord("w" + std::to_string(i), {"a"}, "п", i < 4 ? 2 : 0, i < 4 ? 4 : 0);
    addWord("untranslated", {"a"}, std::nullopt);
    addWord("new in b", {"b"});

    auto counted = valueOf(repository.getCategories({.withWordsCount = true, .withLearnedCount = true}));
    // Custom "c" comes first, then "a" and "b" by name; the unselected "b" is listed because this
    // call leaves the selection filters at their defaults.
    ASSERT_EQ(ids(counted), (std::vector<std::string> {"c", "a", "b"}));
    EXPECT_EQ(counted[1].wordsCount, 10);
    // Ten translated words, four of them added with 2, 4, give 4 / 10 = 0.4; the untranslated word
    // counts neither as a word nor toward progress.
    EXPECT_DOUBLE_EQ(counted[1].progress, 0.4);
    EXPECT_DOUBLE_EQ(counted[0].progress, 0.0);

    // One filter combination per case with the ids expected back, checked both with and without
    // counts.
    struct Case {
        std::optional<std::vector<WordStatus>> statuses;
        bool standard, custom, selected, unselected;
        std::vector<std::string> excluded, only;
        std::vector<std::string> expected;
    };
    // With a status filter only categories holding such words remain, so the empty "c" drops out;
    // the excluded id holding a quote and SQL text matches no category and leaves the others
    // listed.
    const std::vector<Case> cases = {
        {std::vector<WordStatus> {WordStatus::NEW}, true, true, true, true, {}, {}, {"a", "b"}},
        {std::vector<WordStatus> {WordStatus::LEARNED}, true, true, true, true, {}, {}, {"a"}},
        {std::nullopt, false, true, true, true, {}, {}, {"c"}},
        {std::nullopt, false, false, true, true, {}, {}, {"a", "b"}}, // custom false wins: standard ones
        {std::nullopt, true, true, true, false, {}, {}, {"c", "a"}},
        {std::nullopt, true, true, false, false, {}, {}, {"b"}},
        {std::nullopt, true, true, true, true, {"a", "x' OR 1=1 --"}, {}, {"c", "b"}},
        {std::nullopt, true, true, true, true, {}, {"b"}, {"b"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        for (bool counts : {false, true}) {
            if (c.statuses && !counts)
                continue; // statuses only apply to counted lists
            auto list = valueOf(repository.getCategories({.withWordsCount = counts,
                                                          .withLearnedCount = false,
                                                          .statuses = c.statuses,
                                                          .includeStandard = c.standard,
                                                          .includeCustom = c.custom,
                                                          .includeSelected = c.selected,
                                                          .includeUnselected = c.unselected,
                                                          .excludedIds = c.excluded,
                                                          .onlyIds = c.only}));
            EXPECT_EQ(ids(list), c.expected) << "case " << i << " counts " << counts;
        }
    }
    auto newOnly = valueOf(repository.getCategories({.withWordsCount = true, .statuses = std::vector<WordStatus> {WordStatus::NEW}}));
    // Six new words: the ten in "a" less the four learned ones; the untranslated word is not
    // counted.
    EXPECT_EQ(newOnly[0].wordsCount, 6);
}

TEST_F(Categories, CreateAndRenameKeepNamesUnique)
{
    addCategory("shipped", "Haus");
    // The name held by the category "shipped" does not block creating a custom category with it.
    auto created = valueOf(repository.createCategory("Haus", std::string("icon")));
    ASSERT_TRUE(created.id);
    // A created category gets a 32-character generated id and is custom.
    EXPECT_EQ(created.id->size(), 32u);
    EXPECT_EQ(created.isCustom, 1);
    EXPECT_EQ(created.nameRus, "Haus");
    EXPECT_TRUE(SQLTable::findByKey<Category>(*created.id));
    EXPECT_EQ(errorOf(repository.createCategory("Haus", std::nullopt)), localized("edit_category_title_exists_message"));

    auto quoted = valueOf(repository.createCategory("Peter's", std::nullopt));
    EXPECT_EQ(errorOf(repository.createCategory("Peter's", std::nullopt)), localized("edit_category_title_exists_message"));
    // Renaming onto another category's name fails, while renaming a category to its own name
    // succeeds.
    EXPECT_EQ(errorOf(repository.updateCategory(*quoted.id, "Haus", std::nullopt)), localized("edit_category_title_exists_message"));
    auto renamed = valueOf(repository.updateCategory(*quoted.id, "Peter's", std::nullopt));
    EXPECT_EQ(renamed.nameRus, "Peter's");
    // Unknown ids give this plain error text, not a localized one.
    EXPECT_EQ(errorOf(repository.updateCategory("missing", "Neu", std::nullopt)), "category not found");
    EXPECT_EQ(errorOf(repository.getCategory("missing", true)), "category not found");
}

// A name of white space alone is no name: creating or renaming with it is an error, and nothing is
// stored.
TEST_F(Categories, ANameOfWhiteSpaceAloneIsRefused)
{
    auto kept = valueOf(repository.createCategory("Haus", std::nullopt));
    const auto before = count("SELECT COUNT(*) FROM category");
    for (const char* name : {"", "   ", " \t\n"}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        EXPECT_EQ(errorOf(repository.createCategory(name, std::nullopt)), "category name is empty");
        EXPECT_EQ(errorOf(repository.updateCategory(*kept.id, name, std::nullopt)), "category name is empty");
        EXPECT_EQ(count("SELECT COUNT(*) FROM category"), before);
        // Each refused call leaves the row count and the kept name as they were.
        EXPECT_EQ(SQLTable::findByKey<Category>(*kept.id)->nameRus, "Haus");
    }
}

TEST_F(Categories, CreateFailsWhenTheInsertFails)
{
    // Pinning the wall clock puts both creations in the same second.
    clock.setWall(kNow);
    auto first = valueOf(repository.createCategory("Haus", std::nullopt));
    // The same name in the same second gives the same id: the insert fails and so does the stream.
    SQLiteBase::shared().execute("UPDATE category SET is_custom = 0");
    // Clearing is_custom takes the first row out of the name check, as the name held by "shipped"
    // did not block creation in CreateAndRenameKeepNamesUnique, so this call reaches the insert.
    EXPECT_EQ(errorOf(repository.createCategory("Haus", std::nullopt)), "could not create category");
}

TEST_F(Categories, SelectionOperations)
{
    addCategory("a", "А", false);
    addCategory("b", "Б", true);
    EXPECT_EQ(valueOf(repository.setCategorySelected("a")).isSelected, 1);
    // setCategorySelected flips the flag: the unselected "a" becomes selected and the selected "b"
    // unselected.
    EXPECT_EQ(valueOf(repository.setCategorySelected("b")).isSelected, 0);
    EXPECT_EQ(errorOf(repository.setCategorySelected("missing")), "category not found");
    auto changed = valueOf(repository.setCategoriesSelected({"b", "missing", "a"}, true));
    // Only found ids come back, in the order given; "missing" is skipped without failing the call.
    EXPECT_EQ(ids(changed), (std::vector<std::string> {"b", "a"}));
    EXPECT_EQ(outcomeOf(repository.selectOnlyCategories({"a"})), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE is_selected = 1"), 1);
    EXPECT_EQ(outcomeOf(repository.selectOnlyCategories({})), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE is_selected = 1"), 0);
}

TEST_F(Categories, GetCategoryCountsTranslatedWords)
{
    addCategory("it's", "А");
    addWord("Hund", {"it's"});
    addWord("Katze", {"it's"}, std::nullopt);
    auto category = valueOf(repository.getCategory("it's", true));
    EXPECT_EQ(category.wordsCount, 1);
    // Without counting, wordsCount stays 0; with it, only the translated "Hund" counts.
    EXPECT_EQ(valueOf(repository.getCategory("it's", false)).wordsCount, 0);
}

TEST_F(Categories, DeleteRemovesLinksAndOrphanedWords)
{
    addCategory("a", "А");
    addCategory("b", "Б");
    auto only = addWord("only", {"a"});
    auto shared = addWord("shared", {"a", "b"});
    addLog(*only.id, "2026-05-01", 1, 0, 1);
    // Deleting "a" removes the word linked only to it along with that word's log row, keeps
    // "shared" with its link to "b", and removes the category.
    EXPECT_EQ(outcomeOf(repository.deleteCategory("a")), "");
    EXPECT_FALSE(word(*only.id));
    EXPECT_TRUE(word(*shared.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category"), 1);
}

TEST_F(Categories, DailyGoals)
{
    // With no row for today, the first call creates one with no goal and the added amount as the
    // adjusted goal.
    auto created = valueOf(repository.increaseTodayGoal(std::nullopt, 5));
    EXPECT_EQ(created.date, "2026-05-05");
    EXPECT_EQ(created.goal, std::nullopt);
    EXPECT_EQ(created.adjustedGoal, 5);

    // An existing row ignores the argument.
    auto again = valueOf(repository.getTodayGoal(20));
    EXPECT_EQ(again.goal, std::nullopt);
    EXPECT_EQ(again.adjustedGoal, 5);

    auto set = valueOf(repository.setTodayGoal(10, 10));
    EXPECT_EQ(set.goal, 10);
    // On an existing row the goal argument 99 is ignored and 3 is added to the adjusted goal: 10 +
    // 3 = 13, which is also stored.
    auto raised = valueOf(repository.increaseTodayGoal(99, 3));
    EXPECT_EQ(raised.adjustedGoal, 13);
    EXPECT_EQ(SQLTable::findByKey<DailyGoal>(std::string("2026-05-05"))->adjustedGoal, 13);

    // A day later there is no row yet, so the argument 7 becomes both the goal and the adjusted
    // goal.
    clock.advance(platform::seconds(24 * 3600));
    auto tomorrow = valueOf(repository.getTodayGoal(7));
    EXPECT_EQ(tomorrow.date, "2026-05-06");
    EXPECT_EQ(tomorrow.goal, 7);
    EXPECT_EQ(tomorrow.adjustedGoal, 7);
}
