/*
 * Tests the preference-backed defaults classes against the fixture's stores. It covers strict
 * typed reads in the base class, the access token kept in and moved to the secrets store, and the
 * UI cache's JSON map and fetched-once flags. It also covers the rating state, which is merged
 * with a settings table in both directions.
 */
#include "core/AccountDefaults.h"
#include "core/RatingDefaults.h"
#include "core/UiCacheDefaults.h"

#include "tests/core/CoreFixture.h"
#include "tests/core/FakeSettingsTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using coretest::CoreFixture;
using coretest::FakeSettingsTable;

TEST(BaseDefaults, ReadsAreStrictAboutTypesAndNeverFail)
{
    CoreFixture env;
    auto& store = env.preferences();
    store.setString("text_five", "5");
    store.setInt64("int_five", 5);
    store.setInt64("one", 1);
    store.setInt64("two", 2);
    store.setBool("flag", true);
    store.setDouble("half", 0.5);
    store.setString("empty", "");

    // A plain BaseDefaults reads the same preference store the fixture just wrote to.
    BaseDefaults defaults;
    // Reads never convert between kinds; on a kind mismatch the caller's default comes back.
    EXPECT_EQ(defaults.getInt64("text_five", 9), 9) << "a text never reads as a number";
    EXPECT_EQ(defaults.getOptionalInt("text_five"), std::nullopt);
    EXPECT_EQ(defaults.getString("int_five", std::string("d")), "d") << "a number never reads as a text";
    EXPECT_EQ(defaults.getInt("int_five", 9), 5);
    // Integers count as booleans only at 0 and 1; 2 yields whichever default is passed, as the
    // next two checks show.
    EXPECT_TRUE(defaults.getBool("one", false)) << "1 reads as true";
    EXPECT_TRUE(defaults.getBool("two", true)) << "2 is no boolean: the default";
    EXPECT_FALSE(defaults.getBool("two", false));
    EXPECT_TRUE(defaults.getBool("flag", false));
    // A double that is not whole is refused as an integer but reads fine as a float.
    EXPECT_EQ(defaults.getInt64("half", 7), 7) << "0.5 is no integer";
    EXPECT_FLOAT_EQ(defaults.getFloat("half", 0), 0.5f);
    // The optional getString tells an empty text, which is a value, from an absent key, which is
    // nullopt.
    EXPECT_EQ(defaults.getString("empty"), "") << "the empty text is a value";
    EXPECT_EQ(defaults.getString("absent"), std::nullopt);
    EXPECT_EQ(defaults.getOptionalInt64("absent"), std::nullopt);
}

TEST(AccountDefaults, TokenLivesInTheSecretsStoreOnly)
{
    CoreFixture env;
    auto& account = AccountDefaults::shared();
    // Setting writes to the secrets store and not the preference file; clearing with nullopt
    // deletes the secrets entry.
    account.setAccessToken("tok-123");
    EXPECT_EQ(account.accessToken(), "tok-123");
    EXPECT_EQ(env.secrets().getString("access_token"), "tok-123");
    EXPECT_FALSE(env.preferences().has("access_token"));

    account.setAccessToken(std::nullopt);
    EXPECT_EQ(account.accessToken(), std::nullopt);
    EXPECT_FALSE(env.secrets().has("access_token"));
}

TEST(AccountDefaults, ATokenLeftInThePreferenceFileMovesToTheSecretsStore)
{
    CoreFixture env;
    env.preferences().setString("access_token", "old-token");
    // The first read returns a token found only in preferences and moves it: removed from
    // preferences, written into secrets.
    EXPECT_EQ(AccountDefaults::shared().accessToken(), "old-token");
    EXPECT_FALSE(env.preferences().has("access_token"));
    EXPECT_EQ(env.secrets().getString("access_token"), "old-token");
}

TEST(AccountDefaults, SecretsFileIsForTheUserAlone)
{
    namespace fs = std::filesystem;
    CoreFixture env;
    // A per-process folder keeps parallel test runs from sharing one secrets file.
    const fs::path dir = fs::temp_directory_path() / ("lexafy-secrets-" + std::to_string(::getpid()));
    auto secrets = std::make_shared<platform::PreferenceStore>(dir / "secrets.json");
    // A file-backed secrets store makes the write reach disk so its permissions can be read; it is
    // reset and the folder removed afterwards.
    platform::PreferenceStore::setSecrets(secrets);
    AccountDefaults::shared().setAccessToken("tok");
    ASSERT_TRUE(fs::exists(dir / "secrets.json"));
    // No group or other permission bit may be set on the file.
    EXPECT_EQ(fs::status(dir / "secrets.json").permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    platform::PreferenceStore::setSecrets(nullptr);
    fs::remove_all(dir);
}

TEST(UiCacheDefaults, ServerConfigRoundTripsAndBrokenTextGivesAnEmptyMap)
{
    CoreFixture env;
    auto& cache = UiCacheDefaults::shared();
    EXPECT_TRUE(cache.serverRemoteConfig().empty());
    // An empty value survives the round trip as an empty string.
    cache.setServerRemoteConfig({ { "a", "1" }, { "b", "" } });
    EXPECT_EQ(cache.serverRemoteConfig(), (std::map<std::string, std::string> { { "a", "1" }, { "b", "" } }));
    // Broken JSON, a JSON array, a non-string value and an empty text each read as an empty map
    // instead of failing.
    for (const char* broken : { "{not json", "[]", R"({"a": 1})", "" }) {
        env.preferences().setString("server_remote_config", broken);
        EXPECT_TRUE(cache.serverRemoteConfig().empty()) << broken;
    }
    EXPECT_FALSE(cache.isRemoteConfigFetchedOnce("server"));
    cache.setRemoteConfigFetchedOnce("server");
    // The flag is stored under a key made of a fixed prefix and the source name.
    EXPECT_EQ(env.preferences().getBool("remote_config_fetched_once_server"), true);
}

TEST(RatingDefaults, FreshInstallationIsNotRatedAndNeverAlerted)
{
    CoreFixture env;
    RatingDefaults rating;
    EXPECT_FALSE(rating.isRated());
    EXPECT_EQ(rating.lastRateAlert(), 0);
}

TEST(RatingDefaults, SyncLetsTheSettingsTableWinWhereItHasValues)
{
    // Each case seeds table rows and preferences, then gives what both must hold after the sync.
    struct Case {
        const char* name;
        std::optional<std::optional<std::string>> isRatedRow; // no row / NULL / text
        std::optional<std::optional<std::string>> lastAlertRow;
        bool prefRated;
        int64_t prefAlert;
        bool expectedRated;
        int64_t expectedAlert;
    };
    using Row = std::optional<std::optional<std::string>>;
    const Row noRow = std::nullopt;
    const Row null = std::optional<std::string>();
    // In the first case the rows say 1 and 1700000000 while preferences say false and 0; the table
    // wins, so both become true and 1700000000. Any is_rated text but 0 reads as true, even empty;
    // an alert text must parse as an integer, sign allowed, or the preference stays.
    const Case cases[] = {
        { "restored rating", Row(std::string("1")), Row(std::string("1700000000")), false, 0, true, 1700000000 },
        { "no rows keep the preferences", noRow, noRow, false, 0, false, 0 },
        { "no rows keep set preferences", noRow, noRow, true, 42, true, 42 },
        { "only 0 is false", Row(std::string("0")), noRow, true, 0, false, 0 },
        { "true text", Row(std::string("true")), noRow, false, 0, true, 0 },
        { "yes text", Row(std::string("yes")), noRow, false, 0, true, 0 },
        { "empty text", Row(std::string("")), noRow, false, 0, true, 0 },
        { "NULL keeps", null, null, true, 5, true, 5 },
        { "not a number keeps", noRow, Row(std::string("abc")), false, 77, false, 77 },
        { "signed number", noRow, Row(std::string("+15")), false, 77, false, 15 },
    };
    for (const auto& c : cases) {
        // A fresh fixture and table per case keep one case's rows out of the next.
        CoreFixture env;
        FakeSettingsTable table;
        if (c.isRatedRow)
            table.save("is_rated", *c.isRatedRow);
        if (c.lastAlertRow)
            table.save("last_rate_alert", *c.lastAlertRow);
        env.preferences().setBool("is_rated", c.prefRated);
        env.preferences().setInt64("last_rate_alert", c.prefAlert);

        RatingDefaults rating(&table);
        rating.syncWithSettingsTable();

        EXPECT_EQ(rating.isRated(), c.expectedRated) << c.name;
        EXPECT_EQ(rating.lastRateAlert(), c.expectedAlert) << c.name;
        // The table holds the merged result afterwards, so rows are written back even where the
        // preferences won.
        EXPECT_EQ(table.value("is_rated"), c.expectedRated ? "1" : "0") << c.name;
        EXPECT_EQ(table.value("last_rate_alert"), std::to_string(c.expectedAlert)) << c.name;
    }
}
