/*
 * Checks UiLanguage conversions. kUiLanguageAllCases holds 15 languages from SYSTEM to ZH_HANS,
 * and each raw value is distinct and reads back. Only the exact stored text names a language, and
 * the empty text means SYSTEM. displayName gives each language in its own tongue, except SYSTEM,
 * whose name comes from the bundle strings of the interface language in use.
 */
#include "core/UiLanguage.h"

#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <set>

using coretest::CoreFixture;

TEST(UiLanguageTest, EveryCaseReadsBackFromItsRawValue)
{
    ASSERT_EQ(kUiLanguageAllCases.size(), 15u);
    EXPECT_EQ(kUiLanguageAllCases.front(), UiLanguage::SYSTEM);
    EXPECT_EQ(kUiLanguageAllCases.back(), UiLanguage::ZH_HANS);
    std::set<std::string_view> seen;
    for (UiLanguage language : kUiLanguageAllCases) {
        SCOPED_TRACE(std::string(rawValue(language)));
        EXPECT_TRUE(seen.insert(rawValue(language)).second) << "raw values are distinct";
        EXPECT_EQ(uiLanguageFromRawValue(rawValue(language)), language);
    }
}

TEST(UiLanguageTest, OnlyTheExactStoredTextNamesALanguage)
{
    struct Case {
        const char* stored;
        std::optional<UiLanguage> language;
    };
    // Matching is exact: there is no case folding, no trimming and no underscore variant, and an
    // unknown code such as "pt" gives nullopt.
    const Case cases[] = {
        { "", UiLanguage::SYSTEM },
        { "es-419", UiLanguage::ES_419 },
        { "zh-Hans", UiLanguage::ZH_HANS },
        { "es_419", std::nullopt },
        { "zh", std::nullopt },
        { "zh-hans", std::nullopt },
        { "EN", std::nullopt },
        { " en", std::nullopt },
        { "en ", std::nullopt },
        { "pt", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(uiLanguageFromRawValue(c.stored), c.language);
        // uiLanguageOrSystem turns any unrecognised text, and a missing one, into SYSTEM.
        EXPECT_EQ(uiLanguageOrSystem(std::string(c.stored)), c.language.value_or(UiLanguage::SYSTEM));
    }
    EXPECT_EQ(uiLanguageOrSystem(std::nullopt), UiLanguage::SYSTEM);
}

TEST(UiLanguageTest, NamesAreTheLanguagesOwnExceptFollowingTheSystem)
{
    CoreFixture env;
    // These strings are written into the fixture bundle so that SYSTEM has a name in each
    // interface language.
    env.bundle.write("strings/en.lproj/Localizable.json", R"({ "settings_ui_language_match_system": "Like the system" })");
    env.bundle.write("strings/ru.lproj/Localizable.json", R"({ "settings_ui_language_match_system": "Как в системе" })");

    EXPECT_EQ(displayName(UiLanguage::SYSTEM), "Like the system");
    EXPECT_EQ(displayName(UiLanguage::DE), "Deutsch");
    EXPECT_EQ(displayName(UiLanguage::ES_419), "Español (Latinoamérica)");

    env.preferences().setString("ui_language", "ru");
    EXPECT_EQ(displayName(UiLanguage::SYSTEM), "Как в системе") << "read in the interface language in use";
    EXPECT_EQ(displayName(UiLanguage::JA), "日本語") << "never translated";
    EXPECT_EQ(displayName(UiLanguage::RU), "Русский");
}
