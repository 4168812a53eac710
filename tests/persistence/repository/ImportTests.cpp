#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"

#include <algorithm>

namespace {

class Import : public RepositoryTest {
protected:
    Import() { addCategory("a", "А"); addCategory("target", "Цель"); }
    WordToImport fileWord(const std::string& text, const std::optional<std::string>& rus,
                          std::optional<std::string> source = std::nullopt, std::optional<std::string> sourceId = std::nullopt)
    {
        WordToImport item;
        item.word.setWord(text);
        item.word.rus = rus;
        item.word.extSource = source;
        item.word.extSourceId = sourceId;
        item.word.queueRecognition = 2; // imported words start new whatever the file says
        return item;
    }
};

} // namespace

TEST_F(Import, MatchingRules)
{
    auto stored = addWord("Hund", {"a"}, "собака");
    addWord("hund", {"a"}, "пёс");
    auto sourced = addWord("Quelle", {"a"}, "источник");
    SQLiteBase::shared().execute("UPDATE word SET ext_source = 'anki', ext_source_id = '42' WHERE id = ?", SQLParams {*sourced.id});
    auto withPair = addWord("Paar", {"a"}, "пара");
    SQLiteBase::shared().execute("UPDATE word SET ext_source = 'x', ext_source_id = '1' WHERE id = ?", SQLParams {*withPair.id});

    std::vector<WordToImport> file = {
        fileWord("Hund", "Собака"),                // matches the stored Hund (translation in lower case)
        fileWord("anders", "иначе", "anki", "42"), // matches by source pair
        fileWord("Paar", "пара"),                  // the stored Paar has a pair: no match, new
        fileWord("Paar", "пара"),                  // the same key again: dropped
        fileWord("ohne", std::nullopt, "anki", "42"), // no translation: dropped before matching
        fileWord("it's", "это"),
    };
    auto prepared = valueOf(repository.prepareImport(file, {}));
    auto& [fresh, existing] = *prepared;
    std::vector<std::string> newTexts;
    for (const auto& item : fresh)
        newTexts.push_back(item.word.word());
    EXPECT_EQ(newTexts, (std::vector<std::string> {"Paar", "it's"}));
    EXPECT_EQ(fresh[0].word.queueRecognition, 0);
    EXPECT_FALSE(fresh[0].word.id);
    std::set<int64_t> matched;
    for (const auto& match : existing)
        matched.insert(*match.word.id);
    // The stored Paar matches by spelling too; its source key does not suppress the file word.
    EXPECT_EQ(matched, (std::set<int64_t> {*stored.id, *sourced.id, *withPair.id}));
}

TEST_F(Import, TurkishCaseFoldingAgreesOnBothSides)
{
    setSetting("native_language", "TUR");
    addCategory("tr", std::nullopt);
    SQLiteBase::shared().execute("UPDATE category SET name_tur = 'Hedef' WHERE id IN ('a', 'target')");
    auto stored = addWord("Ding", {"a"}, std::nullopt);
    SQLiteBase::shared().execute("UPDATE word SET tur = 'ılık' WHERE id = ?", SQLParams {*stored.id});
    WordToImport item;
    item.word.setWord("Ding");
    item.word.tur = "ILIK"; // Turkish lower case of I is ı
    auto prepared = valueOf(repository.prepareImport({item}, {}));
    auto& [fresh, existing] = *prepared;
    EXPECT_TRUE(fresh.empty());
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing[0].word.id, stored.id);
}

TEST_F(Import, ImportInsertsAndLinksOnce)
{
    auto already = addWord("drin", {"target"});
    auto elsewhere = addWord("Hund", {"a"}, "собака");
    std::vector<WordToImport> file = {fileWord("drin", "перевод"), fileWord("Hund", "собака"), fileWord("neu", "новый")};
    auto prepared = valueOf(repository.prepareImport(file, {}));
    auto& [fresh, existing] = *prepared;
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_EQ(existing.size(), 2u);
    auto words = std::make_shared<std::vector<Word>>();
    for (auto& item : fresh)
        words->push_back(item.word);
    existing.push_back(existing[1]); // matched twice: linked once
    std::vector<double> progress;
    EXPECT_EQ(outcomeOf(repository.importWords(words, existing, "target", [&](double p) { progress.push_back(p); })), "");
    ASSERT_TRUE((*words)[0].id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE word_id = " + std::to_string(*elsewhere.id)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE word_id = " + std::to_string(*already.id)), 1);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(Import, ProgressSteps)
{
    std::vector<WordToImport> file;
    for (int i = 0; i < 250; ++i)
        file.push_back(fileWord("w" + std::to_string(i), "п"));
    std::vector<double> progress;
    auto prepared = valueOf(repository.prepareImport(file, [&](double p) { progress.push_back(p); }));
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_DOUBLE_EQ(progress[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(progress[2], 2.0 / 3);
    EXPECT_DOUBLE_EQ(progress[3], 1.0);
    EXPECT_DOUBLE_EQ(progress[4], 1.0);

    auto words = std::make_shared<std::vector<Word>>();
    for (int i = 0; i < 120; ++i)
        words->push_back(prepared->first[static_cast<size_t>(i)].word);
    progress.clear();
    EXPECT_EQ(outcomeOf(repository.importWords(words, {}, "target", [&](double p) { progress.push_back(p); })), "");
    // 0, 120 insert steps, two link steps, 1.
    ASSERT_EQ(progress.size(), 124u);
    EXPECT_DOUBLE_EQ(progress[121], 0.3 + 0.7 * 1 / 2);
    EXPECT_DOUBLE_EQ(progress[122], 0.3 + 0.7 * 2 / 2);
}

TEST_F(Import, FailedImportIsReportedAndLeavesNothing)
{
    auto words = std::make_shared<std::vector<Word>>();
    Word w;
    w.setWord("neu");
    w.rus = "новый";
    words->push_back(w);
    // Make the link statement fail: the whole import rolls back and the caller hears of it.
    SQLiteBase::shared().execute("CREATE TRIGGER no_links BEFORE INSERT ON word_category BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_NE(outcomeOf(repository.importWords(words, {}, "target", {})), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'neu'"), 0);
    EXPECT_FALSE((*words)[0].id);
}

TEST_F(Import, FullDiskLeavesNothingBehind)
{
    auto kept = addWord("alt", {"target"});
    auto snapshot = [&] {
        std::string text;
        for (const auto& sql : {"SELECT id, word, rus FROM word ORDER BY id", "SELECT word_id, category_id FROM word_category ORDER BY 1, 2"}) {
            for (const auto& row : SQLiteBase::shared().query(sql)) {
                for (const auto& [name, value] : row)
                    text += name + "=" + toDisplayText(value) + ";";
                text += "\n";
            }
        }
        return text;
    };
    const auto before = snapshot();
    // Room for a few pages more and a tiny cache: the batched inserts fill the database while the
    // cache spills, and SQLite rolls the whole transaction back by itself.
    auto& db = SQLiteBase::shared();
    auto pages = rowInt(db.query("PRAGMA page_count").front(), "page_count").value_or(0);
    db.query("PRAGMA max_page_count = " + std::to_string(pages + 30));
    db.execute("PRAGMA cache_size = 5");
    auto words = std::make_shared<std::vector<Word>>();
    for (int i = 0; i < 3000; ++i) {
        Word w;
        w.setWord("Wort" + std::to_string(i) + std::string(60, 'x'));
        w.rus = "слово" + std::to_string(i);
        words->push_back(w);
    }
    platform::LogCapture log;
    EXPECT_EQ(outcomeOf(repository.importWords(words, {}, "target", {})), "transaction rolled back by the database");
    EXPECT_FALSE(log.contains("no transaction is active")); // nothing ran after the rollback
    db.query("PRAGMA max_page_count = 1000000");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(std::none_of(words->begin(), words->end(), [](const Word& w) { return w.id.has_value(); }));
    EXPECT_TRUE(word(*kept.id));
}
