/*
 * Tests text lookup: the interface-language preference first, then the device locale, then
 * English. It also covers plural forms chosen by the active language, arrays stored as a count
 * plus items, the bundle's ISO 639 map, integer formatting, and mapping device locales to language
 * folders.
 */
#include "core/Localization.h"
#include "core/StringHelper.h"

#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

using coretest::CoreFixture;

namespace {

// Owns a CoreFixture and writes the ui_language preference, which each lookup reads again.
class LocalizationTest : public ::testing::Test {
protected:
    void setUiLanguage(const std::string& code) { env.preferences().setString("ui_language", code); }
    CoreFixture env;
};

} // namespace

TEST_F(LocalizationTest, ChosenLanguageWinsAndAMissingKeyGivesTheKeyItself)
{
    setUiLanguage("ru");
    EXPECT_EQ(localized("common_cancel"), "Отмена");
    EXPECT_EQ(localized("only_in_english"), "only_in_english") << "no fallback to another language";
    EXPECT_EQ(localized("no_such_key"), "no_such_key");
}

TEST_F(LocalizationTest, EmptyAbsentOrUnknownSettingFollowsTheDevice)
{
    // The override sets the device locale for its scope; an absent, empty or unknown setting then
    // uses the German table.
    DeviceLocaleOverride german("de-DE");
    EXPECT_EQ(localized("common_cancel"), "Abbrechen") << "absent";
    setUiLanguage("");
    EXPECT_EQ(localized("common_cancel"), "Abbrechen") << "empty";
    setUiLanguage("xx");
    EXPECT_EQ(localized("common_cancel"), "Abbrechen") << "no such folder";

    // The inner override takes the place of the German one while both live.
    DeviceLocaleOverride portuguese("pt-BR");
    EXPECT_EQ(localized("common_cancel"), "Cancel") << "a device language without a table reads English";
}

TEST_F(LocalizationTest, ChangingTheSettingAppliesToTheNextLookup)
{
    setUiLanguage("en");
    EXPECT_EQ(localized("common_cancel"), "Cancel");
    setUiLanguage("de");
    EXPECT_EQ(localized("common_cancel"), "Abbrechen");
}

TEST_F(LocalizationTest, CountedTextsFollowThePluralRulesOfTheInterfaceLanguage)
{
    setUiLanguage("ru");
    struct Case {
        int64_t n;
        const char* expected;
    };
    // Russian has three plural forms: 1 and 21 take one, 3 another, and 5, 11 and 0 the third; 11
    // differs from 21 because the last two digits count.
    for (const auto& c : { Case { 1, "1 слово" }, Case { 3, "3 слова" }, Case { 5, "5 слов" }, Case { 11, "11 слов" }, Case { 21, "21 слово" }, Case { 0, "0 слов" } })
        EXPECT_EQ(localizedFormat("n_words", c.n), c.expected) << c.n;

    setUiLanguage("");
    EXPECT_EQ(localizedFormat("n_words", 1), "1 word") << "an empty setting counts in the language of the table in use";
    EXPECT_EQ(localizedFormat("n_words", 2), "2 words");
    EXPECT_EQ(localizedFormat("no_such_key", 2), "no_such_key");

    setUiLanguage("xx");
    EXPECT_EQ(localizedFormat("n_words", 1), "1 word") << "an unknown code counts like the device's language";
    // ru_RU does not select Russian; it gives the English form.
    setUiLanguage("ru_RU");
    EXPECT_EQ(localizedFormat("n_words", 1), "1 word");
}

TEST_F(LocalizationTest, TextArraysReadTheirCountThenTheItems)
{
    using Items = std::vector<std::string>;
    // Each array reads its count from the key itself, then items from key_0, key_1 and so on.
    EXPECT_EQ(StringHelper::localizedArray("stats_ampm"), (Items { "AM", "PM" }));
    EXPECT_EQ(StringHelper::localizedArray("plus"), (Items { "a", "b", "c" })) << "a leading plus sign is a count";
    EXPECT_EQ(StringHelper::localizedArray("none"), Items {});
    EXPECT_EQ(StringHelper::localizedArray("gap"), (Items { "x", "gap_1", "z" })) << "a missing item is its key";
}

TEST_F(LocalizationTest, ArrayWithoutAValidCountStopsTheApplication)
{
    // The threadsafe style re-runs the test binary for each death check instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A missing, non-numeric or negative count aborts with the key in the message.
    EXPECT_DEATH(StringHelper::localizedArray("missing"), "missing");
    EXPECT_DEATH(StringHelper::localizedArray("bad"), "bad");
    EXPECT_DEATH(StringHelper::localizedArray("negative"), "negative");
}

TEST_F(LocalizationTest, Iso639CodeComesFromTheBundleMap)
{
    // Codes come from the bundle's iso639map.plist; no entry, an empty language or a missing file
    // give nullopt.
    EXPECT_EQ(iso639Code("de-DE"), "deu");
    EXPECT_EQ(iso639Code("ru"), "rus");
    EXPECT_EQ(iso639Code("zh-Hans"), "zho");
    EXPECT_EQ(iso639Code("pt-BR"), std::nullopt) << "no entry";
    EXPECT_EQ(iso639Code(""), std::nullopt) << "no language";
    env.bundle.remove("iso639map.plist");
    EXPECT_EQ(iso639Code("de"), std::nullopt) << "map missing";
}

TEST(LocalizationFormat, OneIntegerConversionTakesTheValue)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    // Only integer conversions take the value, with or without length modifiers or 1$. %% becomes
    // %, and other conversions such as %@ stay as written.
    const Case cases[] = {
        { "%d words", "7 words" }, { "%ld", "7" }, { "%lld", "7" }, { "%i", "7" }, { "%1$d left", "7 left" },
        { "%1$lld", "7" }, { "100%% of %d", "100% of 7" }, { "no number", "no number" }, { "%@ and %d", "%@ and 7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatWithInteger(c.format, 7), c.expected) << c.format;
}

TEST(LocalizationFolders, DeviceLocaleMapsToALanguageFolder)
{
    struct Case {
        const char* locale;
        const char* folder;
    };
    // Underscores and encoding suffixes are dropped, Mexico keeps its own Spanish folder,
    // Argentina maps to es-419, Chinese maps to Hans, and unsupported or empty locales give
    // English.
    const Case cases[] = {
        { "en-US", "en.lproj" }, { "de_DE.UTF-8", "de.lproj" }, { "ru-RU", "ru.lproj" }, { "es-MX", "es-MX.lproj" },
        { "es-AR", "es-419.lproj" }, { "es", "es.lproj" }, { "zh-Hans-CN", "zh-Hans.lproj" }, { "zh-CN", "zh-Hans.lproj" },
        { "pt-BR", "en.lproj" }, { "", "en.lproj" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::folderForDeviceLocale(c.locale), c.folder) << c.locale;
}
