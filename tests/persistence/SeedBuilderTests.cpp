/*
 * Tests buildSeedDatabase, which turns a seed folder holding categories.json and per-category
 * .jsonl files under words/ into a SQLite file with the current schema, version and fresh
 * settings. A checked-in fixture is built and its categories, words, links, examples and settings
 * are read back. Further tests cover missing sources, bad sources and the bundled seed database.
 * On bad input the builder returns an error string and must leave the output path untouched. Each
 * test works in its own TempDir.
 */
#include "persistence/Example.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "tests/persistence/Fixtures.h"
#include "tests/persistence/TestSupport.h"
#include "tools/seedbuilder/SeedBuilder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kFixture = fs::path(LEXAFY_SOURCE_DIR) / "tests" / "persistence" / "seed-fixture";

// Returns the first value of the first row, or kSQLNull when the query gives no row or an empty
// row; meant for SELECTs with a single column.
SQLValue scalar(SQLiteBase& db, const std::string& sql)
{
    auto rows = db.query(sql);
    if (rows.empty() || rows[0].empty())
        return kSQLNull;
    return rows[0].begin()->second;
}

std::vector<std::string> settingsRows(SQLiteBase& db)
{
    std::vector<std::string> rows;
    // Each setting becomes "name=value" in name order, so the list can be compared whole with
    // kFreshSettings; the columns are looked up by uppercase keys although the query spells them
    // in lowercase.
    for (const auto& row : db.query("SELECT name, value FROM settings ORDER BY name"))
        rows.push_back(*rowText(row, "NAME") + "=" + *rowText(row, "VALUE"));
    return rows;
}

// Expected settings of a newly built seed, sorted by name; both capability entries have empty
// values.
const std::vector<std::string> kFreshSettings {
    "capability_pronunciation_variants=",
    "capability_regions=",
    "new_words_card_mode=recognition",
    "word_learning_card_mode=reproduction",
    "word_review_card_mode=reproduction",
};

} // namespace

TEST(SeedBuilder, BuildsCategoriesWordsLinksAndFreshSettings)
{
    TempDir dir;
    const auto output = dir.path() / "englishwordsdb";
    // std::nullopt means success; any other value is the error message.
    ASSERT_EQ(buildSeedDatabase(kFixture, output), std::nullopt);
    SQLiteBase db;
    ASSERT_TRUE(db.open(output.string()));
    EXPECT_EQ(db.userVersion(), Schema::kVersion);
    // Compares full table definitions, not only the version number.
    EXPECT_EQ(fixtures::describeSchema(db), fixtures::currentSchemaDescription());

    // Joins id:is_selected:is_custom per category in rowid order; "top100:1:0 animals:0:0" means
    // the fixture order is kept, only top100 is selected and neither category is custom.
    EXPECT_EQ(scalar(db, "SELECT group_concat(id || ':' || is_selected || ':' || is_custom, ' ') FROM (SELECT * FROM category ORDER BY rowid)"), SQLValue(std::string("top100:1:0 animals:0:0")));
    EXPECT_EQ(scalar(db, "SELECT name_tur FROM category WHERE id = 'top100'"), SQLValue(std::string("İlk 100")));
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM category WHERE custom_icon IS NOT NULL OR reg IS NOT NULL"), SQLValue(int64_t(0)));

    // The shared word is one row with two links.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM word"), SQLValue(int64_t(3)));
    // der Hund is listed under both categories yet is one word row; its two link targets come back
    // sorted and comma-joined.
    EXPECT_EQ(scalar(db, "SELECT group_concat(category_id) FROM (SELECT category_id FROM word_category wc JOIN word w ON w.id = wc.word_id WHERE w.word = 'der Hund' ORDER BY category_id)"),
        SQLValue(std::string("animals,top100")));

    auto hund = db.query("SELECT * FROM word WHERE word = 'der Hund'");
    ASSERT_EQ(hund.size(), 1u);
    // The part of speech is stored as an integer code, here 1 for der Hund and 2 for laufen below.
    EXPECT_EQ(rowInt(hund[0], "pos"), 1);
    EXPECT_EQ(*rowText(hund[0], "transcription"), "hʊnt");
    // Learning columns start at their defaults, such as e_rec 2.5 and q_rep 0; a column without a
    // value is expected to be absent from the row map, as t_rec is here.
    EXPECT_EQ(rowDouble(hund[0], "e_rec"), 2.5);
    EXPECT_EQ(rowInt(hund[0], "q_rep"), 0);
    EXPECT_FALSE(hund[0].count("t_rec"));
    // Examples are stored per language as encoded text that Example::decode turns back into
    // sentence and translation pairs; a language with no examples leaves its column absent.
    EXPECT_EQ(Example::decode(*rowText(hund[0], "examples_rus")), (std::vector<Example> { { "Der Hund bellt.", "Собака лает." } }));
    EXPECT_EQ(Example::decode(*rowText(hund[0], "examples_tur")), (std::vector<Example> { { "Der Hund bellt.", "Köpek havlıyor." } }));
    EXPECT_FALSE(hund[0].count("examples_spa"));

    EXPECT_EQ(scalar(db, "SELECT pos || '|' || spa FROM word WHERE word = 'laufen'"), SQLValue(std::string("2|correr")));
    auto katze = db.query("SELECT * FROM word WHERE word = 'die Katze'");
    ASSERT_EQ(katze.size(), 1u);
    EXPECT_FALSE(katze[0].count("pos"));
    EXPECT_FALSE(katze[0].count("examples_rus"));

    EXPECT_EQ(settingsRows(db), kFreshSettings);
}

TEST(SeedBuilder, MissingSourcesGiveAnEmptyButValidDatabase)
{
    TempDir dir;
    // Runs twice: an empty seed folder, then one holding only the fixture's categories.json, which
    // gives 2 categories and no words; both must build without error.
    for (bool withCategories : { false, true }) {
        const auto seed = dir.path() / (withCategories ? "only-categories" : "nothing");
        fs::create_directories(seed);
        if (withCategories)
            fs::copy_file(kFixture / "categories.json", seed / "categories.json");
        const auto output = dir.path() / (seed.filename().string() + ".db");
        ASSERT_EQ(buildSeedDatabase(seed, output), std::nullopt);
        SQLiteBase db;
        ASSERT_TRUE(db.open(output.string()));
        EXPECT_EQ(db.userVersion(), Schema::kVersion);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM category"), SQLValue(int64_t(withCategories ? 2 : 0)));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM word"), SQLValue(int64_t(0)));
        EXPECT_EQ(settingsRows(db), kFreshSettings);
    }
}

TEST(SeedBuilder, BadSourcesAreReportedAndLeaveTheOutputAlone)
{
    struct Case {
        const char* name;
        const char* categories;
        const char* fileName;
        const char* words;
        const char* expected;
    };
    // Each case writes one categories.json and one words file and expects an error containing the
    // given text; the words file name selects the category, so b.jsonl fails when only "a" is
    // defined.
    const Case cases[] = {
        { "unknown category", R"([{"id": "a"}])", "b.jsonl", R"({"word": "x"})", "no category \"b\"" },
        { "unknown part of speech", R"([{"id": "a"}])", "a.jsonl", R"({"word": "x", "pos": "nounish"})", "unknown part of speech" },
        { "broken line", R"([{"id": "a"}])", "a.jsonl", "{\"word\": \"x\"}\n{oops", "a.jsonl:2: not valid JSON" },
        { "missing word", R"([{"id": "a"}])", "a.jsonl", R"({"rus": "x"})", "\"word\" is required" },
        { "duplicate category", R"([{"id": "a"}, {"id": "a"}])", "a.jsonl", "", "duplicate id" },
        { "categories not a list", R"({"id": "a"})", "a.jsonl", "", "not a JSON array" },
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path() / "seed" / "words");
        writeFile(dir.path() / "seed" / "categories.json", c.categories);
        writeFile(dir.path() / "seed" / "words" / c.fileName, c.words);
        const auto output = dir.path() / "englishwordsdb";
        // Pre-filled output shows whether a failed build overwrote or removed it.
        writeFile(output, "previous");
        auto error = buildSeedDatabase(dir.path() / "seed", output);
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->find(c.expected), std::string::npos) << c.name << ": " << *error;
        EXPECT_EQ(readFile(output), "previous") << c.name;
        // Only the seed folder and the output may remain, so a failed build leaves no extra file
        // beside the output.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << c.name;
    }
}

TEST(SeedDatabase, TheBundledSeedHasTheCurrentSchemaAndVersionAndNoNativeLanguage)
{
    const auto seed = fixtures::bundleFolder() / "englishwordsdb";
    ASSERT_TRUE(fs::exists(seed)) << seed;
    TempDir dir;
    // The bundled file is copied before opening so the test never writes to it.
    fs::copy_file(seed, dir.path() / "copy.db");
    SQLiteBase db;
    ASSERT_TRUE(db.open(dir.file("copy.db")));
    EXPECT_EQ(db.userVersion(), Schema::kVersion);
    EXPECT_EQ(fixtures::describeSchema(db), fixtures::currentSchemaDescription());
    // The seed must carry no native_language setting, and every word must be linked to at least
    // one category.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM settings WHERE name = 'native_language'"), SQLValue(int64_t(0)));
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM word w WHERE NOT EXISTS (SELECT 1 FROM word_category wc WHERE wc.word_id = w.id)"), SQLValue(int64_t(0)));
}
