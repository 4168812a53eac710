/*
 * Tests the Environment helpers against the fixture's folders, bundle and clock. The install date
 * comes from the documents folder's creation time, and the version and display name come from the
 * bundle's info plist with fallbacks. Notch detection goes by screen size, and an ID token needs
 * refresh within a fixed window before expiry.
 */
#include "core/Environment.h"
#include "core/GoogleIdToken.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using coretest::CoreFixture;

TEST(Environment, InstallDateIsTheCreationOfTheDocumentsFolder)
{
    CoreFixture env;
    const auto created = platform::files::creationDate(platform::AppFolders::shared().documents());
    ASSERT_TRUE(created);
    EXPECT_EQ(Environment::installDate(), static_cast<double>(*created));
    EXPECT_EQ(Environment::installDate(), Environment::installDate()) << "the same on every call";
    // The clock's fractional now is rounded to whole seconds before the creation time is
    // subtracted.
    EXPECT_EQ(Environment::secondsSinceInstall(), std::llround(platform::currentClock().now()) - *created);
}

TEST(Environment, InformationDictionaryWithFallbacks)
{
    CoreFixture env;
    // After the plist is rewritten without a version or removed, the version falls back to
    // unknown.
    EXPECT_EQ(Environment::appVersion(), "3.4.5");
    EXPECT_EQ(Environment::appDisplayName(), "Lexafy") << "the fixture has no display name";
    env.bundle.write("Info.plist", R"(<plist><dict><key>CFBundleDisplayName</key><string>Lexafy Deutsch</string></dict></plist>)");
    EXPECT_EQ(Environment::appVersion(), "unknown");
    EXPECT_EQ(Environment::appDisplayName(), "Lexafy Deutsch");
    env.bundle.remove("Info.plist");
    EXPECT_EQ(Environment::appVersion(), "unknown");
}

TEST(Environment, NotchByTheLongerNativeSide)
{
    struct Case {
        int width, height;
        bool notch;
    };
    // Swapped width and height give the same answer, as the first two cases show; 0x0 counts as no
    // notch.
    const Case cases[] = {
        { 1170, 2532, true }, { 2532, 1170, true }, { 1290, 2796, true }, { 828, 1792, true },
        { 750, 1334, false }, { 1242, 2208, false }, { 2048, 2732, false }, { 0, 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Environment::hasNotch(c.width, c.height), c.notch) << c.width << "x" << c.height;
    // The no-argument form uses the size stored by setNativeScreenSize.
    Environment::setNativeScreenSize(1179, 2556);
    EXPECT_TRUE(Environment::hasNotch());
    Environment::setNativeScreenSize(0, 0);
    EXPECT_FALSE(Environment::hasNotch());
}

TEST(GoogleIdToken, NeedsRefreshFiveMinutesBeforeExpiry)
{
    // Under the virtual clock, now is read once and every expiry is an offset from it.
    platform::VirtualTime time;
    const double now = platform::currentClock().now();
    EXPECT_TRUE(idTokenNeedsRefresh(std::nullopt));
    EXPECT_TRUE(idTokenNeedsRefresh(GoogleIdToken { std::nullopt }));
    // A token needs refresh when it expires at most 300 seconds from now, is already expired, or
    // has no expiry or no token at all.
    EXPECT_TRUE(idTokenNeedsRefresh(GoogleIdToken { now + 299 }));
    EXPECT_TRUE(idTokenNeedsRefresh(GoogleIdToken { now + 300 }));
    EXPECT_FALSE(idTokenNeedsRefresh(GoogleIdToken { now + 301 }));
    EXPECT_TRUE(idTokenNeedsRefresh(GoogleIdToken { now - 10 }));
}
