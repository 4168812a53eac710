/*
 * Checks how the word form's field provider turns edits into autocomplete lookups, required-field
 * checks, suggestion merges and rebuilt rows. Each test drives the provider through
 * onFieldChanged, fill or applySuggestion. It then reads back either the provider's current values
 * or what its streams emitted, so subscribing before the edits decides what the expected lists
 * hold.
 */
#include "WordsFixture.h"

#include "ui/TextEntryRows.h"
#include "words/AutocompleteSuggestions.h"
#include "words/WordFieldsProvider.h"

namespace {

class WordFieldsProviderTest : public WordsTest {
protected:
    // One provider per test, built from the fixture's settings, so every test starts from empty
    // fields.
    WordFieldsProvider provider { settings, nullptr };
};

} // namespace

TEST_F(WordFieldsProviderTest, TypingFeedsTheLookupTrimmedAndOnlyOnChanges)
{
    std::vector<std::string> raw;
    std::vector<std::string> changes;
    rx::DisposeBag bag;
    // Both streams emit an empty string as soon as they are subscribed, which is the first entry
    // of each expected list.
    bag += provider.wordToAutocomplete().subscribe([&](const std::string& t) { raw.push_back(t); });
    bag += provider.wordToAutocompleteChanges().subscribe([&](const std::string& t) { changes.push_back(t); });
    for (const char* typed : { "H", "Ha", "Ha ", "Ha", "", "Ha" })
        provider.onFieldChanged("word", typed);
    // The raw stream may repeat a value, and the trailing space of "Ha " never reaches it, so the
    // lookup only sees trimmed text.
    EXPECT_EQ(raw, (std::vector<std::string> { "", "", "H", "", "Ha", "", "", "Ha" }));
    // The changes stream is the raw one with adjacent repeats dropped: the first two "" of the raw
    // list become one, and so do the "" pair at its sixth and seventh places.
    EXPECT_EQ(changes, (std::vector<std::string> { "", "H", "", "Ha", "", "Ha" }));
    EXPECT_EQ(provider.currentWord(), "Ha");
}

TEST_F(WordFieldsProviderTest, RequiredFieldsAreWordThenTranslation)
{
    struct Case {
        const char* word;
        const char* translation;
        std::vector<std::string> empty;
    };
    // Text of only spaces or a newline counts as empty, ids come back as word before translation,
    // and the "other" field never appears.
    for (const Case& c : std::vector<Case> { { "", "", { "word", "translation" } }, { "  ", "дом", { "word" } },
             { "Haus", " \n", { "translation" } }, { "Haus", "дом", {} } }) {
        provider.onFieldChanged("word", c.word);
        provider.onFieldChanged("translation", c.translation);
        provider.onFieldChanged("other", "ignored");
        EXPECT_EQ(provider.emptyRequiredFieldIds(), c.empty) << c.word << "|" << c.translation;
    }
}

TEST_F(WordFieldsProviderTest, FillingAnExistingWordStartsWithoutLookup)
{
    Word word;
    word.setWord("der Hund");
    word.transcription = "  hʊnt \n";
    word.rus = "собака";
    std::vector<std::string> changes;
    auto subscription = provider.wordToAutocompleteChanges().subscribe([&](const std::string& t) { changes.push_back(t); });
    // Filling from a stored word keeps its text and trims the transcription. It emits no change
    // beyond the one made on subscribe, so no lookup starts.
    provider.fill(word, std::nullopt);
    EXPECT_EQ(provider.currentWord(), "der Hund");
    EXPECT_EQ(provider.currentTranscription(), "hʊnt");
    EXPECT_EQ(provider.currentTranslation(), "собака");
    EXPECT_EQ(changes, (std::vector<std::string> { "" }));

    WordFieldsProvider fresh(settings, nullptr);
    std::vector<std::string> freshChanges;
    auto other = fresh.wordToAutocompleteChanges().subscribe([&](const std::string& t) { freshChanges.push_back(t); });
    // With only a text to start from, the field keeps its leading space while the lookup receives
    // the trimmed "Katze".
    fresh.fill(std::nullopt, std::string(" Katze"));
    EXPECT_EQ(fresh.currentWord(), " Katze");
    EXPECT_EQ(freshChanges, (std::vector<std::string> { "", "Katze" }));
}

TEST_F(WordFieldsProviderTest, SuggestionsExtendTheTranslationAndKeepATypedTranscription)
{
    provider.applySuggestion({ "Haus", "haʊ̯s", "дом", 1, {} });
    provider.applySuggestion({ "Haus", "other", "здание", 1, {} });
    // A second suggestion for the same word appends its translation after a comma and a space,
    // while the first transcription stays.
    EXPECT_EQ(provider.currentTranslation(), "дом, здание");
    EXPECT_EQ(provider.currentTranscription(), "haʊ̯s");
    provider.onFieldChanged("transcription", "mine");
    provider.applySuggestion({ "Haus", "theirs", "жильё", 1, {} });
    // A transcription the user typed is not replaced by a later suggestion.
    EXPECT_EQ(provider.currentTranscription(), "mine");
}

TEST_F(WordFieldsProviderTest, EveryEditRebuildsTheRows)
{
    std::vector<std::vector<SectionItem>> emitted;
    auto subscription = provider.fieldSections().subscribe([&](const std::vector<SectionItem>& s) { emitted.push_back(s); });
    provider.onFieldChanged("translation", "дом");
    // Two emissions are expected: one on subscribe and one for the edit.
    ASSERT_EQ(emitted.size(), 2u);
    ASSERT_EQ(emitted.back().size(), 1u);
    EXPECT_EQ(emitted.back()[0].id, "word");
    std::vector<std::string> ids;
    for (const auto& row : emitted.back()[0].items)
        ids.push_back(row->id);
    EXPECT_EQ(ids, (std::vector<std::string> { "word", "transcription", "translation" }));
    // The third row is the translation editor; it shows the typed text under the "Translation"
    // hint.
    auto* translation = dynamic_cast<const TextViewEditableAdapterDelegate::Item*>(emitted.back()[0].items[2].get());
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->text, "дом");
    EXPECT_EQ(translation->hint, "Translation");
}
