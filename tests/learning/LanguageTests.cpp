/*
 * Checks the language registry. Language::forCode resolves a three-letter code in any letter case
 * to one shared instance, and it does so even when threads ask at once. Unknown codes throw
 * UnknownLanguage, while findForCode returns null for them. Each language is expected to expose
 * the locale, article pattern, placeholder pattern, letter alternatives and case sensitivity
 * listed in the table. The pattern tests run each regex's firstMatch or find over sample texts and
 * compare what was matched.
 */
#include "learning/rules/Language.h"
#include "learning/rules/Languages.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LanguageTest, CodesInAnyCaseGiveOneSharedInstance)
{
    // Addresses are compared, not values: forCode must hand back a reference to one object per
    // language whatever the case of the code.
    EXPECT_EQ(&Language::forCode("DEU"), &Language::forCode("deu"));
    EXPECT_EQ(&Language::forCode("Rus"), &Language::forCode("rus"));
    // The dynamic_cast shows "deu" resolves to the German subclass, not a plain Language.
    EXPECT_NE(dynamic_cast<const German*>(&Language::forCode("deu")), nullptr);
}

TEST(LanguageTest, ThreadsAskingForOneCodeShareOneInstance)
{
    // Each thread writes only its own slot, so no lock is needed, and the joins below order every
    // write before the reads.
    std::vector<const Language*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Language::forCode(i % 2 ? "UKR" : "ukr"); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* language : seen)
        EXPECT_EQ(language, seen.front());
}

TEST(LanguageTest, UnknownCodesFailWithTheCodeAsPassed)
{
    // The empty code, a two-letter code and a four-letter code all fail, so only known
    // three-letter codes resolve; "XYZ" shows the message keeps the case the caller passed.
    for (const char* code : {"xyz", "XYZ", "", "de", "deut"}) {
        try {
            Language::forCode(code);
            // Reached only when forCode returns instead of throwing.
            ADD_FAILURE() << code;
        } catch (const Language::UnknownLanguage& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown language: ") + code);
        }
        // findForCode is the non-throwing lookup over the same codes and yields null where forCode
        // throws.
        EXPECT_EQ(Language::findForCode(code), nullptr) << code;
    }
}

// One row per code: identifier is expected from localeIdentifier(), locale from locale(), and
// alternatives is the number of keys in letterAlternatives().
struct TableCase {
    const char* code;
    const char* identifier;
    const char* locale;
    bool hasArticle;
    bool hasPlaceholder;
    size_t alternatives;
    bool caseSensitive;
};

TEST(LanguageTest, TheLanguageTable)
{
    // "zho", "zhs" and "zht" share the identifier "zh" but differ in locale; German is the only
    // row expected to be case sensitive and Japanese the only one with a placeholder pattern.
    const TableCase cases[] = {
        {"ara", "ar", "ar", false, false, 0, false}, {"zho", "zh", "zh", false, false, 0, false},
        {"zhs", "zh", "zh-Hans", false, false, 0, false}, {"zht", "zh", "zh-Hant", false, false, 0, false},
        {"ces", "cs", "cs", false, false, 0, false}, {"eng", "en", "en", true, false, 0, false},
        {"fin", "fi", "fi", false, false, 0, false}, {"fra", "fr", "fr", true, false, 2, false},
        {"deu", "de", "de", true, false, 4, true},   {"ita", "it", "it", true, false, 0, false},
        {"jpn", "ja", "ja", true, true, 0, false},   {"kat", "ka", "ka", false, false, 0, false},
        {"kor", "ko", "ko", false, false, 0, false}, {"nld", "nl", "nl", true, false, 0, false},
        {"pol", "pl", "pl", false, false, 0, false}, {"por", "pt", "pt", true, false, 0, false},
        {"rus", "ru", "ru", false, false, 1, false}, {"spa", "es", "es", true, false, 0, false},
        {"tur", "tr", "tr", false, false, 0, false}, {"ukr", "uk", "uk", false, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto& language = Language::forCode(c.code);
        EXPECT_EQ(language.localeIdentifier(), c.identifier) << c.code;
        EXPECT_EQ(language.locale(), c.locale) << c.code;
        EXPECT_EQ(language.articleRegex() != nullptr, c.hasArticle) << c.code;
        EXPECT_EQ(language.placeholderRegex() != nullptr, c.hasPlaceholder) << c.code;
        EXPECT_EQ(language.letterAlternatives().size(), c.alternatives) << c.code;
        EXPECT_EQ(language.isCaseSensitive(), c.caseSensitive) << c.code;
    }
    // "zhs" must also resolve to the Chinese subclass.
    EXPECT_NE(dynamic_cast<const Chinese*>(&Language::forCode("zhs")), nullptr);
}

TEST(LanguageTest, PatternsAreCompiledOnce)
{
    // Equal pointers show both spellings reach one compiled regex rather than two equal ones.
    EXPECT_EQ(Language::forCode("deu").articleRegex(), Language::forCode("DEU").articleRegex());
}

struct PatternCase {
    const char* code;
    const char* text;
    const char* matched; // nullptr: no match
};

TEST(LanguageTest, ArticlePatterns)
{
    // The article must be followed by whitespace and more text: "der" alone, "der 5" and "derHund"
    // give no match, while "DAS  Haus" matches with both spaces; French elision accepts both
    // apostrophe forms, and the full-width tilde before a space and digit does not match.
    const PatternCase cases[] = {
        {"deu", "der Hund", "der "},
        {"deu", "Der (große) Hund", "Der "},
        {"deu", "der", nullptr},
        {"deu", "der 5", nullptr},
        {"deu", "derHund", nullptr},
        {"deu", "DAS  Haus", "DAS  "},
        {"eng", "to go", "to "},
        {"eng", "an apple", "an "},
        {"eng", "tomato", nullptr},
        {"fra", "l'homme", "l'"},
        {"fra", "l\u2019ami", "l\u2019"},
        {"fra", "les amis", "les "},
        {"fra", "leçon", nullptr},
        {"ita", "gli amici", "gli "},
        {"nld", "het huis", "het "},
        {"por", "uma casa", "uma "},
        {"spa", "los perros", "los "},
        {"jpn", "~する", "~"},
        {"jpn", "～ 1", nullptr},
    };
    for (const auto& c : cases) {
        const auto* regex = Language::forCode(c.code).articleRegex();
        ASSERT_NE(regex, nullptr);
        // The match result is tested for presence first; matched() then gives the matched text
        // including its trailing spaces.
        const auto match = regex->firstMatch(c.text);
        if (!c.matched) {
            EXPECT_FALSE(match) << c.code << " " << c.text;
            continue;
        }
        ASSERT_TRUE(match) << c.code << " " << c.text;
        EXPECT_EQ(match->matched(), c.matched) << c.code << " " << c.text;
    }
}

TEST(LanguageTest, JapanesePlaceholderFollowsALetter)
{
    const auto* regex = Language::forCode("jpn").placeholderRegex();
    ASSERT_NE(regex, nullptr);
    // The placeholder counts only after a letter: "する〜" matches, but not after a digit or at the
    // very start.
    EXPECT_TRUE(regex->find("する〜"));
    EXPECT_FALSE(regex->find("1〜"));
    EXPECT_FALSE(regex->find("〜する"));
}

TEST(LanguageTest, LetterAlternativesHaveLowerCaseKeysOnly)
{
    // The map is keyed by lower-case letters only, each mapped to its alternative spellings; "Ä"
    // has no entry of its own.
    const auto german = Language::forCode("deu").letterAlternatives();
    ASSERT_EQ(german.count("ä"), 1u);
    EXPECT_EQ(german.at("ä"), std::vector<std::string>{"ae"});
    EXPECT_EQ(german.count("Ä"), 0u);
    EXPECT_EQ(german.at("ß"), std::vector<std::string>{"ss"});
    EXPECT_EQ(Language::forCode("rus").letterAlternatives().at("ё"), std::vector<std::string>{"е"});
}

} // namespace
