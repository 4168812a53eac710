#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"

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
    static std::shared_ptr<const ImportWordList> list(const std::vector<WordToImport>& words)
    {
        return std::make_shared<const ImportWordList>(words);
    }
    // Prepares and imports `file` into `category`: "" when it went in, else the failure.
    std::string importInto(const std::shared_ptr<const ImportWordList>& file, const std::string& category = "target",
        DataRepository::Progress progress = {})
    {
        auto prepared = valueOf(repository.prepareImport(file, {}));
        const auto error = errorOf(repository.importWords(file, prepared, category, std::move(progress)));
        return error == "<no error>" ? "" : error;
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
        fileWord("Paar", "пара"),                  // matches the stored Paar by spelling, though it has a pair
        fileWord("Paar", "пара"),                  // the same key again
        fileWord("ohne", std::nullopt, "anki", "42"), // no translation: dropped before matching
        fileWord("it's", "это"),
    };
    auto words = list(file);
    auto prepared = valueOf(repository.prepareImport(words, {}));
    const auto& fresh = prepared->fresh;
    const auto& existing = prepared->stored;
    EXPECT_EQ(fresh, (std::vector<uint32_t> {5})); // "it's"
    std::set<int64_t> matched;
    for (size_t i = 0; i < existing.size(); ++i)
        matched.insert(existing.wordId(i));
    EXPECT_EQ(matched, (std::set<int64_t> {*stored.id, *sourced.id, *withPair.id}));
}

// A package's words keep their source pair; a later CSV that shares two of them links those two
// and inserts only its other rows.
TEST_F(Import, FileAfterPackageLinksSharedWordsWithoutCopies)
{
    addCategory("csv", "CSV");
    std::vector<WordToImport> package;
    for (int i = 0; i < 5; ++i)
        package.push_back(fileWord("Paket" + std::to_string(i), "пакет " + std::to_string(i), "anki", "g" + std::to_string(i)));
    ASSERT_EQ(importInto(list(package)), "");
    const auto wordsBefore = count("SELECT COUNT(*) FROM word");

    std::vector<WordToImport> csv = {fileWord("Paket1", "Пакет 1"), fileWord("Paket3", "пакет 3")};
    for (int i = 0; i < 6; ++i)
        csv.push_back(fileWord("Zeile" + std::to_string(i), "строка " + std::to_string(i)));
    ASSERT_EQ(importInto(list(csv), "csv"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'csv'"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word") - wordsBefore, 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word IN ('Paket1', 'Paket3')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WC INNER JOIN word W ON W.id = WC.word_id"
                    " WHERE W.word IN ('Paket1', 'Paket3') AND WC.category_id = 'target'"), 2);
}

// A file word that finds a stored word twice (a package's copy beside an older word) stands for one
// of them: the one the target holds, else the oldest.
TEST_F(Import, EachFileWordStandsForOneStoredWord)
{
    addCategory("deck", "Колода");
    auto older = addWord("Hund", {"a"}, "собака");
    auto copy = addWord("Hund", {"deck"}, "собака");
    SQLiteBase::shared().execute("UPDATE word SET ext_source = 'anki', ext_source_id = 'g1' WHERE id = ?", SQLParams {*copy.id});
    auto words = list({fileWord("Hund", "собака"), fileWord("Hund", "Собака")});
    auto prepared = valueOf(repository.prepareImport(words, {}));
    EXPECT_TRUE(prepared->fresh.empty());
    ASSERT_EQ(prepared->stored.size(), 2u);
    ASSERT_EQ(prepared->matchedWords(), 2u);
    const auto chosen = [&](std::optional<std::string> category) {
        std::vector<int64_t> ids;
        for (auto entry : prepared->chosenStored(category))
            ids.push_back(prepared->stored.wordId(entry));
        return ids;
    };
    EXPECT_EQ(chosen("deck"), (std::vector<int64_t> {*copy.id}));
    EXPECT_EQ(chosen("target"), (std::vector<int64_t> {*older.id}));
    EXPECT_EQ(chosen(std::nullopt), (std::vector<int64_t> {*older.id}));

    EXPECT_EQ(valueOf(repository.importWords(words, prepared, "deck", {}))->size(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'deck'"), 1);
    valueOf(repository.importWords(words, prepared, "target", {}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target' AND word_id = " + std::to_string(*older.id)), 1);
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
    auto prepared = valueOf(repository.prepareImport(list({item}), {}));
    const auto& fresh = prepared->fresh;
    const auto& existing = prepared->stored;
    EXPECT_TRUE(fresh.empty());
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing.wordId(0), *stored.id);
}

TEST_F(Import, ImportInsertsAndLinksOnce)
{
    auto already = addWord("drin", {"target"});
    auto elsewhere = addWord("Hund", {"a"}, "собака");
    // "Hund" in two chunks of the matching: the stored word is kept once and linked once.
    std::vector<WordToImport> file = {fileWord("drin", "перевод"), fileWord("Hund", "собака"), fileWord("neu", "новый")};
    for (int i = 0; i < 100; ++i)
        file.push_back(fileWord("Hund", "собака"));
    auto words = list(file);
    auto prepared = valueOf(repository.prepareImport(words, {}));
    ASSERT_EQ(prepared->fresh, (std::vector<uint32_t> {2}));
    ASSERT_EQ(prepared->stored.size(), 2u);
    std::vector<double> progress;
    auto ids = valueOf(repository.importWords(words, prepared, "target", [&](double p) { progress.push_back(p); }));
    ASSERT_EQ(ids->size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'neu' AND q_rec = 0 AND id = " + std::to_string((*ids)[0])), 1);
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
    auto words = list(file);
    auto prepared = valueOf(repository.prepareImport(words, [&](double p) { progress.push_back(p); }));
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_DOUBLE_EQ(progress[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(progress[2], 2.0 / 3);
    EXPECT_DOUBLE_EQ(progress[3], 1.0);
    EXPECT_DOUBLE_EQ(progress[4], 1.0);

    // 1,200 new words: 0, one step per batch of words inserted and linked, 1.
    file.clear();
    for (int i = 0; i < 1200; ++i)
        file.push_back(fileWord("v" + std::to_string(i), "п"));
    progress.clear();
    ASSERT_EQ(importInto(list(file), "target", [&](double p) { progress.push_back(p); }), "");
    EXPECT_EQ(progress, (std::vector<double> {0, 500.0 / 1200, 1000.0 / 1200, 1, 1}));
}

TEST_F(Import, FailedImportIsReportedAndLeavesNothing)
{
    // Make the link statement fail: the whole import rolls back and the caller hears of it.
    SQLiteBase::shared().execute("CREATE TRIGGER no_links BEFORE INSERT ON word_category BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_NE(importInto(list({fileWord("neu", "новый")})), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'neu'"), 0);
}

// The words go in batch by batch inside one transaction: a failure in a later batch takes the
// earlier batches back with it.
TEST_F(Import, FailureInALaterBatchRollsBackTheWholeImport)
{
    const auto wordsBefore = count("SELECT COUNT(*) FROM word");
    std::vector<WordToImport> file;
    for (size_t i = 0; i < 3 * DataRepository::kImportBatch; ++i)
        file.push_back(fileWord("Wort" + std::to_string(i), "слово"));
    file.push_back(fileWord("spät", "поздно"));
    SQLiteBase::shared().execute("CREATE TRIGGER late_links BEFORE INSERT ON word_category WHEN"
                                 " (SELECT word FROM word WHERE id = NEW.word_id) = 'spät' BEGIN SELECT RAISE(ABORT, 'late'); END");
    std::vector<double> progress;
    EXPECT_NE(importInto(list(file), "target", [&](double p) { progress.push_back(p); }), "");
    EXPECT_EQ(progress.size(), 4u); // three batches went in before the failing one
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), wordsBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target'"), 0);
}

// An import into a new category is one transaction with the category: when the program ends on
// the way, neither the category nor any word is left; a name of spaces alone makes no category.
TEST_F(Import, ANewCategoryAndItsWordsGoInTogetherOrNotAtAll)
{
    const auto categories = count("SELECT COUNT(*) FROM category");
    const auto wordsBefore = count("SELECT COUNT(*) FROM word");
    std::vector<WordToImport> file;
    for (size_t i = 0; i < 2 * DataRepository::kImportBatch + 1; ++i)
        file.push_back(fileWord("Wort" + std::to_string(i), "слово " + std::to_string(i)));
    auto words = list(file);
    auto prepared = valueOf(repository.prepareImport(words, {}));
    struct Reset {
        ~Reset() { platform::resetShutdownForTesting(); }
    } reset;
    bool mediaRan = false;
    const auto interrupted = [&](DataRepository::ImportTarget target) {
        return errorOf(repository.importIntoCategory(words, prepared, std::move(target),
            [](double p) {
                if (p > 0)
                    platform::beginShutdown(); // after the first batch
            },
            [&](const std::vector<int64_t>&) { mediaRan = true; }));
    };
    EXPECT_EQ(interrupted({.newName = "Neu"}), platform::ShutdownCancelled().what());
    EXPECT_EQ(interrupted({.categoryId = std::string("target")}), platform::ShutdownCancelled().what());
    platform::resetShutdownForTesting();
    EXPECT_FALSE(mediaRan);
    EXPECT_EQ(errorOf(repository.importIntoCategory(words, prepared, {.newName = " \t "}, {})), "category name is empty");
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), categories);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), wordsBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target'"), 0);

    // Left alone, it makes the category (the name trimmed), inserts and links every word, and runs
    // the media step with their ids inside the same transaction.
    std::vector<int64_t> mediaIds;
    auto outcome = valueOf(repository.importIntoCategory(words, prepared, {.newName = " Neu ", .newIcon = std::string("csv")}, {},
        [&](const std::vector<int64_t>& ids) { mediaIds = ids; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE name_rus = 'Neu' AND custom_icon = 'csv' AND id = '" + outcome->categoryId + "'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = '" + outcome->categoryId + "'"), int64_t(file.size()));
    EXPECT_EQ(mediaIds, outcome->ids);
    EXPECT_EQ(mediaIds.size(), file.size());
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
    auto words = std::make_shared<ImportWordList>();
    for (int i = 0; i < 3000; ++i)
        words->push_back(fileWord("Wort" + std::to_string(i) + std::string(60, 'x'), "слово" + std::to_string(i)));
    auto prepared = valueOf(repository.prepareImport(words, {}));
    platform::LogCapture log;
    EXPECT_EQ(errorOf(repository.importWords(words, prepared, "target", {})), "transaction rolled back by the database");
    EXPECT_FALSE(log.contains("no transaction is active")); // nothing ran after the rollback
    db.query("PRAGMA max_page_count = 1000000");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(word(*kept.id));
}
