#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class SQLFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.open(dir.file("f.db"))); }

    SQLValue value(const std::string& sql, const SQLParams& params = {})
    {
        auto rows = db.query(sql, params);
        if (rows.empty() || rows[0].empty())
            return kSQLNull;
        return rows[0].begin()->second;
    }

    TempDir dir;
    SQLiteBase db;
};

SQLValue text(const char* s) { return SQLValue(std::string(s)); }
SQLValue number(int64_t n) { return SQLValue(n); }

} // namespace

TEST_F(SQLFunctionsTest, LowerAndUpperFollowUnicodeAndTheGivenLocale)
{
    struct Case {
        const char* sql;
        SQLValue expected;
    };
    const Case cases[] = {
        { "SELECT lower('ÄÖÜ СОБАКА') AS v", text("äöü собака") },
        { "SELECT upper('straße') AS v", text("STRASSE") },
        { "SELECT lower('I', 'tr') AS v", text("ı") },
        { "SELECT upper('i', 'tr') AS v", text("İ") },
        { "SELECT lower('I', 'en') AS v", text("i") },
        { "SELECT LOWER(NULL) AS v", kSQLNull },
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.sql), c.expected) << c.sql;
}

TEST_F(SQLFunctionsTest, LikeIsCaseInsensitiveBeyondAscii)
{
    struct Case {
        const char* sql;
        int64_t expected;
    };
    const Case cases[] = {
        { "SELECT 'Äpfel' LIKE 'äp%' AS v", 1 },
        { "SELECT 'СОБАКА' LIKE '%бак%' AS v", 1 },
        { "SELECT 'Hund' LIKE 'h_nd' AS v", 1 },
        { "SELECT 'Hund' LIKE 'h_d' AS v", 0 },
        { "SELECT '50%' LIKE '50!%' ESCAPE '!' AS v", 1 },
        { "SELECT '501' LIKE '50!%' ESCAPE '!' AS v", 0 },
        { "SELECT 'köpek' LIKE 'KÖPEK' AS v", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.sql), number(c.expected)) << c.sql;
}

// Search patterns ("%text%") take a shortcut over the raw text; it must agree with matching the
// lower-cased text, also where lower-casing adds ASCII letters or the escape takes the last "%".
TEST_F(SQLFunctionsTest, ContainsPatternsMatchTheLowerCasedText)
{
    struct Case {
        const char* subject;
        const char* pattern;
        int64_t expected;
    };
    const Case cases[] = {
        { "Hausaufgabe", "%AUF%", 1 },
        { "Hausaufgabe", "%aux%", 0 },
        { "Straße", "%sse%", 0 },
        { "SCHLÜSSEL", "%üss%", 1 },
        { "собака", "%ak%", 0 },
        { "mit Kälte", "%t k%", 1 },
        { "\u0130", "%i%", 1 },          // capital I with dot above lowers to i and a combining dot
        { "\u0130stanbul", "%is%", 0 },  // ... so "i" and "s" are no longer neighbours
        { "\u212A", "%k%", 1 },          // the Kelvin sign lowers to k
        { "100%", "%0\\%%", 1 },
        { "1000", "%0\\%%", 0 },
        { "a_b", "%\\_%", 1 },
        { "ab", "%\\_%", 0 },
        { "ax%", "%x\\%", 1 },           // the escape takes the closing "%": text must end in "x%"
        { "ax%b", "%x\\%", 0 },
        { "", "%%", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("SELECT ? LIKE ? ESCAPE '\\' AS v", { text(c.subject), text(c.pattern) }), number(c.expected))
            << c.subject << " / " << c.pattern;
}

TEST_F(SQLFunctionsTest, RegexpUsesIcuSyntax)
{
    struct Case {
        const char* pattern;
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        { "^(?i:der|die|das)\\s+(?=[\\p{L}(])", "Die Katze", 1 },
        { "^(?i:der|die|das)\\s+(?=[\\p{L}(])", "Dieb", 0 },
        { "^\\p{L}+(?:\\s*,?\\s*\\p{L}+)?$", "Straße, Weg", 1 },
        { "^\\p{L}+$", "собака1", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("SELECT ? REGEXP ? AS v", { text(c.text), text(c.pattern) }), number(c.expected)) << c.pattern << " / " << c.text;

    db.execute("CREATE TABLE w (word TEXT)");
    for (const char* w : { "der Hund", "die Katze", "Haus" })
        db.execute("INSERT INTO w VALUES (?)", SQLParams { text(w) });
    auto rows = db.query("SELECT word FROM w WHERE word REGEXP '^(?i:der|die|das)\\s+' ORDER BY word");
    EXPECT_EQ(rows.size(), 2u);

    platform::LogCapture log;
    EXPECT_TRUE(db.query("SELECT 'a' REGEXP '(' AS v").empty());
    EXPECT_EQ(db.execute("UPDATE w SET word = word WHERE word REGEXP '('"), 0);
    EXPECT_TRUE(log.contains("invalid regular expression"));
}
