/*
 * Tests for the CSV word reader, from splitting one line into fields up to reading a whole file.
 * The fixture writes the given bytes to a file in the temporary folder, reads it with a reader
 * built from the fixture's settings, and returns an outcome that holds either the category data or
 * an error text. Static checks cover parseLine on single lines and makeWord on field lists. The
 * file tests cover row splitting, quoting across line breaks, the no-words and encoding failures,
 * and the per-field size limit with its row number.
 */
#include "TransferFixture.h"

#include "core/Localization.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/TransferMessages.h"

namespace fs = std::filesystem;

namespace {

class CsvTest : public TransferTest {
protected:
    CSVWordsReader reader { settings };

    // Several tests call this with the same name for every case, so each case relies on the write
    // replacing the bytes of the previous one.
    Outcome<std::shared_ptr<const CategoryToImportData>> readText(const std::string& name, const std::string& bytes)
    {
        writeFile(temp / name, bytes);
        return run(reader.read((temp / name).string()));
    }
};

} // namespace

TEST(CsvLineTest, FieldsFollowTheQuotingRules)
{
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    // A semicolon is the only separator: commas and tabs stay inside the field. Spaces around a
    // field are trimmed even inside quotes. A quote pair anywhere in a field switches quoting on
    // and off, so `"q"tail` joins to qtail. An unclosed quote runs to the end of the line. An
    // empty line gives no fields, while a trailing separator gives one last empty field.
    const std::vector<Case> cases = {
        { "", {} },
        { "Haus", { "Haus" } },
        { "Haus;house", { "Haus", "house" } },
        { "  Haus ;  house ", { "Haus", "house" } },
        { "Haus;house;", { "Haus", "house", "" } },
        { ";house", { "", "house" } },
        { R"("a;b";c)", { "a;b", "c" } },
        { R"("say ""hi""";c)", { R"(say "hi")", "c" } },
        { R"("  spaced  ";c)", { "spaced", "c" } },
        { R"("open;field)", { "open;field" } },
        { R"("q"tail;c)", { "qtail", "c" } },
        { R"(a"b;c"d)", { "ab;cd" } },
        { "Haus,house", { "Haus,house" } },
        { "Haus\thouse", { "Haus\thouse" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSVWordsReader::parseLine(c.line), c.fields) << c.line;
}

TEST(CsvLineTest, TheNumberOfFieldsDecidesTheColumns)
{
    struct Case {
        const char* label;
        std::vector<std::string> fields;
        std::optional<std::string> word;
        std::string transcription;
        std::string translation;
        std::vector<Example> examples;
    };
    // An even count means word, translation, then example pairs. An odd count of three or more
    // puts a transcription after the word; five fields, for instance, are word, transcription,
    // translation and one example. An empty word or an empty translation gives no word, and so
    // does a trailing empty third field, which is read as an empty translation. An empty example
    // translation is kept.
    const std::vector<Case> cases = {
        { "one field", { "Haus" }, std::nullopt },
        { "empty translation", { "Haus", "" }, std::nullopt },
        { "empty word", { "", "house" }, std::nullopt },
        { "trailing separator", { "Haus", "house", "" }, std::nullopt },
        { "two fields", { "Haus", "house" }, "Haus", "", "house" },
        { "three fields", { "Haus", "haʊs", "house" }, "Haus", "haʊs", "house" },
        { "four fields", { "Haus", "house", "Das Haus", "The house" }, "Haus", "", "house", { { "Das Haus", "The house" } } },
        { "four fields, last empty", { "Haus", "house", "Das Haus", "" }, "Haus", "", "house", { { "Das Haus", "" } } },
        { "five fields", { "Haus", "haʊs", "house", "Das Haus", "The house" }, "Haus", "haʊs", "house", { { "Das Haus", "The house" } } },
        { "six fields", { "Haus", "house", "a", "b", "c", "d" }, "Haus", "", "house", { { "a", "b" }, { "c", "d" } } },
    };
    for (const auto& c : cases) {
        auto word = CSVWordReader::makeWord(c.fields, NativeLanguage::Russian);
        ASSERT_EQ(word.has_value(), c.word.has_value()) << c.label;
        if (!word)
            continue;
        EXPECT_EQ(word->word(), *c.word) << c.label;
        EXPECT_EQ(word->transcription, c.transcription) << c.label;
        EXPECT_EQ(word->rus, c.translation) << c.label;
        EXPECT_FALSE(word->id) << c.label;
        EXPECT_FALSE(word->extSource) << c.label;
        EXPECT_EQ(word->examples(NativeLanguage::Russian), c.examples) << c.label;
    }
    // With no native language the row still makes a word, but its translation lands in neither rus
    // nor eng.
    auto none = CSVWordReader::makeWord({ "Haus", "house" }, NativeLanguage::None);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->rus);
    EXPECT_FALSE(none->eng);
}

TEST_F(CsvTest, AFileBecomesACategoryNamedAfterIt)
{
    // The leading UTF-8 byte order mark is skipped, and both CRLF and LF end a row. Of the six
    // non-empty rows, ";only" has an empty word and "solo" has no translation, so three words
    // remain.
    auto outcome = readText("Meine Wörter.csv", "\xEF\xBB\xBFHaus;house\r\nTisch;table\r\n\r\nWort;Übersetzung\n;only\nsolo\n");
    ASSERT_TRUE(outcome.value) << outcome.error;
    const auto& data = **outcome.value;
    EXPECT_EQ(data.category.nameRus, "Meine Wörter");
    EXPECT_EQ(data.category.customIcon, "csv");
    EXPECT_EQ(data.category.isCustom, 1);
    EXPECT_FALSE(data.category.id);
    ASSERT_EQ(data.words.size(), 3u);
    EXPECT_EQ(data.words[0].word.word(), "Haus");
    EXPECT_EQ(data.words[0].word.rus, "house");
    EXPECT_EQ(data.words[1].word.word(), "Tisch");
    // A header row is data like any other.
    EXPECT_EQ(data.words[2].word.word(), "Wort");
    EXPECT_FALSE(data.words[0].picture);
    EXPECT_TRUE(data.words[0].audio.empty());

    // Only the last extension is cut from the name, and a name without one is kept whole.
    EXPECT_EQ((*readText("a.b.csv", "x;y").value)->category.nameRus, "a.b");
    EXPECT_EQ((*readText("plain", "x;y").value)->category.nameRus, "plain");
}

// A file from which no row makes a word fails with the message that names it and says how a row
// gives a word, however many line breaks it holds (a list sized by its line breaks asked for a
// record each before any row was read).
TEST_F(CsvTest, AFileWithoutWordsSaysSo)
{
    const std::string noWords = transfer::fileMessage(transfer::message::kNoWordsInCsv, "w.csv");
    ASSERT_NE(noWords.find("w.csv"), std::string::npos);
    ASSERT_NE(noWords.find(";"), std::string::npos);
    // 24u << 20 is 25,165,824 line breaks.
    for (const std::string& text : { std::string("Haus,house\nTisch,table\n"), std::string("Haus\thouse\n"), std::string(), std::string("\n\r\n;\n"),
             std::string(24u << 20, '\n') }) {
        auto outcome = readText("w.csv", text);
        EXPECT_FALSE(outcome.value) << text.substr(0, 20);
        EXPECT_EQ(outcome.error, noWords) << text.substr(0, 20);
    }
}

// Quoted fields run across line breaks as spreadsheets write them; rows without quotes, and a
// quote that is never closed, end at their line break as before.
TEST_F(CsvTest, QuotedFieldsMayHoldLineBreaks)
{
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::pair<std::string, std::string>> words;
    };
    // A CRLF inside quotes comes out as a plain line break. Trailing line breaks inside a quoted
    // field are trimmed like spaces. An unclosed quote swallows only its own line, which then
    // gives a single field and no word. Without quotes, a lone CR and U+2028 also end a row.
    const std::vector<Case> cases = {
        { "a cell with a line break", "\"часы,\nвремя\";die Uhr\nTisch;стол\n", { { "часы,\nвремя", "die Uhr" }, { "Tisch", "стол" } } },
        { "a CRLF inside quotes", "Uhr;\"часы,\r\nвремя\"\r\nTisch;стол\r\n", { { "Uhr", "часы,\nвремя" }, { "Tisch", "стол" } } },
        { "quotes doubled inside", "\"say \"\"hi\"\"\n!\";sagen\n", { { "say \"hi\"\n!", "sagen" } } },
        { "several breaks", "Wort;\"a\n\nb\n\"\nZweit;c\n", { { "Wort", "a\n\nb" }, { "Zweit", "c" } } },
        { "an unclosed quote", "\"Haus;house\nTisch;стол\nStuhl;стул\n", { { "Tisch", "стол" }, { "Stuhl", "стул" } } },
        { "an unclosed quote at the end", "Haus;house\nTisch;\"стол\n", { { "Haus", "house" }, { "Tisch", "стол" } } },
        { "an unclosed quote after a closed one", "\"a\nb\";c\n\"Tisch;стол\nStuhl;стул", { { "a\nb", "c" }, { "Stuhl", "стул" } } },
        { "no quotes", "Haus;house\rTisch;стол\u2028Stuhl;стул", { { "Haus", "house" }, { "Tisch", "стол" }, { "Stuhl", "стул" } } },
    };
    for (const auto& c : cases) {
        auto outcome = readText("q.csv", c.text);
        ASSERT_TRUE(outcome.value) << c.label << ": " << outcome.error;
        std::vector<std::pair<std::string, std::string>> words;
        for (const auto& item : (*outcome.value)->words)
            words.emplace_back(item.word.word(), item.word.rus.value_or(""));
        EXPECT_EQ(words, c.words) << c.label;
    }
}

TEST_F(CsvTest, TextThatIsNotUtf8FailsNamingTheFile)
{
    // The UTF-16 and binary samples hold NUL bytes, so their lengths are given explicitly rather
    // than taken from the literal.
    const std::vector<std::pair<const char*, std::string>> cases = {
        { "utf-16", std::string("\xFF\xFEH\0a\0u\0s\0;\0h\0", 14) },
        { "latin-1", "W\xF6rter;words\n" },
        { "binary", std::string("\x89PNG\r\n\x1a\n\xff\xd8\xff", 11) },
    };
    for (const auto& [label, bytes] : cases) {
        auto outcome = readText("bad.csv", bytes);
        EXPECT_FALSE(outcome.value) << label;
        EXPECT_NE(outcome.error.find("bad.csv"), std::string::npos) << label << ": " << outcome.error;
    }
    // A file that does not exist also fails with an error that names it.
    auto missing = run(reader.read((temp / "missing.csv").string()));
    EXPECT_NE(missing.error.find("missing.csv"), std::string::npos) << missing.error;
}

namespace {

// The refusal of a field longer than any word or example, as the learner reads it.
std::string fieldTooLongText(const std::string& file, size_t row)
{
    // If either placeholder is missing from the localized text, find returns npos and replace
    // throws std::out_of_range.
    std::string text = localized(transfer::message::kFieldTooLong);
    text.replace(text.find("%1$@"), 4, file);
    text.replace(text.find("%2$@"), 4, std::to_string(row));
    return text;
}

} // namespace

// A field over the limit is refused, naming its row: rows count from 1 with the empty ones, a
// quoted line break stays in its row, and the rows after an open quote count on from its line.
TEST_F(CsvTest, AFieldOverTheLimitIsRefusedNamingItsRow)
{
    const std::string atLimit(CSVWordsReader::kMaxFieldBytes, 'a');
    const std::string over = atLimit + "a";
    struct Case {
        const char* label;
        std::string text;
        size_t row; // 0: the file is read
    };
    const std::vector<Case> cases = {
        { "a word at the limit", "Haus;house\n" + atLimit + ";long\n", 0 },
        { "a translation over it", "Haus;house\nBaum;" + over + "\n", 2 },
        { "an example after an empty row", "Haus;house\n\nBaum;tree;" + over + ";example\n", 3 },
        { "a quoted field after a quoted line break", "\"Haus\r\nHof\";house\r\nBaum;\"" + over + "\"\r\n", 2 },
        { "a field after an open quote", "\"Haus;house\nBaum;tree\nEnde;" + over + "\n", 3 },
        { "a field after an open quote and CR LF", "\"Haus;house\r\nBaum;tree\r\nEnde;" + over + "\r\n", 3 },
    };
    for (const auto& c : cases) {
        auto outcome = readText("long.csv", c.text);
        if (c.row == 0) {
            ASSERT_TRUE(outcome.value) << c.label << ": " << outcome.error;
            // The two words are Haus and the word exactly at the limit.
            EXPECT_EQ((*outcome.value)->words.size(), 2u) << c.label;
        } else {
            EXPECT_FALSE(outcome.value) << c.label;
            EXPECT_EQ(outcome.error, fieldTooLongText("long.csv", c.row)) << c.label;
        }
    }
}
