/*
 * Checks the card data the repository builds for a word: which of its categories the card shows,
 * which it holds in all, and the choice variants of the guessing game. The fixture makes s1 and s2
 * as selected categories and u as an unselected custom one. Each test adds words with addWord and
 * reads makeWordCardData, sometimes after changing the enable_guessing_game setting.
 */
#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"

namespace {

class Cards : public RepositoryTest {
protected:
    Cards()
    {
        addCategory("s1", "Один", true);
        addCategory("s2", "Два", true);
        addCategory("u", "Три", false, true);
    }
    // Sorts the ids so the checks don't depend on the order the repository returns; each category
    // passed must carry an id, as it is dereferenced without a check.
    std::vector<std::string> names(const SharedList<Category>& categories)
    {
        std::vector<std::string> out;
        for (const auto& c : categories)
            out.push_back(*c.id);
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(Cards, ShownAndAllCategories)
{
    auto w = addWord("Hund", {"s1", "s2", "u"}, "собака", 1, 1);
    auto card = repository.makeWordCardData(w, WordCardMode::Recognition);
    EXPECT_EQ(names(card->categoriesToShowOnCard), (std::vector<std::string> {"s1", "s2"}));
    EXPECT_EQ(names(card->allWordCategories), (std::vector<std::string> {"s1", "s2", "u"}));
    EXPECT_TRUE(card->hasCustomCategories);
    EXPECT_TRUE(card->hasStandardCategories);
    EXPECT_EQ(card->allCategoriesIds().size(), 3u);

    auto unselected = addWord("Katze", {"u"}, "кошка", 1, 1);
    EXPECT_TRUE(repository.makeWordCardData(unselected, WordCardMode::Recognition)->categoriesToShowOnCard.empty());
    auto review = addWord("Maus", {"u"}, "мышь", 2, 2);
    // The same lone unselected category is shown for a word added with 2, 2 instead of 1, 1.
    EXPECT_EQ(names(repository.makeWordCardData(review, WordCardMode::Recognition)->categoriesToShowOnCard),
              (std::vector<std::string> {"u"}));
    auto empty = repository.makeWordCardData(std::nullopt, WordCardMode::Recognition);
    EXPECT_FALSE(empty->word);
    EXPECT_FALSE(empty->hasCustomCategories);
}

TEST_F(Cards, GuessingGameFollowsTheSetting)
{
    auto w = addWord("Hund", {"s1"}, "собака", 1, 1);
    addWord("Katze", {"s1"});
    addWord("Maus", {"s2"});
    auto rec = [&] { return repository.makeWordCardData(w, WordCardMode::Recognition)->selectionVariants.size(); };
    auto rep = [&] { return repository.makeWordCardData(w, WordCardMode::Reproduction)->selectionVariants.size(); };
    EXPECT_EQ(rep(), 0u); // only two other words
    addWord("hund", {"s1"}); // the same text in lower case never is a distractor
    EXPECT_EQ(rep(), 0u);
    addWord("Vogel", {"u"});
    EXPECT_EQ(rec(), 0u);
    // Four is the word itself plus Katze, Maus and Vogel: distractors come from s2 and u too, not
    // only from the word's own category.
    EXPECT_EQ(rep(), 4u);
    setSetting("enable_guessing_game", "both");
    EXPECT_EQ(rec(), 4u);
    setSetting("enable_guessing_game", "disabled");
    EXPECT_EQ(rep(), 0u);
    setSetting("enable_guessing_game", "both");
    auto fresh = addWord("Neu", {"s1"});
    // A word added without the last two values gets no variants even with the game on for both
    // modes.
    EXPECT_EQ(repository.makeWordCardData(fresh, WordCardMode::Reproduction)->selectionVariants.size(), 0u);

    auto variants = repository.makeWordCardData(w, WordCardMode::Reproduction)->selectionVariants;
    int self = 0;
    for (const auto& v : variants) {
        if (v.id == w.id)
            ++self;
        else
            EXPECT_NE(v.word(), "hund");
    }
    EXPECT_EQ(self, 1);
}

TEST_F(Cards, GivenVariantIdsKeepTheirOrder)
{
    auto w = addWord("Hund", {"s1"}, "собака", 1, 1);
    auto a = addWord("A", {"s1"});
    auto b = addWord("B", {"s1"});
    auto c = addWord("C", {"s1"});
    setSetting("enable_guessing_game", "disabled");
    // Given ids are used even with the game disabled; the unknown id 12345 is dropped, the rest
    // keep the given order, and the word itself is not added.
    auto card = repository.makeWordCardData(w, WordCardMode::Recognition, std::vector<int64_t> {*c.id, *a.id, 12345, *b.id});
    ASSERT_EQ(card->selectionVariants.size(), 3u);
    EXPECT_EQ(card->selectionVariants[0].word(), "C");
    EXPECT_EQ(card->selectionVariants[1].word(), "A");
    EXPECT_EQ(card->selectionVariants[2].word(), "B");
}
