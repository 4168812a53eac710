/*
 * Tests DataRepository's media handling: fetching audio content through an injected fetcher,
 * linking audios to words, and the audio and picture rows that words share. Rows no word uses any
 * more are removed. The Media fixture installs a fetcher that records each (id, variant) request
 * and then either returns three bytes or throws. Tests can therefore check both which requests
 * were made and how a failed fetch surfaces as the result's error text.
 */
#include "RepositoryFixture.h"

#include "persistence/Audio.h"
#include "persistence/Picture.h"
#include "persistence/WordAudio.h"

namespace {

class Media : public RepositoryTest {
protected:
    Media()
    {
        addCategory("a", "А");
        // Records each request, with "-" standing for no variant, and throws rx::Error("offline")
        // while failFetch is set.
        repository.setAudioFetcher([this](const std::string& id, const std::optional<std::string>& variant) {
            requests.emplace_back(id, variant.value_or("-"));
            if (failFetch)
                throw rx::Error("offline");
            return Blob {1, 2, 3};
        });
    }
    std::vector<std::string> linkedAudios(int64_t wordId)
    {
        std::vector<std::string> ids;
        for (const auto& audio : DataRepository::getWordAudios(wordId))
            ids.push_back(*audio.id);
        return ids;
    }
    std::vector<std::pair<std::string, std::string>> requests;
    bool failFetch = false;
};

} // namespace

TEST_F(Media, AudioFetchSplitsVariantIds)
{
    struct Case {
        std::string id;
        std::optional<int64_t> variant;
        std::vector<std::pair<std::string, std::string>> expected;
        bool content;
    };
    // Each case lists the stored id and variant, the fetch requests expected when content is asked
    // for, and whether content ends up present: "2#abc" is fetched as abc with variant 2, "abc"
    // without a variant, and "a#b#c" not at all.
    const std::vector<Case> cases = {
        {"2#abc", 2, {{"abc", "2"}}, true},
        {"abc", 2, {{"abc", "-"}}, true},
        {"plain", std::nullopt, {{"plain", "-"}}, true},
        {"a#b#c", 2, {}, false},
    };
    for (const auto& c : cases) {
        // Requests are cleared per case, so each case sees only its own fetches.
        requests.clear();
        DataRepository::saveAudio(c.id, std::nullopt, false, c.variant);
        auto audio = valueOf(repository.getAudio(c.id, true));
        EXPECT_EQ(requests, c.expected) << c.id;
        EXPECT_EQ(audio.content.has_value(), c.content) << c.id;
        // The fetched content is also written back to the audio row, so a later read finds it
        // stored.
        EXPECT_EQ(SQLTable::findByKey<Audio>(c.id)->content.has_value(), c.content) << c.id;
    }
    // An id with no audio row gives an error result instead of a fetch.
    EXPECT_EQ(errorOf(repository.getAudio("missing", true)), "Audio not found");
}

TEST_F(Media, LoadWordAudios)
{
    auto w = addWord("Hund", {"a"});
    DataRepository::saveAudio("with", Blob {9}, false, std::nullopt);
    DataRepository::saveAudio("without", std::nullopt, false, std::nullopt);
    DataRepository::saveAudio("bad", std::nullopt, false, 2);
    DataRepository::setWordAudios(*w.id, std::nullopt, {Audio(std::string("with"), 0, std::nullopt, std::nullopt),
                                                        Audio(std::string("without"), 0, std::nullopt, std::nullopt)});
    // Without fetching, onlyWithContent drops "without", which has no stored content.
    auto stored = repository.loadWordAudios(*w.id, std::nullopt, {.fetchContent = false, .onlyWithContent = true});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(*stored[0].id, "with");
    // Fetching fills "without" from the stub, so both linked audios qualify.
    EXPECT_EQ(valueOf(repository.getWordAudiosSingle(*w.id, {.fetchContent = true, .onlyWithContent = true})).size(), 2u);
    failFetch = true;
    SQLiteBase::shared().execute("UPDATE audio SET content = NULL");
    // With all content cleared and the fetcher throwing, the fetcher's message becomes the
    // result's error.
    EXPECT_EQ(errorOf(repository.getWordAudiosSingle(*w.id, {.fetchContent = true, .onlyWithContent = true})), "offline");
}

TEST_F(Media, SetWordAudiosRewritesOnlyWhenChanged)
{
    auto w = addWord("Hund", {"a"});
    auto other = addWord("Katze", {"a"});
    for (const char* id : {"a", "b", "c"})
        DataRepository::saveAudio(id, std::nullopt, false, std::nullopt);
    auto audio = [](const char* id) { return Audio(std::string(id), 0, std::nullopt, std::nullopt); };
    DataRepository::setWordAudios(*w.id, std::nullopt, {audio("a"), audio("b")});
    DataRepository::setWordAudios(*other.id, std::nullopt, {audio("b")});
    // Rewritten links would get new row ids and change this sum, so an equal sum shows the same
    // list was left untouched.
    auto linkIds = [&] { return count("SELECT SUM(id) FROM word_audio WHERE word_id = " + std::to_string(*w.id)); };
    auto before = linkIds();
    DataRepository::setWordAudios(*w.id, std::nullopt, {audio("a"), audio("b")});
    EXPECT_EQ(linkIds(), before); // nothing written
    // A new order counts as a change; the result-returning wrapper reports no error and the links
    // follow the new order.
    EXPECT_EQ(outcomeOf(repository.saveWordAudios(*w.id, std::nullopt, {audio("b"), audio("a")})), "");
    EXPECT_EQ(linkedAudios(*w.id), (std::vector<std::string> {"b", "a"}));
    // Reordering links adds no audio rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio"), 3);
    DataRepository::setWordAudios(*w.id, std::nullopt, {});
    EXPECT_TRUE(linkedAudios(*w.id).empty());
    // Clearing the links also removes audio rows that no other word links to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'a'"), 0); // no other word links it
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'b'"), 1); // Katze still does
}

TEST_F(Media, SaveAudioNeverOverwritesContent)
{
    // Saved without content but marked custom.
    DataRepository::saveAudio("x", std::nullopt, true, std::nullopt);
    EXPECT_EQ(SQLTable::findByKey<Audio>(std::string("x"))->isCustom, 1);
    DataRepository::saveAudio("x", Blob {1}, false, std::nullopt);
    DataRepository::saveAudio("x", Blob {2}, false, std::nullopt);
    // Only the first content, Blob{1}, is stored; the later Blob{2} is ignored.
    EXPECT_EQ(SQLTable::findByKey<Audio>(std::string("x"))->content, (Blob {1}));
}

TEST_F(Media, Pictures)
{
    auto w = addWord("Hund", {"a"});
    auto other = addWord("Katze", {"a"});
    // setWordPicture updates the passed Word's pictureId as well as the stored word.
    DataRepository::setWordPicture(w, "user", "me", Blob {7}, true);
    ASSERT_TRUE(w.pictureId);
    auto first = *w.pictureId;
    EXPECT_EQ(word(*w.id)->pictureId, first);

    // Attaching the same picture again keeps the row and its content.
    DataRepository::setWordPicture(w, "user", "me", Blob {8}, true);
    EXPECT_EQ(w.pictureId, first);
    // The second content, Blob{8}, is not written over the first.
    EXPECT_EQ(SQLTable::findByKey<Picture>(first)->content, (Blob {7}));

    // Another word with the same origin shares the row, whatever content it brings.
    DataRepository::setWordPicture(other, "user", "me", Blob {9}, true);
    EXPECT_EQ(other.pictureId, first);

    // A new picture for the first word: the old one stays while Katze uses it.
    DataRepository::setWordPicture(w, "url", "http://x/1.png", std::nullopt, false);
    // The Word object gets the new row's id; the old row survives because Katze still refers to
    // it.
    EXPECT_NE(w.pictureId, first);
    EXPECT_TRUE(SQLTable::findByKey<Picture>(first));
    // Removing Katze's picture drops the old row, since no word refers to it any more.
    EXPECT_EQ(outcomeOf(repository.removeWordPicture(*word(*other.id))), "");
    EXPECT_FALSE(SQLTable::findByKey<Picture>(first));
    EXPECT_EQ(word(*other.id)->pictureId, std::nullopt);

    // A picture row that cannot be written leaves the word's picture as it was.
    SQLiteBase::shared().execute("CREATE TRIGGER no_pictures BEFORE INSERT ON picture BEGIN SELECT RAISE(ABORT, 'no'); END");
    // A trigger now aborts every insert into picture, so saving a new URL must fail.
    auto kept = w.pictureId;
    EXPECT_NE(outcomeOf(repository.saveWordPicture(w, "url", "http://x/2.png", std::nullopt, false)), "");
    // The stored word keeps its previous picture id after the failed save.
    EXPECT_EQ(word(*w.id)->pictureId, kept);
}
