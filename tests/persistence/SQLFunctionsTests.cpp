#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST_F(SQLFunctionsTest, LikeRetriesOnlyTheLastPercent)
{
    struct Case {
        const char* subject;
        const char* pattern;
        int64_t expected;
    };
    const Case cases[] = {
        { "mississippi", "m%ss%pi", 1 },
        { "mississippi", "m%ss%pa", 0 },
        { "mississippi", "%s_i%p_", 1 },
        { "abcabc", "%a_c", 1 },
        { "abcab", "%a_c", 0 },
        { "ab", "a%%b", 1 },
        { "", "%_", 0 },
        { "x", "_%", 1 },
        { "aXbXc", "a%b%c", 1 },
        { "ab", "a%b%c", 0 },
        { "Straßenbahn", "%SS%n%N", 0 },  // "ß" stays one character
        { "Straßenbahn", "%ß%n%N", 1 },
        { "x%y%z", "%!%%!%", 0 },          // literal percent signs: the text must end in one
        { "x%y%", "%!%%!%", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("SELECT ? LIKE ? ESCAPE '!' AS v", { text(c.subject), text(c.pattern) }), number(c.expected))
            << c.subject << " / " << c.pattern;
}

// Patterns a hostile file or text could hand the functions. The recursive matcher this replaced needed
// minutes for the first and overflowed the stack on the third; the bound below is a hundred times
// what any of them takes and only catches a return to that behaviour.
TEST_F(SQLFunctionsTest, HostilePatternsFinishOrFailWithAnSqlError)
{
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "%a";
    twelve += "%b";
    std::string longPattern;
    for (int i = 0; i < 20000; ++i)
        longPattern += "%a"; // 40,000 bytes: inside SQLite's pattern-length limit
    std::string tooLong;
    for (int i = 0; i < 200000; ++i)
        tooLong += "%a";

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(value("SELECT ? LIKE ? AS v", { SQLValue(std::string(60, 'a')), SQLValue(twelve) }), number(0));
    EXPECT_EQ(value("SELECT ? LIKE ? AS v", { SQLValue(std::string(30000, 'a')), SQLValue(longPattern + "%b") }), number(0));
    EXPECT_EQ(value("SELECT ? LIKE ? AS v", { SQLValue(std::string(30000, 'a')), SQLValue(longPattern) }), number(1));

    auto refused = db.checkedQuery("SELECT ? LIKE ? AS v", SQLParams { text("aaaa"), SQLValue(tooLong) });
    EXPECT_EQ(refused.failure, SQLiteBase::Failure::Other);
    EXPECT_EQ(refused.message, "LIKE or GLOB pattern too complex");
    // Without a limit this backtracks about 2^30 times.
    auto stopped = db.checkedQuery("SELECT ? REGEXP '(a+)+$' AS v", SQLParams { SQLValue(std::string(30, 'a') + "b") });
    EXPECT_EQ(stopped.failure, SQLiteBase::Failure::Other);
    EXPECT_EQ(stopped.message, "regular expression too complex for the text");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST_F(SQLFunctionsTest, PatternFunctionsCannotBeCalledFromAFilesSchema)
{
    ASSERT_EQ(db.execute("CREATE TABLE w (word TEXT)"), 1);
    ASSERT_EQ(db.execute("CREATE TRIGGER t AFTER INSERT ON w BEGIN SELECT like('a', NEW.word); END"), 1);
    ASSERT_EQ(db.execute("CREATE VIEW v AS SELECT word FROM w WHERE word REGEXP 'a'"), 1);
    platform::LogCapture log;
    EXPECT_EQ(db.execute("INSERT INTO w VALUES ('a')"), 0);
    EXPECT_TRUE(db.query("SELECT * FROM v").empty());
    EXPECT_TRUE(log.contains("unsafe use of like()"));
    EXPECT_TRUE(log.contains("unsafe use of REGEXP()") || log.contains("unsafe use of regexp()"));
    EXPECT_TRUE(db.query("SELECT word FROM w").empty()); // the insert was refused whole
    // The application's own statements still call them.
    EXPECT_EQ(value("SELECT 'Hund' LIKE 'h%' AS v"), number(1));
    EXPECT_EQ(value("SELECT 'Hund' REGEXP '^H' AS v"), number(1));
}
