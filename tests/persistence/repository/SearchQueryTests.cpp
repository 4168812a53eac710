// Search narrowed by the trigram table, its exact matches found through the kept lower-cased texts,
// gives the words, in the order, of the search that reads every word and lower-cases each: as a
// whole and page by page, on Cyrillic, umlauts, ß, dotted and dotless i, final sigma, single letters
// and texts that change the words after they were found.

#include "RepositoryFixture.h"

#include "learning/rules/Language.h"
#include "persistence/Schema.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Text.h"
#include "tests/support/fixtures/TestData.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>


namespace {

// The rows of the search as it read them before the trigram table, as "id category" lines.
std::vector<std::string> referenceSearch(const std::string& query, NativeLanguage language)
{
    const auto L = translationColumn(language);
    const auto* german = Language::findForCode("deu");
    const auto* native = Language::findForCode(code(language));
    std::vector<std::string> lowered {platform::text::lowercase(query, german ? german->locale() : std::string("de"))};
    auto nativeLowered = platform::text::lowercase(query, native ? native->locale() : std::string());
    if (nativeLowered != lowered.front())
        lowered.push_back(nativeLowered);
    std::string exact;
    std::string match;
    SQLParams exactParams;
    SQLParams matchParams;
    for (const auto& column : {std::string("WORD"), L}) {
        for (const auto& text : lowered) {
            exact += (exact.empty() ? "" : " OR ") + std::string("LOWER(") + column + ") = ?";
            exactParams.emplace_back(text);
            match += (match.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
            matchParams.emplace_back(likeContains(text));
        }
    }
    std::string sql = "SELECT W.ID AS ID, W.WORD AS WORD, W.TRANSCRIPTION AS TRANSCRIPTION, W." + L
        + " AS TRANSLATION, C.ID AS CATEGORY_ID, C." + categoryNameColumn(language) + " AS CATEGORY_NAME, CASE WHEN " + exact
        + " THEN 1 ELSE 0 END AS EXACT FROM WORD W CROSS JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID"
          " CROSS JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE CATEGORY_NAME IS NOT NULL AND " + L + " IS NOT NULL AND (" + match
        + ") ORDER BY EXACT DESC, WORD, CATEGORY_NAME";
    SQLParams params = exactParams;
    params.insert(params.end(), matchParams.begin(), matchParams.end());
    std::vector<std::string> lines;
    for (const auto& row : SQLiteBase::shared().query(sql, params))
        lines.push_back(std::to_string(rowInt(row, "ID").value_or(0)) + " " + *rowText(row, "CATEGORY_ID"));
    return lines;
}

// The rows of a search read page by page, `size` rows a page, as "id category" lines; reading stops
// at the page that reaches `enough` rows.
std::vector<std::string> searchInPages(const DataRepository& repository, const std::string& query, int size,
    size_t enough = std::numeric_limits<size_t>::max())
{
    std::vector<std::string> lines;
    std::optional<DataRepository::SearchCursor> cursor = DataRepository::SearchCursor::start(query);
    for (int pages = 0; cursor && pages < 100000 && lines.size() < enough; ++pages) {
        const auto page = valueOf(repository.searchWordsPage(*cursor, size));
        EXPECT_LE(page.words.size(), size_t(size)) << query;
        if (page.next) {
            EXPECT_EQ(page.words.size(), size_t(size)) << query << ": only the last page is short";
        }
        for (const auto& hit : page.words)
            lines.push_back(std::to_string(hit.id) + " " + hit.categoryId);
        cursor = page.next;
    }
    return lines;
}

class SearchQueries : public RepositoryTest {
protected:
    SearchQueries()
    {
        addCategory("a", "Аа", true, false, "Aa");
        addCategory("b", "Бб", true, false, "Bb");
        const std::vector<std::pair<std::string, std::string>> words {
            {"die Straße", "УЛИЦА"}, {"STRASSE", "улица"}, {"der Fuß", "нога"}, {"die Füße", "ноги"}, {"ẞ", "эсцет"},
            {"Übung", "упражнение"}, {"über", "над, через"}, {"ÖL", "масло"}, {"die Öffnung", "Отверстие"}, {"Mädchen", "девочка"},
            {"İstanbul", "Стамбул"}, {"ısı", "тепло"}, {"ΟΔΟΣ", "улица (греч.)"}, {"οδός", "дорога"}, {"K", "кельвин"},
            {"Kelvin", "КЕЛЬВИН"}, {"50%", "пятьдесят процентов"}, {"a_b", "подчёркивание"}, {"\"Zitat\"", "цитата"},
            {"ab", "аб"}, {"Ab", "Аб"}, {"Haus", "дом"}, {"das Haus", "ДОМ"}, {"Häuser", "дома"}, {"Hausaufgabe", "домашнее задание"},
            {"ёлка", "ёлка"}, {"Ёж", "ЁЖ"}, {"Елка", "ель"},
        };
        for (const auto& [text, rus] : words)
            addWord(text, {"a"}, rus);
        for (const auto& [text, rus] : words)
            if (text.size() % 2 == 0)
                addWord(text + " zwei", {"a", "b"}, rus + " два");
    }

    std::vector<std::string> search(const std::string& query)
    {
        std::vector<std::string> lines;
        for (const auto& hit : valueOf(repository.searchWords(query)))
            lines.push_back(std::to_string(hit.id) + " " + hit.categoryId);
        return lines;
    }

    void expectSameAsBefore(const std::string& where)
    {
        SCOPED_TRACE(where);
        for (const char* query : {"a", "Ä", "ß", "ö", "Ж", "i", "I", "ab", "ẞ", "ss", "Haus", "HAUS", "häu", "HÄU", "aus", "straße", "STRASSE",
                                  "strasse", "raß", "RASS", "ẞE", "füß", "FÜSSE", "Übung", "UBU", "über", "öff", "ÖFF", "ädc", "улиц", "УЛИ",
                                  "лиц", "ёлк", "ЁЛКА", "елк", "ЕЖ", "ёж", "İst", "ist", "IST", "ısı", "ISI", "οσ", "ΟΔΟ", "δός", "ΟΣ", "kel",
                                  "KEL", "0%", "50%", "a_b", "_b", "\"zi", "tat\"", "\"", "zwei", "два", "над, ", " zw", "xyz", "",
                                  "Hausaufgaben"}) {
            const auto reference = referenceSearch(query, NativeLanguage::Russian);
            EXPECT_EQ(search(query), reference) << "query \"" << query << "\"";
            for (int size : {1, 2, 7})
                EXPECT_EQ(searchInPages(repository, query, size), reference) << "query \"" << query << "\" in pages of " << size;
        }
    }
};

} // namespace

TEST_F(SearchQueries, SameWordsInTheSameOrderAsReadingEveryWord)
{
    expectSameAsBefore("as added");
    setSetting("native_language", "TUR");
    for (const char* query : {"İst", "ist", "ISI", "ısı", "IŞI"})
        EXPECT_EQ(search(query), referenceSearch(query, NativeLanguage::Turkish)) << query;
    setSetting("native_language", "RUS");
}

TEST_F(SearchQueries, TrigramTableFollowsEveryChangeOfTheWords)
{
    auto& db = SQLiteBase::shared();
    db.execute("UPDATE word SET word = upper(word) WHERE id % 3 = 0");
    db.execute("UPDATE word SET rus = 'новый ' || rus WHERE id % 4 = 0");
    db.execute("UPDATE word SET rus = NULL WHERE id % 7 = 0");
    db.execute("DELETE FROM word WHERE id % 5 = 0");
    db.execute("UPDATE word SET id = id + 1000 WHERE id % 11 = 0");
    db.execute("UPDATE word_category SET word_id = word_id + 1000 WHERE word_id % 11 = 0");
    expectSameAsBefore("after changes");
    // Made anew from the words when missing, as on opening a file of an earlier build.
    for (const char* statement : {"DROP TRIGGER word_search_update", "DROP TABLE word_search"})
        db.execute(statement);
    db.execute("UPDATE word SET word = word || 'x' WHERE id % 2 = 0");
    expectSameAsBefore("without the table"); // until it is made, every word is read
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    expectSameAsBefore("made anew");
    // Without the lower-cased texts every word is lower-cased; a text kept from another lower-casing
    // names no word wrongly; made anew when missing.
    for (const char* statement : {"DROP TRIGGER word_lower_insert", "DROP TRIGGER word_lower_delete", "DROP TRIGGER word_lower_update",
                                  "DROP TABLE word_lower"})
        db.execute(statement);
    db.execute("UPDATE word SET rus = rus || 'ы' WHERE id % 3 = 1");
    expectSameAsBefore("without the lower-cased texts");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    db.execute("UPDATE word_lower SET text = 'haus' WHERE col = 0 AND word_id % 2 = 1");
    expectSameAsBefore("with texts that name other words");
    db.execute("DROP TRIGGER word_lower_update");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_lower WHERE text = 'haus' AND col = 0"), count("SELECT COUNT(*) FROM word WHERE lower(word) = 'haus'"));
    expectSameAsBefore("lower-cased texts made anew");
}

TEST(TrigramMatch, NarrowsOnlyTextsOfThreeCharactersOrMore)
{
    EXPECT_EQ(trigramMatch({"ab"}, {"WORD"}), std::nullopt);
    EXPECT_EQ(trigramMatch({"abc", "ß"}, {"WORD"}), std::nullopt);
    EXPECT_EQ(trigramMatch({"ÄBCD"}, {"WORD", "RUS"}),
              std::optional<std::string>("(word : \"äbc\" AND word : \"bcd\") OR (rus : \"äbc\" AND rus : \"bcd\")"));
    EXPECT_EQ(trigramMatch({"a\"b"}, {"WORD"}), std::optional<std::string>("(word : \"a\"\"b\")"));
}

TEST(SearchOnTheSeed, SameWordsInTheSameOrderAsReadingEveryWord)
{
    const testdata::SeedCopy seed("seed_search");
    if (!seed.bundleNamed())
        GTEST_SKIP() << "LEXAFY_BUNDLE names the folder of the seed database";
    ASSERT_FALSE(seed.path().empty()) << "no seed database in the bundle";
    const auto& copy = seed.path();
    platform::VirtualClock clock {1777975200.0};
    platform::setCurrentClock(&clock);
    auto previous = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    auto& db = SQLiteBase::shared();
    db.close();
    ASSERT_TRUE(db.open(copy.string()));
    BaseDefaults settings;
    DataRepository repository {settings};
    // The words do not change between the rounds: each reference, which reads every word, is read once.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> references;
    auto expectSameAsBefore = [&](const char* where) {
        SCOPED_TRACE(where);
        // Each way a search reads, in each translation column: a single letter that most words hold
        // (along the spelling index), ß, a text whose trigrams name too many words (along the index
        // again), an exact match listed first, capitals lower-cased by the native language's rules,
        // a text with a space that few words hold (from the trigrams' words), a text no word holds,
        // and the Turkish letters.
        const std::vector<std::tuple<NativeLanguage, const char*, std::vector<const char*>>> searches {
            {NativeLanguage::Russian, "RUS", {"e", "ß", "der", "über", "СОБ", "das Haus", "xyzq"}},
            {NativeLanguage::English, "ENG", {"the", "Ü"}},
            {NativeLanguage::Turkish, "TUR", {"İ", "ış", "çal"}},
        };
        for (const auto& [language, raw, queries] : searches) {
            platform::PreferenceStore::standard().setString("native_language", raw);
            for (const char* query : queries) {
                std::vector<std::string> lines;
                for (const auto& hit : valueOf(repository.searchWords(query)))
                    lines.push_back(std::to_string(hit.id) + " " + hit.categoryId);
                auto [known, added] = references.try_emplace({raw, query});
                if (added)
                    known->second = referenceSearch(query, language);
                const auto& reference = known->second;
                EXPECT_EQ(lines, reference) << raw << " \"" << query << "\"";
                // Pages of a screenful and more: read along the spelling index or from the trigrams' words.
                // Each page of a search that reads every word reads them all again, so the small pages
                // go as far as a learner scrolls (past the exact matches into the others) and the
                // largest pages go to the end.
                for (const auto& [size, enough] : {std::pair {5, size_t(120)}, std::pair {40, size_t(240)},
                                                   std::pair {100, std::numeric_limits<size_t>::max()}}) {
                    const auto pages = searchInPages(repository, query, size, enough);
                    const auto expected = std::vector<std::string>(reference.begin(),
                        reference.begin() + std::ptrdiff_t(std::min(pages.size(), reference.size())));
                    EXPECT_EQ(pages, expected) << raw << " \"" << query << "\" in pages of " << size;
                    if (pages.size() < enough) {
                        EXPECT_EQ(pages.size(), reference.size()) << raw << " \"" << query << "\" in pages of " << size << " ended early";
                    }
                }
            }
        }
    };
    // As a file of an earlier build reads while the trigrams and the lower-cased texts are being made
    // beside it: without them.
    for (const char* statement : {"DROP TRIGGER IF EXISTS word_search_insert", "DROP TRIGGER IF EXISTS word_search_delete",
                                  "DROP TRIGGER IF EXISTS word_search_update", "DROP TABLE IF EXISTS word_search",
                                  "DROP TRIGGER IF EXISTS word_lower_insert", "DROP TRIGGER IF EXISTS word_lower_delete",
                                  "DROP TRIGGER IF EXISTS word_lower_update", "DROP TABLE IF EXISTS word_lower"})
        ASSERT_TRUE(db.executeWithChanges(statement).ok) << statement;
    ASSERT_FALSE(Schema::isKept(db, Schema::Kept::WordSearch));
    ASSERT_FALSE(Schema::isKept(db, Schema::Kept::WordLower));
    expectSameAsBefore("without the kept objects");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    ASSERT_TRUE(Schema::isKept(db, Schema::Kept::WordSearch));
    ASSERT_TRUE(Schema::isKept(db, Schema::Kept::WordLower));
    expectSameAsBefore("with the kept objects");
    db.close();
    platform::PreferenceStore::setStandard(previous);
    platform::setCurrentClock(nullptr);
}
