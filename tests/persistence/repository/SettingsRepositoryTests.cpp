/*
 * Checks the settings table through the shared SettingsRepository and through SqlBasedDefaults,
 * which writes into that same table. save keeps one row per name. findValue nests two optionals:
 * the outer one tells whether the row exists, and the inner one tells whether the row holds text
 * or a stored null. getInt64 gives its fallback for an absent row or a null, but gives nullopt for
 * text that does not parse strictly.
 */
#include "RepositoryFixture.h"

#include "persistence/Settings.h"
#include "persistence/repository/SettingsRepository.h"

using SettingsTableTest = RepositoryTest;

TEST_F(SettingsTableTest, SaveInsertsThenUpdates)
{
    auto& table = SettingsRepository::shared();
    // Saving one name twice must overwrite the row, not add a second row; the COUNT below checks
    // this.
    table.save("daily_goal", "10");
    table.save("daily_goal", "15");
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings WHERE name = 'daily_goal'"), 1);
    EXPECT_EQ(table.findValue("daily_goal"), std::optional<std::optional<std::string>>(std::string("15")));
    // Saving nullopt keeps the row but stores a null, so findValue then gives an engaged outer
    // optional around an empty inner one.
    table.save("daily_goal", std::nullopt);
    EXPECT_EQ(table.findValue("daily_goal"), std::optional<std::optional<std::string>>(std::optional<std::string>()));
    // A name that was never saved gives an empty outer optional.
    EXPECT_EQ(table.findValue("missing"), std::nullopt);
}

TEST_F(SettingsTableTest, StrictIntegerReads)
{
    auto& table = SettingsRepository::shared();
    EXPECT_EQ(table.getInt64("missing", 0), 0);
    // The fallback passes through unchanged, even when it is itself nullopt.
    EXPECT_EQ(table.getInt64("missing", std::nullopt), std::nullopt);
    table.save("null", std::nullopt);
    // A stored null is read as the fallback, unlike unparsable text below.
    EXPECT_EQ(table.getInt64("null", 5), 5);
    struct Case {
        const char* stored;
        std::optional<int64_t> expected;
    };
    // Unparsable text gives nullopt, not the fallback 7. A leading '+' is accepted, but spaces on
    // either side, a fraction, empty text, a lone sign and a value past INT64_MAX all fail.
    // INT64_MAX itself still parses.
    const Case cases[] = {
        {"+15", 15}, {"-3", -3}, {"0", 0}, {"15 ", std::nullopt}, {" 15", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt},
        {"-", std::nullopt}, {"abc", std::nullopt}, {"99999999999999999999", std::nullopt}, {"9223372036854775807", INT64_MAX},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same "value" row, so each read sees only that case's text.
        table.save("value", std::string(c.stored));
        EXPECT_EQ(table.getInt64("value", 7), c.expected) << "stored: '" << c.stored << "'";
    }
}

TEST_F(SettingsTableTest, SettersMirrorIntoTheTable)
{
    // The defaults are built on the shared repository, so each setter below lands in the table
    // that stored() reads.
    SqlBasedDefaults defaults(&SettingsRepository::shared());
    defaults.setInt64("daily_goal", -1);
    defaults.setBool("show_transcription", false);
    defaults.setBool("auto_play", true);
    defaults.setFloat("speech_rate", 0.5f);
    defaults.setFloat("volume", 1.0f);
    defaults.setString("native_language", "ENG");
    auto stored = [](const char* name) { return SettingsRepository::shared().findValue(name).value_or(std::nullopt).value_or("<none>"); };
    EXPECT_EQ(stored("daily_goal"), "-1");
    // Booleans are stored as "0" and "1". Floats keep one decimal at least: 1.0f is stored as
    // "1.0".
    EXPECT_EQ(stored("show_transcription"), "0");
    EXPECT_EQ(stored("auto_play"), "1");
    EXPECT_EQ(stored("speech_rate"), "0.5");
    EXPECT_EQ(stored("volume"), "1.0");
    EXPECT_EQ(stored("native_language"), "ENG");
    // Reading back through the defaults turns the stored text into the typed value again.
    EXPECT_EQ(defaults.getInt64("daily_goal", 0), -1);
    EXPECT_FALSE(defaults.getBool("show_transcription", true));
    EXPECT_EQ(defaults.getString("native_language"), "ENG");
}
