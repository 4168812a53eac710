/*
 * Tests the row classes that map tables to objects. Each class turns its fields into a
 * column-to-value map with values(), can be built back from a Row read by a query, and writes
 * itself through insert, update, insertOrReplace, insertOrIgnore and deleteRecord. These calls go
 * to the shared SQLiteBase connection unless setDb names another. The RowTest fixture opens that
 * shared connection on a fresh file and creates each table with the column names the classes read
 * and write. Plain TESTs cover the helpers that need no database: language codes, example JSON,
 * category ids, card data and the scheduling-field copy.
 */
#include "learning/rules/SRS.h"
#include "persistence/Audio.h"
#include "persistence/Category.h"
#include "persistence/DailyGoal.h"
#include "persistence/Log.h"
#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Settings.h"
#include "persistence/Word.h"
#include "persistence/WordAudio.h"
#include "persistence/WordCategory.h"
#include "persistence/RepositoryRecords.h"
#include "persistence/WordCardData.h"
#include "platform/base/Log.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

using platform::LogCapture;

namespace {

// A recording connection: remembers the SQL and parameters of every execute.
class RecordingBase : public SQLiteBase {
public:
    // Keeps the SQL text and parameters, then forwards to the base class so the statement still
    // runs and its result is returned unchanged.
    int64_t execute(const std::string& sql, const std::optional<SQLParams>& parameters) override
    {
        statements.push_back(sql);
        lastParams = parameters;
        return SQLiteBase::execute(sql, parameters);
    }
    // Every SQL text in call order; the delete test reads the last one.
    std::vector<std::string> statements;
    // Overwritten on each call, so it holds only the parameters of the latest statement.
    std::optional<SQLParams> lastParams;
};

class RowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opens the process-wide shared connection, which the row classes use by default; the
        // ASSERT stops the test here if the file cannot be opened.
        ASSERT_TRUE(db().open(dir.file("rows.db")));
        // Some declared names are upper case (NAME, VALUE, DATE, GOAL, PROGRESS, the picture
        // columns) so that the lower-casing of row keys is exercised. A successful non-INSERT
        // statement returns 1 from execute, which is what each CREATE expects.
        for (const char* sql : {
                 "CREATE TABLE word (id INTEGER PRIMARY KEY, ext_source TEXT, ext_source_id TEXT, word TEXT NOT NULL, pos INTEGER, reg INTEGER, transcription TEXT, picture_id INTEGER, q_rec INTEGER NOT NULL, q_rep INTEGER NOT NULL, t_rec INTEGER, t_rep INTEGER, i_rec INTEGER, i_rep INTEGER, s_rec INTEGER NOT NULL, s_rep INTEGER NOT NULL, e_rec REAL NOT NULL, e_rep REAL NOT NULL, f_rec INTEGER NOT NULL, f_rep INTEGER NOT NULL, rus TEXT, eng TEXT, tur TEXT, spa TEXT, por TEXT, ita TEXT, fra TEXT, ukr TEXT, examples_rus TEXT, examples_eng TEXT, examples_tur TEXT, examples_spa TEXT, examples_por TEXT, examples_ita TEXT, examples_fra TEXT, examples_ukr TEXT)",
                 "CREATE TABLE category (id TEXT PRIMARY KEY NOT NULL, is_custom INTEGER NOT NULL, is_selected INTEGER NOT NULL, custom_icon TEXT, reg INTEGER, name_rus TEXT, name_eng TEXT, name_tur TEXT, name_spa TEXT, name_por TEXT, name_ita TEXT, name_fra TEXT, name_ukr TEXT, PROGRESS REAL NOT NULL DEFAULT 0)",
                 "CREATE TABLE log (id INTEGER PRIMARY KEY, timestamp INTEGER NOT NULL, local_date TEXT NOT NULL, word_id INTEGER NOT NULL, mode INTEGER NOT NULL, queue INTEGER NOT NULL, step INTEGER NOT NULL, nqueue INTEGER NOT NULL, flags INTEGER NOT NULL DEFAULT 0)",
                 "CREATE TABLE settings (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
                 "CREATE TABLE daily_goal (DATE TEXT PRIMARY KEY NOT NULL, GOAL INTEGER DEFAULT NULL, adjusted_goal INTEGER)",
                 "CREATE TABLE picture (ID INTEGER PRIMARY KEY, SOURCE TEXT, SOURCE_ID TEXT, CONTENT BLOB, IS_CUSTOM INTEGER NOT NULL)",
                 "CREATE TABLE audio (id TEXT PRIMARY KEY NOT NULL, is_custom INTEGER NOT NULL DEFAULT 0, content BLOB, var INTEGER)",
                 "CREATE TABLE word_audio (id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, audio_id TEXT NOT NULL, ord INTEGER NOT NULL)",
                 "CREATE TABLE word_category (id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, category_id TEXT NOT NULL, UNIQUE (word_id, category_id))",
             })
            ASSERT_EQ(db().execute(sql), 1) << sql;
    }
    // The shared connection is closed after every test, so the next SetUp opens its own file in a
    // new TempDir.
    void TearDown() override { db().close(); }
    static SQLiteBase& db() { return SQLiteBase::shared(); }

    TempDir dir;
};

} // namespace

// A new Word has 36 columns in values(). Nine are not NULL: word, the two ease values and the six
// counters. 36 - 9 = 27 NULLs, which the loop below counts.
TEST_F(RowTest, NewWordHasTheNewRowValuesAndInsertsWithAnAssignedId)
{
    Word word;
    auto values = word.values();
    EXPECT_EQ(values.size(), 36u);
    EXPECT_EQ(values.at("word"), SQLValue(std::string()));
    EXPECT_EQ(values.at("e_rec"), SQLValue(2.5));
    EXPECT_EQ(values.at("e_rep"), SQLValue(2.5));
    for (const char* zero : { "q_rec", "q_rep", "s_rec", "s_rep", "f_rec", "f_rep" })
        EXPECT_EQ(values.at(zero), SQLValue(int64_t(0))) << zero;
    int nulls = 0;
    for (const auto& [column, value] : values)
        nulls += std::holds_alternative<SQLNull>(value);
    EXPECT_EQ(nulls, 36 - 9);

    word.setWord("der Hund");
    word.rus = "собака";
    // insert returns the rowid SQLite assigned, 1 in an empty table, and stores it in word.id so
    // that update can find the row.
    EXPECT_EQ(word.insert(), 1);
    EXPECT_EQ(word.id, 1);
    word.efRecognition = 3.0;
    word.tsLastRecognition = 1700000000;
    EXPECT_EQ(word.update(), 1);

    // findByKey looks the row up by its primary key and gives an empty result when no row has that
    // key, as id 2 shows.
    auto loaded = SQLTable::findByKey<Word>(int64_t(1));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->word(), "der Hund");
    EXPECT_EQ(loaded->rus, "собака");
    EXPECT_EQ(loaded->efRecognition, 3.0); // REAL column keeps a whole ease a double
    EXPECT_EQ(loaded->tsLastRecognition, 1700000000);
    // An interval never set stays empty after the round trip, because its NULL column is read back
    // as no value.
    EXPECT_FALSE(loaded->intervalRecognition);
    EXPECT_FALSE(SQLTable::findByKey<Word>(int64_t(2)));
}

TEST_F(RowTest, WordFromAMinimalRowHasEveryOptionalFieldEmptyAndARowMissingARequiredColumnIsRefused)
{
    // The smallest valid row: the word text plus every NOT NULL column. All nullable columns are
    // missing.
    Row row { { "word", std::string("w") } };
    for (const char* column : { "q_rec", "q_rep", "s_rec", "s_rep", "f_rec", "f_rep" })
        row[column] = int64_t(0);
    row["e_rec"] = 2.5;
    row["e_rep"] = 2.5;
    Word word(row);
    EXPECT_FALSE(word.id);
    EXPECT_FALSE(word.tsLastRecognition);
    EXPECT_FALSE(word.rus);
    EXPECT_FALSE(word.partsOfSpeech);

    // One way to break the row: remove the column, or put a value of the wrong storage class in
    // it.
    struct Case {
        const char* column;
        SQLValue value;
        bool remove;
    };
    // Covers a missing required column, an integer where a REAL is read, text where an integer is
    // read, and a number in an optional text column.
    for (const Case& c : std::vector<Case> {
             { "word", {}, true },
             { "e_rec", SQLValue(int64_t(3)), false }, // an integer is not a REAL
             { "q_rec", SQLValue(std::string("0")), false },
             { "rus", SQLValue(int64_t(1)), false },
         }) {
        // Each case starts from a copy of the valid row, so only one fault is present at a time.
        Row broken = row;
        if (c.remove)
            broken.erase(c.column);
        else
            broken[c.column] = c.value;
        EXPECT_THROW(Word { broken }, RowFormatError) << c.column;
    }
}

TEST_F(RowTest, AssigningTheWordClearsTheArticleFreeCacheAndCopiesHaveNoId)
{
    Word word;
    word.setWord("der Hund");
    // The article-free cache is filled by hand so that the next setWord can be seen to clear it.
    word.wordWithoutArticles = "Hund";
    word.setWord("die Katze");
    EXPECT_FALSE(word.wordWithoutArticles);

    word.id = 9;
    word.queueRecognition = 2;
    word.queueReproduction = 4;
    word.efRecognition = 3.1;
    word.tsLastRecognition = 5;
    word.intervalRecognition = 6;
    word.stepReproduction = 3;
    word.failsRecognition = 2;
    word.rus = "кошка";
    word.examplesRus = "[]";
    word.pictureId = 4;
    word.examplesAsObjects = std::vector<Example> {};

    // makeCopy(true) drops the id and the decoded examples and resets learning state to new-word
    // values: queues, steps and fails go to 0, ease to 2.5, timestamps and intervals become empty.
    // Content is kept: translations, example text and the picture id.
    Word reset = word.makeCopy(true);
    EXPECT_FALSE(reset.id);
    EXPECT_FALSE(reset.examplesAsObjects);
    EXPECT_EQ(reset.queueRecognition, 0);
    EXPECT_EQ(reset.queueReproduction, 0);
    EXPECT_EQ(reset.efRecognition, 2.5);
    EXPECT_FALSE(reset.tsLastRecognition);
    EXPECT_FALSE(reset.intervalRecognition);
    EXPECT_EQ(reset.stepReproduction, 0);
    EXPECT_EQ(reset.failsRecognition, 0);
    EXPECT_EQ(reset.rus, "кошка");
    EXPECT_EQ(reset.examplesRus, "[]");
    EXPECT_EQ(reset.pictureId, 4);

    // makeCopy(false) keeps the learning state (queue 4, ease 3.1, interval 6) but still clears
    // the id, so inserting the copy adds a new row.
    Word kept = word.makeCopy(false);
    EXPECT_FALSE(kept.id);
    EXPECT_EQ(kept.queueReproduction, 4);
    EXPECT_EQ(kept.efRecognition, 3.1);
    EXPECT_EQ(kept.intervalRecognition, 6);
}

TEST_F(RowTest, BuildStatementNamesColumnsWithParametersInTheSameOrder)
{
    Settings settings("daily_goal", std::string("5"));
    // buildStatement returns the SQL text and optional parameters. For an insert, columns and
    // placeholders follow the order of the given values.
    auto [insert, insertParams] = settings.buildStatement(settings.values(), SQLTable::StatementKind::InsertOrReplace);
    EXPECT_EQ(insert, "INSERT OR REPLACE INTO settings (name, value) VALUES (?, ?)");
    EXPECT_EQ(*insertParams, (SQLParams { std::string("daily_goal"), std::string("5") }));
    // An update binds the key last, for its WHERE clause: the parameters are "5" for value, then
    // "daily_goal" for name.
    auto [update, updateParams] = settings.buildStatement(settings.values(), SQLTable::StatementKind::Update);
    EXPECT_EQ(update, "UPDATE settings SET value = ? WHERE name = ?");
    EXPECT_EQ(*updateParams, (SQLParams { std::string("5"), std::string("daily_goal") }));

    // A key of -1 is left out; another key is named and bound.
    ColumnValues values { { "id", int64_t(-1) }, { "word", std::string("x") } };
    // An id of -1 counts as no key and is left out, so SQLite assigns one. An id of 7 is named and
    // bound first.
    Word word;
    EXPECT_EQ(word.buildStatement(values, SQLTable::StatementKind::Insert).first, "INSERT INTO word (word) VALUES (?)");
    values["id"] = int64_t(7);
    auto [withId, withIdParams] = word.buildStatement(values, SQLTable::StatementKind::Insert);
    EXPECT_EQ(withId, "INSERT INTO word (id, word) VALUES (?, ?)");
    EXPECT_EQ(withIdParams->front(), SQLValue(int64_t(7)));

    // Without its key an update must never touch every row.
    auto [keyless, keylessParams] = word.buildStatement({ { "word", std::string("x") } }, SQLTable::StatementKind::Update);
    // With no key in the values the text stops after SET and has no parameters. SQLite cannot
    // prepare that text, so no row is changed.
    EXPECT_EQ(keyless, "UPDATE word SET ");
    EXPECT_FALSE(keylessParams);
}

TEST_F(RowTest, InsertOrIgnoreOfAnExistingRowReportsNothingInserted)
{
    // Arguments map as timestamp 100, local date, word 1, mode 2, queue 1, step 1, nqueue 2. flags
    // is not passed and reads 0.
    Log first(100, "2026-01-01", 1, 2, 1, 1, 2);
    ASSERT_EQ(first.insert(), 1);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.mode, 2);
    EXPECT_EQ(first.queue, 1);
    EXPECT_EQ(first.nqueue, 2);
    EXPECT_EQ(first.flags, 0);

    Settings settings("a", std::string("1"));
    // insertOrReplace only needs to report success here; the stored value "1" is checked below.
    ASSERT_NE(settings.insertOrReplace(), 0);
    Settings again("a", std::string("2"));
    LogCapture log;
    // The key "a" already exists, so nothing is inserted: the call returns 0, logs nothing, and
    // the stored value stays "1".
    EXPECT_EQ(again.insertOrIgnore(), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(SQLTable::findByKey<Settings>(std::string("a"))->value, "1");

    // A new row: the id is its own, not a stale one.
    Log second(101, "2026-01-01", 1, 1, 0, 0, 1);
    // A real insert through insertOrIgnore returns the new rowid, 2, and writes it to the id.
    EXPECT_EQ(second.insertOrIgnore(), 2);
    EXPECT_EQ(second.id, 2);
}

TEST_F(RowTest, UpdateDeleteAndFiltersOnKeysAndTables)
{
    LogCapture log;
    // Both goals are empty, so values() writes NULL for them. The update that follows matches no
    // row yet.
    DailyGoal goal("2026-01-02", std::nullopt, std::nullopt);
    EXPECT_EQ(goal.values().at("goal"), SQLValue(kSQLNull));
    EXPECT_EQ(goal.update(), 1); // no row matches: still 1, nothing logged
    EXPECT_TRUE(log.lines().empty());
    // insertOrReplace creates the row that the update could not find. The empty goal reads back as
    // no value.
    ASSERT_NE(goal.insertOrReplace(), 0);
    auto loaded = SQLTable::findByKey<DailyGoal>(std::string("2026-01-02"));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->goal);

    Category category;
    // An id containing a quote checks that the key is bound as a value.
    category.id = "it's";
    category.nameRus = "имя";
    ASSERT_NE(category.insert(), 0);
    Category other;
    other.id = "abc";
    // isCustom defaults to 1 (see the values test below), so setting 0 here leaves exactly one row
    // for "is_custom = 1".
    other.isCustom = 0;
    ASSERT_NE(other.insert(), 0);
    // An empty filter counts every row of the table.
    EXPECT_EQ(SQLTable::countWithFilter<Category>(""), 2);
    EXPECT_EQ(SQLTable::countWithFilter<Category>("is_custom = 1"), 1);
    // A key with a quote is bound, not spliced: it finds and deletes exactly its row.
    auto quoted = SQLTable::findByKey<Category>(std::string("it's"));
    ASSERT_TRUE(quoted);
    // localizedName reads the name column for the asked language and gives "" when that name is
    // NULL.
    EXPECT_EQ(quoted->localizedName(NativeLanguage::Russian), "имя");
    EXPECT_EQ(quoted->localizedName(NativeLanguage::English), "");
    EXPECT_EQ(quoted->wordsCount, 0);
    EXPECT_TRUE(quoted->deleteRecord());
    EXPECT_EQ(SQLTable::countWithFilter<Category>(""), 1);
    EXPECT_FALSE(SQLTable::findByKey<Category>(std::string("x' OR '1'='1")));

    Category unsaved;
    // A category never given an id deletes nothing and reports false.
    EXPECT_FALSE(unsaved.deleteRecord());
    // An empty filter deletes every row; true reports that the statement ran.
    EXPECT_TRUE(SQLTable::deleteWithFilter<Category>(""));
    EXPECT_EQ(SQLTable::countWithFilter<Category>(""), 0);
}

TEST_F(RowTest, DeleteBindsTheKeyOfItsOwnKind)
{
    // A second connection on the same file as the shared one, so the statements of this row can be
    // recorded.
    RecordingBase recording;
    ASSERT_TRUE(recording.open(dir.file("rows.db")));
    Log entry(1, "2026-01-01", 5, 1, 0, 0, 1);
    // setDb sends this row's statements to the recording connection instead of the shared one.
    entry.setDb(recording);
    ASSERT_EQ(entry.insert(), 1);
    EXPECT_TRUE(entry.deleteRecord());
    // The key is a placeholder. The bound value is the integer id 1, not its text form, matching
    // the INTEGER key of log.
    EXPECT_EQ(recording.statements.back(), "DELETE FROM log WHERE id=?");
    EXPECT_EQ(*recording.lastParams, (SQLParams { int64_t(1) }));
}

TEST_F(RowTest, SmallRowsReadTheirColumnsAndWriteNullMarkers)
{
    Log log(1, "2026-01-01", 1, 1, 0, 0, 1);
    auto values = log.values();
    // All nine log columns are present. id is NULL until insert assigns it.
    EXPECT_EQ(values.size(), 9u);
    EXPECT_EQ(values.at("id"), SQLValue(kSQLNull));
    EXPECT_EQ(Log::FLAG_IS_DELETED | Log::FLAG_IS_AUTO, 3);

    // An empty optional value writes NULL, while an empty string stays an empty text value.
    Settings empty("k", std::nullopt);
    EXPECT_EQ(empty.values().at("value"), SQLValue(kSQLNull));
    Settings blank("k", std::string());
    EXPECT_EQ(blank.values().at("value"), SQLValue(std::string()));

    // With isCustom empty, values() has one column fewer than the table. Setting isCustom brings
    // the count to 4.
    Audio audio(std::string("a1"), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(audio.values().size(), 3u);
    audio.isCustom = 1;
    EXPECT_EQ(audio.values().size(), 4u);
    ASSERT_NE(audio.insert(), 0);
    EXPECT_EQ(audio.id, "a1");
    Audio server(std::string("a2"), std::nullopt, std::nullopt, std::nullopt);
    // Inserted without is_custom, the row takes the table default 0, which is read back below.
    ASSERT_NE(server.insert(), 0); // the column default applies
    auto loaded = SQLTable::findByKey<Audio>(std::string("a2"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->isCustom, 0);
    EXPECT_FALSE(loaded->pronunciationVariant);
    EXPECT_EQ(loaded->values().at("var"), SQLValue(kSQLNull));

    // Content is empty, so it is written as NULL. insertOrReplace returns rowid 1 and stores it as
    // the id.
    Picture picture("url", "http://x", std::nullopt, 0);
    EXPECT_EQ(picture.values().at("content"), SQLValue(kSQLNull));
    ASSERT_EQ(picture.insertOrReplace(), 1);
    EXPECT_EQ(picture.id, 1);

    // Word 1, audio "a1", order 2. The row is then read back through a raw query and the Row
    // constructor.
    WordAudio link(1, "a1", 2);
    ASSERT_EQ(link.insertOrReplace(), 1);
    auto rows = db().query("SELECT * FROM word_audio");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(WordAudio(rows[0]).order, 2);

    // The row is inserted with raw SQL so that the Row constructor alone is tested on what SQLite
    // returns.
    db().execute("INSERT INTO word_category (word_id, category_id) VALUES (3, 'c')");
    WordCategory membership(db().query("SELECT * FROM word_category").front());
    EXPECT_EQ(membership.wordId, 3);
    EXPECT_EQ(membership.categoryId, "c");
}

TEST_F(RowTest, UpperCaseDeclaredColumnsReadAlikeAfterLowercasingKeys)
{
    // The query names upper-case columns, and the returned keys keep that case ("NAME").
    // lowercaseRowKeys turns them into the lower-case names the row classes read.
    db().execute("INSERT INTO settings (NAME, VALUE) VALUES ('daily_goal', '15')");
    auto upper = db().query("SELECT NAME, VALUE FROM SETTINGS");
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_TRUE(upper[0].count("NAME"));
    lowercaseRowKeys(upper[0]);
    Settings settings(upper[0]);
    EXPECT_EQ(settings.value, "15"); // text made of digits stays text

    // Any mix of cases is lowered; values are untouched.
    Row mixed { { "ID", int64_t(1) }, { "Word", std::string("w") } };
    lowercaseRowKeys(mixed);
    EXPECT_EQ(mixed, (Row { { "id", int64_t(1) }, { "word", std::string("w") } }));
}

// Raw values are matched exactly and in upper case: "rus" gives no language, "" gives None. Codes
// are lower case, and column names are upper case.
TEST(NativeLanguage, RawValuesCodesAndColumns)
{
    EXPECT_EQ(nativeLanguageFromRawValue("RUS"), NativeLanguage::Russian);
    EXPECT_EQ(nativeLanguageFromRawValue(""), NativeLanguage::None);
    EXPECT_FALSE(nativeLanguageFromRawValue("rus"));
    EXPECT_EQ(code(NativeLanguage::Turkish), "tur");
    EXPECT_EQ(code(NativeLanguage::None), "");
    EXPECT_EQ(categoryNameColumn(NativeLanguage::English), "NAME_ENG");
    EXPECT_EQ(translationColumn(NativeLanguage::Russian), "RUS");
}

// Examples are JSON arrays of objects with "o" and "t"; other keys such as "x" are ignored. The
// first call decodes the asked language into examplesAsObjects, and every later call returns that
// cache whatever language is asked.
TEST(WordExamples, DecodeCacheAndStore)
{
    Word word;
    word.examplesRus = R"([{"o":"a","t":"b","x":1}])";
    word.examplesEng = R"([{"o":"c","t":"d"}])";
    EXPECT_EQ(word.examples(NativeLanguage::Russian), (std::vector<Example> { { "a", "b" } }));
    // One cache per object, whatever language is asked next.
    EXPECT_EQ(word.examples(NativeLanguage::English), (std::vector<Example> { { "a", "b" } }));

    // One entry without "t" makes the whole decode fail and give an empty list. That empty list is
    // cached too.
    Word broken;
    broken.examplesRus = R"([{"o":"a"}])";
    EXPECT_TRUE(broken.examples(NativeLanguage::Russian).empty());
    broken.examplesRus = R"([{"o":"a","t":"b"}])";
    EXPECT_TRUE(broken.examples(NativeLanguage::Russian).empty()); // cached, not decoded again

    Word none;
    // None has no example column: the result is empty and the cache stays unset.
    EXPECT_TRUE(none.examples(NativeLanguage::None).empty());
    EXPECT_FALSE(none.examplesAsObjects);

    Word stored;
    // Entries whose two texts are both empty are dropped before encoding. The JSON goes to the
    // language's column and the cache is set. An empty list is stored as "[]".
    stored.setExamples({ { "Der Hund bellt.", "Собака лает." }, { "", "" } }, NativeLanguage::Russian);
    ASSERT_TRUE(stored.examplesRus);
    EXPECT_EQ(*Example::decode(*stored.examplesRus), (std::vector<Example> { { "Der Hund bellt.", "Собака лает." } }));
    EXPECT_EQ(stored.examplesAsObjects->size(), 1u);
    stored.setExamples({}, NativeLanguage::Turkish);
    EXPECT_EQ(stored.examplesTur, "[]");

    // An unset translation reads as "". Writing for None is ignored, so None still reads "".
    EXPECT_EQ(stored.translation(NativeLanguage::English), "");
    stored.setTranslation("dog", NativeLanguage::English);
    EXPECT_EQ(stored.translation(NativeLanguage::English), "dog");
    stored.setTranslation("x", NativeLanguage::None);
    EXPECT_EQ(stored.translation(NativeLanguage::None), "");
}

// Frequency ids match only exactly: case, other numbers and trailing spaces are refused.
TEST(CategoryIds, FrequencyListsAreRecognisedExactly)
{
    EXPECT_EQ(Category::getTopCategoriesIds(), (std::vector<std::string> { "top100", "top1000", "top2000", "top3000", "top4000" }));
    for (const char* id : { "top100", "top4000" })
        EXPECT_TRUE(Category::isFrequencyCategory(id)) << id;
    for (const char* id : { "TOP100", "top500", "top100 " })
        EXPECT_FALSE(Category::isFrequencyCategory(id)) << id;
    // A new category gives all 13 columns: is_custom 1, is_selected 0, and NULL for the empty
    // icon.
    Category fresh;
    auto values = fresh.values();
    EXPECT_EQ(values.size(), 13u);
    EXPECT_EQ(values.at("is_custom"), SQLValue(int64_t(1)));
    EXPECT_EQ(values.at("is_selected"), SQLValue(int64_t(0)));
    EXPECT_EQ(values.at("custom_icon"), SQLValue(kSQLNull));
}

TEST(RepositoryRecords, CardFlagsCategoryIdsAndJoinedIds)
{
    Category shipped;
    shipped.id = "a";
    shipped.isCustom = 0;
    Category unnamed;
    Category custom;
    custom.id = "b";
    custom.isCustom = 1;

    // The flags come from the categories' isCustom values. The default-built category adds no id,
    // so only "a" and "b" are listed.
    WordCardData both(Word(), WordCardMode::Recognition, {}, { shipped, unnamed, custom }, {});
    EXPECT_TRUE(both.hasStandardCategories);
    EXPECT_TRUE(both.hasCustomCategories);
    EXPECT_EQ(both.allCategoriesIds(), (std::vector<std::string> { "a", "b" }));

    // A default card has no word, no mode and neither flag set.
    WordCardData empty;
    EXPECT_FALSE(empty.word);
    EXPECT_FALSE(empty.cardMode);
    EXPECT_FALSE(empty.hasStandardCategories || empty.hasCustomCategories);

    // Ids are split on commas. An empty string gives an empty list, not one empty id.
    EXPECT_EQ(WordWithCategoriesIds::splitIds("a,b"), (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(WordWithCategoriesIds::splitIds("").empty());
}

// WordFields::from copies the learning fields out of a word and apply writes them into another.
// Copying out again gives equal fields.
TEST(WordLearningFields, CopyOutAndBackThroughTheSchedulingRecord)
{
    Word word;
    word.queueRecognition = 2;
    word.tsLastReproduction = 100;
    word.intervalRecognition = 30;
    word.efReproduction = 3.5;
    word.failsRecognition = 1;
    auto fields = SRS::WordFields::from(word);
    EXPECT_EQ(fields.queueRecognition, 2);
    EXPECT_EQ(fields.tsLastReproduction, 100);
    Word other;
    fields.apply(other);
    EXPECT_EQ(SRS::WordFields::from(other), fields);
}
