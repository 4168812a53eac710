/*
 * Tests the word repository on the database prepared by the RepositoryTest fixture, whose helpers
 * add categories, words and logs and read rows back with count and word. They cover reading one
 * word, finding words with the same spelling regardless of article, saving with trimming and reuse
 * of an external source, and updating only the edited columns. They also cover linking words to a
 * category in bulk and removing words from categories. Removal is followed through to the deletion
 * of words with no links left, their logs and audio links, and any audio or picture no remaining
 * word uses.
 */
#include "RepositoryFixture.h"

#include "persistence/Audio.h"
#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordAudio.h"

namespace {

class Words : public RepositoryTest {
protected:
    // Categories "a" and "b" exist in every test of this fixture.
    Words() { addCategory("a", "А"); addCategory("b", "Б"); }
};

// Sorted, so comparisons do not depend on the order the query returns rows in.
std::vector<std::string> spellings(const std::vector<WordWithCategories>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.word.word());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(Words, ReadOneWord)
{
    auto w = addWord("Hund", {"a", "b"});
    EXPECT_EQ(valueOf(repository.getWord(*w.id)).word(), "Hund");
    EXPECT_EQ(errorOf(repository.getWord(999)), "word not found");
    bool completed = false;
    int values = 0;
    // For a missing id the optional variant completes without a value instead of failing like
    // getWord.
    auto subscription = repository.getWordOptional(999).asObservable().subscribe([&](const Word&) { ++values; }, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(values, 0);
    auto with = valueOf(repository.getWordWithCategories(*w.id));
    EXPECT_EQ(with.categories.size(), 2u);
    EXPECT_EQ(errorOf(repository.getWordWithCategories(999)), "word not found");
}

TEST_F(Words, SameSpellingWithArticlesAndCase)
{
    addWord("Hund", {"a"});
    addWord("der Hund", {"a"});
    addWord("DIE Hund", {"b"});
    addWord("hund", {"a"});
    // The third argument is the translation; this second "Hund" has none and is left out of the
    // result below.
    addWord("Hund", {"a"}, std::nullopt); // no translation
    addWord("Hundehütte", {"a"});
    // Surrounding whitespace is trimmed and the article ignored, whatever its case ("DIE"
    // matches), but the noun itself is compared case-sensitively: "hund" and "Hundehütte" are not
    // found.
    auto found = valueOf(repository.findSameWords("  der Hund \n"));
    EXPECT_EQ(spellings(found), (std::vector<std::string> {"DIE Hund", "Hund", "der Hund"}));
    // Input that is only whitespace finds nothing.
    EXPECT_TRUE(valueOf(repository.findSameWords("   ")).empty());
    addWord("it's", {"a"});
    // An apostrophe in the spelling is matched like any other character.
    EXPECT_EQ(valueOf(repository.findSameWords("it's")).size(), 1u);
    // Regular-expression characters are literal.
    addWord("a.c", {"a"});
    addWord("abc", {"a"});
    EXPECT_EQ(spellings(valueOf(repository.findSameWords("a.c"))), (std::vector<std::string> {"a.c"}));
}

TEST_F(Words, SaveNewWord)
{
    // All text is trimmed and the example pair made only of blanks is dropped. With true as the
    // sixth argument the new word gets queue 1 for both directions, recognition interval 30 and
    // kNow as its last reproduction time; with false, below, the recognition queue is 0 and there
    // is no last recognition time.
    auto saved = valueOf(repository.saveNewWord("  Hund\n", " hʊnt ", 1, " собака ", {{" Der Hund bellt. ", " Собака лает. "}, {"  ", " "}},
                                                true, std::nullopt, std::nullopt, "a"));
    ASSERT_TRUE(saved.id);
    auto stored = word(*saved.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->word(), "Hund");
    EXPECT_EQ(stored->transcription, "hʊnt");
    EXPECT_EQ(stored->rus, "собака");
    EXPECT_EQ(stored->examples(NativeLanguage::Russian), (std::vector<Example> {{"Der Hund bellt.", "Собака лает."}}));
    EXPECT_EQ(stored->queueRecognition, 1);
    EXPECT_EQ(stored->queueReproduction, 1);
    EXPECT_EQ(stored->intervalRecognition, 30);
    EXPECT_EQ(stored->tsLastReproduction, static_cast<int64_t>(kNow));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'a' AND word_id = " + std::to_string(*saved.id)), 1);

    auto plain = valueOf(repository.saveNewWord("Katze", "", std::nullopt, "кошка", {}, false, std::nullopt, std::nullopt, "a"));
    EXPECT_EQ(word(*plain.id)->queueRecognition, 0);
    EXPECT_EQ(word(*plain.id)->tsLastRecognition, std::nullopt);
}

TEST_F(Words, SaveNewWordReusesTheExternalSource)
{
    // The source id contains a quote. A second save with the same source and id returns the first
    // word unchanged and only links it to "b": one word row, two links.
    auto first = valueOf(repository.saveNewWord("Hund", "", std::nullopt, "собака", {}, false, std::string("anki"), std::string("1'2"), "a"));
    auto second = valueOf(repository.saveNewWord("Other", "", std::nullopt, "другое", {}, false, std::string("anki"), std::string("1'2"), "b"));
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.word(), "Hund");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category"), 2);
}

TEST_F(Words, UpdateWordKeepsProgressStoredMeanwhile)
{
    auto w = addWord("Hund", {"a"}, "собака", 2, 2);
    // Sets columns that updateWord does not take, to show they survive the edit.
    SQLiteBase::shared().execute("UPDATE word SET eng = 'dog', picture_id = 5 WHERE id = ?", SQLParams {*w.id});
    // The result is only evaluated by valueOf, after the next statement has already changed the
    // progress columns.
    auto updated = repository.updateWord(*w.id, " Hunde ", "", 2, {}, " собаки ");
    // An answer is stored after the edit was requested and before it runs.
    SQLiteBase::shared().execute("UPDATE word SET q_rec = 4, s_rec = 7 WHERE id = ?", SQLParams {*w.id});
    // The update writes only the edited fields, so q_rec 4 and s_rec 7 stored in between are kept,
    // as are eng and picture_id.
    auto result = valueOf(updated);
    EXPECT_EQ(result.word(), "Hunde");
    auto stored = word(*w.id);
    EXPECT_EQ(stored->word(), "Hunde");
    EXPECT_EQ(stored->rus, "собаки");
    EXPECT_EQ(stored->partsOfSpeech, 2);
    EXPECT_EQ(stored->queueRecognition, 4);
    EXPECT_EQ(stored->stepRecognition, 7);
    EXPECT_EQ(stored->queueReproduction, 2);
    EXPECT_EQ(stored->eng, "dog");
    EXPECT_EQ(stored->pictureId, 5);
    EXPECT_EQ(errorOf(repository.updateWord(999, "x", "", std::nullopt, {}, "y")), "word not found");
}

TEST_F(Words, CopyWordsToCategory)
{
    std::vector<int64_t> ids;
    // 250 words in "a", then an id with no row; the first word is already linked to "b". Copying
    // yields exactly 250 links to "b": the existing link is not doubled and the missing id adds
    // none.
    for (int i = 0; i < 250; ++i)
        ids.push_back(*addWord("w" + std::to_string(i), {"a"}).id);
    ids.push_back(99999); // a deleted word
    SQLiteBase::shared().execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'b')", SQLParams {ids[0]});
    EXPECT_EQ(outcomeOf(repository.copyWordsToCategory(ids, "b")), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'b'"), 250);
}

TEST_F(Words, LastLinkDeletesTheWordAndWhatOnlyItUsed)
{
    auto victim = addWord("weg", {"a", "b"});
    auto other = addWord("bleibt", {"a"});
    // The picture "shared" is never given to any word.
    Picture own("user", "1", Blob {1}, 1);
    own.insert();
    Picture shared("user", "2", Blob {2}, 1);
    shared.insert();
    SQLiteBase::shared().execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams {*own.id, *victim.id});
    Audio onlyAudio(std::string("only"), 0, std::nullopt, std::nullopt);
    onlyAudio.insert();
    Audio sharedAudio(std::string("shared"), 0, std::nullopt, std::nullopt);
    sharedAudio.insert();
    WordAudio(*victim.id, "only", 1).insert();
    WordAudio(*victim.id, "shared", 2).insert();
    WordAudio(*other.id, "shared", 1).insert();
    addLog(*victim.id, "2026-05-01", 1, 0, 1);
    addLog(*other.id, "2026-05-01", 1, 0, 1);

    // From one of two categories: only that link goes.
    EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({*victim.id}, std::vector<std::string> {"b"})), "");
    EXPECT_TRUE(word(*victim.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 2);

    // No category list: every link, then the word, its log, its audio links and the orphans.
    EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({*victim.id}, std::nullopt)), "");
    // With no links left, the word row is deleted along with its log entry and its two word_audio
    // rows. Audio "only" is deleted because no other word uses it, while "shared" stays, used by
    // the other word.
    EXPECT_FALSE(word(*victim.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_audio"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'only'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'shared'"), 1);
    // Only the picture the deleted word used goes; the unused "shared" picture is left untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture WHERE id = " + std::to_string(*own.id)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 1);
}

TEST_F(Words, SharedPictureSurvives)
{
    auto a = addWord("eins", {"a"});
    auto b = addWord("zwei", {"a"});
    auto c = addWord("drei", {"b"});
    Picture picture("user", "5", Blob {5}, 1);
    picture.insert();
    SQLiteBase::shared().execute("UPDATE word SET picture_id = ?", SQLParams {*picture.id});
    // An empty list removes a and b entirely. The later count of zero shows that neither of them
    // still referred to the picture, which survives here only because c uses it.
    EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({*a.id, *b.id}, std::vector<std::string> {})), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 1); // word c still uses it
    EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({*c.id}, std::nullopt)), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), 0);
}

TEST_F(Words, ClearCategoryKeepsTheRowAndSharedWords)
{
    // The category id contains a quote; the SQL checks below double it inside the literal.
    addCategory("it's", "Кавычка");
    auto only = addWord("nur", {"it's"}, std::nullopt); // untranslated words go too
    auto both = addWord("beide", {"it's", "a"});
    // Only words with no other category are deleted; "beide" keeps its link to "a", and the
    // category row itself remains.
    EXPECT_EQ(outcomeOf(repository.clearCategory("it's")), "");
    EXPECT_FALSE(word(*only.id));
    EXPECT_TRUE(word(*both.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'it''s'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'it''s'"), 0);
}

// A category larger than the pieces words are unlinked in: a picture and an audio shared by its first
// and last word go with them, those also used by a word that stays remain.
TEST_F(Words, ClearingALargeCategorySharesMediaAcrossPieces)
{
    addCategory("gross", "Большая");
    std::vector<int64_t> ids;
    // 1201 words plus one more that stays, so the unlinking is split over several pieces.
    for (int i = 0; i < 1201; ++i)
        ids.push_back(*addWord("w" + std::to_string(i), {"gross"}).id);
    auto stays = addWord("bleibt", {"gross", "a"});
    Picture gone("user", "1", Blob {1}, 1);
    gone.insert();
    Picture kept("user", "2", Blob {2}, 1);
    kept.insert();
    // The picture "gone" is used by the first and last word only, which are unlinked in different
    // pieces, so it can be freed only once both are gone.
    for (auto id : {ids.front(), ids.back()})
        SQLiteBase::shared().execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams {*gone.id, id});
    // The picture "kept" is also used by "bleibt", which stays in "a", so it must survive.
    for (auto id : {ids[1], *stays.id})
        SQLiteBase::shared().execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams {*kept.id, id});
    Audio(std::string("gone"), 0, std::nullopt, std::nullopt).insert();
    Audio(std::string("kept"), 0, std::nullopt, std::nullopt).insert();
    WordAudio(ids.front(), "gone", 1).insert();
    WordAudio(ids.back(), "gone", 1).insert();
    WordAudio(ids[2], "kept", 1).insert();
    WordAudio(*stays.id, "kept", 1).insert();

    EXPECT_EQ(outcomeOf(repository.clearCategory("gross")), "");
    // Every word of the large category except "bleibt" is deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
    EXPECT_TRUE(word(*stays.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture WHERE id = " + std::to_string(*gone.id)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture WHERE id = " + std::to_string(*kept.id)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'gone'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'kept'"), 1);
    // The only audio link left is the one of "bleibt".
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_audio"), 1);
}

TEST_F(Words, CategoriesOfWords)
{
    // "c" has a name but false as its third argument, and "d" has no name.
    addCategory("c", "В", false);
    addCategory("d", std::nullopt, true);
    auto w = addWord("Hund", {"a", "c", "d"});
    // Without words, whether the list is missing or empty, the result is empty.
    EXPECT_TRUE(repository.getCategoriesOfWords(std::nullopt, {.onlyNamed = true, .onlySelected = true}).empty());
    EXPECT_TRUE(repository.getCategoriesOfWords(std::vector<Word> {}, {.onlyNamed = true, .onlySelected = true}).empty());
    // All three linked categories are returned without filters; requiring a name drops "d", and
    // also requiring selection drops "c", leaving "a".
    EXPECT_EQ(repository.getCategoriesOfWords(std::vector<Word> {w}, {.onlyNamed = false, .onlySelected = false}).size(), 3u);
    EXPECT_EQ(repository.getCategoriesOfWords(std::vector<Word> {w}, {.onlyNamed = true, .onlySelected = false}).size(), 2u);
    EXPECT_EQ(repository.getCategoriesOfWords(std::vector<Word> {w}, {.onlyNamed = true, .onlySelected = true}).size(), 1u);
}
