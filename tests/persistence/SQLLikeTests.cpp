#include "persistence/SQLiteBase.h"
#include "platform/base/Text.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

class SQLLikeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.open(dir.file("f.db"))); }

    SQLiteBase::QueryResult like(const std::string& subject, const std::string& pattern)
    {
        return db.checkedQuery("SELECT ? LIKE ? ESCAPE '!' AS v", SQLParams { SQLValue(subject), SQLValue(pattern) });
    }

    // 1 or 0; -1 for an error.
    int64_t matches(const std::string& subject, const std::string& pattern)
    {
        auto result = like(subject, pattern);
        if (!result.ok() || result.rows.empty())
            return -1;
        return std::get<int64_t>(result.rows[0].begin()->second);
    }

    TempDir dir;
    SQLiteBase db;
};

// LIKE by its definition, over the lower-cased code points: a table of which pattern prefixes match
// which text prefixes.
bool referenceLike(const std::string& subjectText, const std::string& patternText, char32_t escape)
{
    const std::u32string text = platform::text::toUtf32(platform::text::lowercase(subjectText));
    const std::u32string raw = platform::text::toUtf32(platform::text::lowercase(patternText));
    // Pattern items: a literal, "_" (any one) or "%" (any run).
    struct Item {
        enum Kind { Literal, One, Run } kind;
        char32_t c;
    };
    std::vector<Item> items;
    for (size_t p = 0; p < raw.size(); ++p) {
        if (raw[p] == escape) {
            if (p + 1 == raw.size())
                return false;
            items.push_back({ Item::Literal, raw[++p] });
        } else if (raw[p] == U'%') {
            items.push_back({ Item::Run, 0 });
        } else if (raw[p] == U'_') {
            items.push_back({ Item::One, 0 });
        } else {
            items.push_back({ Item::Literal, raw[p] });
        }
    }
    // row[j]: the items so far match the first j characters.
    std::vector<char> row(text.size() + 1, 0);
    row[0] = 1;
    for (const auto& item : items) {
        std::vector<char> next(text.size() + 1, 0);
        for (size_t j = 0; j <= text.size(); ++j) {
            if (item.kind == Item::Run)
                next[j] = row[j] || (j > 0 && next[j - 1]);
            else if (j > 0)
                next[j] = row[j - 1] && (item.kind == Item::One || text[j - 1] == item.c);
        }
        row = std::move(next);
    }
    return row[text.size()];
}

// Random patterns and texts over a few letters (two cases, a letter outside ASCII, one whose lower
// case is two code points), wildcards and the escape give the same answers as the definition.
TEST_F(SQLLikeTest, AnswersAsTheDefinitionDoes)
{
    const std::vector<std::string> textLetters { "a", "b", "A", "B", "\xC3\xA9", "\xC4\xB0", "%", "i" };
    const std::vector<std::string> patternLetters { "a", "b", "A", "\xC3\xA9", "i", "%", "%", "_", "!%", "!_", "!" };
    std::mt19937 random(40);
    auto pick = [&](const std::vector<std::string>& letters, size_t maxLength) {
        std::string out;
        const size_t length = random() % (maxLength + 1);
        for (size_t i = 0; i < length; ++i)
            out += letters[random() % letters.size()];
        return out;
    };
    for (int round = 0; round < 4000; ++round) {
        const std::string subject = pick(textLetters, 9);
        const std::string pattern = pick(patternLetters, 6);
        EXPECT_EQ(matches(subject, pattern), referenceLike(subject, pattern, U'!') ? 1 : 0) << subject << " / " << pattern;
    }
}

// A long literal between "%" signs is found in one pass over a long text; a pattern with "_" that
// would need pattern length times text length steps stops with an SQL error, as a regular expression
// does, in ASCII and beyond it.
TEST_F(SQLLikeTest, LongPatternsAreFoundInOnePassOrStopAtTheLimit)
{
    const std::string literal = std::string(20000, 'a') + "b";
    const std::string text(400000, 'a');
    EXPECT_EQ(matches(text, "%" + literal + "%"), 0);
    EXPECT_EQ(matches(text + "B", "%" + literal + "%"), 1);
    EXPECT_EQ(matches(text + "B" + text, "%" + literal + "%a"), 1);
    EXPECT_EQ(matches("\xC3\xA9" + text + "b", "%" + literal), 1);
    EXPECT_EQ(matches(text, "%" + literal + "%" + literal + "%"), 0);

    struct Case {
        std::string subject;
        std::string pattern;
    };
    const Case cases[] = {
        { text, "%" + std::string(20000, 'a') + "_b%" },
        { "\xC3\xA9" + text, "%a" + std::string(20000, '_') + "b%" },
    };
    for (const auto& c : cases) {
        auto result = like(c.subject, c.pattern);
        EXPECT_EQ(result.failure, SQLiteBase::Failure::Other);
        EXPECT_EQ(result.message, "LIKE pattern too complex for the text");
    }
    // Short texts with the same patterns answer as before.
    EXPECT_EQ(matches(std::string(20001, 'a') + "b", "%" + std::string(20000, 'a') + "_b%"), 1);
}

} // namespace
