/*
 * Checks how the shared setup defaults read and write the word list choices as preference texts,
 * over preferences scoped to each test. Reads parse the stored text on each call, so a store made
 * right before a read is seen by it. Texts that do not parse fall back to the defaults listed by
 * the first test.
 */
#include "core/PreferenceKeys.h"
#include "platform/base/PreferenceStore.h"
#include "words/WordListSetupDefaults.h"

#include <gtest/gtest.h>

namespace {

class WordListSetupDefaultsTest : public ::testing::Test {
protected:
    void store(std::string_view key, const std::string& text) { prefs.standard().setString(key, text); }
    platform::ScopedMemoryPreferences prefs;
    // The reference to the singleton is taken after prefs exists, and the tests read back whatever
    // prefs holds.
    WordListSetupDefaults& defaults = WordListSetupDefaults::shared();
};

using S = WordStatus;

} // namespace

TEST_F(WordListSetupDefaultsTest, AFreshInstallationReadsTheDefaults)
{
    EXPECT_TRUE(defaults.selectedCategoriesIds().empty());
    EXPECT_EQ(defaults.selectedWordStatuses(), (std::vector<S> { S::LEARNED }));
    EXPECT_EQ(defaults.showTranslationMode(), WordListTranslationMode::Show);
    EXPECT_EQ(defaults.order(), WordListOrder::Alphabet);
}

TEST_F(WordListSetupDefaultsTest, StoredTextsReadAsTheTableSays)
{
    store(PreferenceKeys::wordListSetupSelectedCategories, "b,,a,");
    // Empty pieces between commas are dropped, and the stored order is kept.
    EXPECT_EQ(defaults.selectedCategoriesIds(), (std::vector<std::string> { "b", "a" }));

    struct Case {
        const char* stored;
        std::vector<S> read;
    };
    // Pieces 0 to 4 map to new through completely learned. A piece with a space, a misplaced sign,
    // an overflow or no matching status is skipped, while "+3" is accepted and repeats stay. A
    // text left with no status reads as learned.
    const std::vector<Case> cases {
        { "0,1", { S::NEW, S::NEW_IN_PROGRESS } },
        { "2,x,4", { S::LEARNED, S::COMPLETELY_LEARNED } },
        { " 1", { S::LEARNED } }, // the only piece is skipped: the default
        { "+3,3", { S::ALREADY_KNOWN, S::ALREADY_KNOWN } },
        { "-,+,+-1,99999999999999999999,1", { S::NEW_IN_PROGRESS } },
        { "7,-1,0", { S::NEW } }, // numbers of no status are skipped
        { "", { S::LEARNED } },
    };
    for (const Case& c : cases) {
        store(PreferenceKeys::wordListSetupSelectedWordStatuses, c.stored);
        EXPECT_EQ(defaults.selectedWordStatuses(), c.read) << c.stored;
    }

    store(PreferenceKeys::wordListSetupShowTranslationMode, "SHOW_ON_CLICK");
    // A stored text that is not a known mode reads as the default Show, and an unknown order text
    // likewise reads as Alphabet.
    EXPECT_EQ(defaults.showTranslationMode(), WordListTranslationMode::Show);
    store(PreferenceKeys::wordListOrder, "Random");
    EXPECT_EQ(defaults.order(), WordListOrder::Alphabet);
}

TEST_F(WordListSetupDefaultsTest, WritesReadBack)
{
    defaults.setSelectedCategoriesIds({ "top100", "mine" });
    EXPECT_EQ(prefs.standard().getString(PreferenceKeys::wordListSetupSelectedCategories), "top100,mine");
    defaults.setSelectedWordStatuses({ S::NEW, S::COMPLETELY_LEARNED });
    // Statuses are written as their numbers, joined by commas.
    EXPECT_EQ(prefs.standard().getString(PreferenceKeys::wordListSetupSelectedWordStatuses), "0,4");
    EXPECT_EQ(defaults.selectedWordStatuses(), (std::vector<S> { S::NEW, S::COMPLETELY_LEARNED }));
    defaults.setSelectedWordStatuses({});
    // Writing an empty set reads back as the default, not as empty.
    EXPECT_EQ(defaults.selectedWordStatuses(), (std::vector<S> { S::LEARNED }));
    defaults.setShowTranslationMode(WordListTranslationMode::ShowOnClick);
    EXPECT_EQ(defaults.showTranslationMode(), WordListTranslationMode::ShowOnClick);
    defaults.setOrder(WordListOrder::Random);
    EXPECT_EQ(defaults.order(), WordListOrder::Random);
}
