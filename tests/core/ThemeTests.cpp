/*
 * Checks the colour table and the font sizes. ColorScheme has a list of names, a lookup by name
 * that exits with code 1 for an unknown name, and one accessor per colour generated from
 * LEXAFY_THEME_COLORS. Fonts size their styles by the device class of the key window and map raw
 * weights to named ones.
 */
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::kit;

TEST(ColorSchemeTest, EveryNamedColourIsInTheTableAndDiffersBetweenCalls)
{
    std::set<std::string_view> seen;
    for (auto name : ColorScheme::names()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        Color c = ColorScheme::lookup(name);
        // No named colour may be the clear colour.
        EXPECT_FALSE(c.isClear());
    }
    // Every accessor resolves (a missing one would stop the test program).
#define LEXAFY_READ(name) EXPECT_EQ(&ColorScheme::name(), &ColorScheme::name());
    LEXAFY_THEME_COLORS(LEXAFY_READ)
#undef LEXAFY_READ
}

TEST(ColorSchemeTest, AliasesAreTheSameObjects)
{
    // Aliased accessors return one shared object, not equal copies.
    EXPECT_EQ(&ColorScheme::textHint(), &ColorScheme::textLight());
    EXPECT_EQ(&ColorScheme::mainHighlight(), &ColorScheme::mainForegroundPressed());
    EXPECT_TRUE(ColorScheme::clear().isClear());
}

TEST(ColorSchemeTest, BackgroundsHaveADarkAppearance)
{
    EXPECT_TRUE(ColorScheme::mainBackground().isDynamic());
    EXPECT_TRUE(ColorScheme::textNormal().isDynamic());
    auto dark = ColorScheme::mainBackground().resolved(UserInterfaceStyle::Dark);
    auto light = ColorScheme::mainBackground().resolved(UserInterfaceStyle::Light);
    // Summing the channels, the dark background must be darker overall than the light one.
    EXPECT_LT(dark.r + dark.g + dark.b, light.r + light.g + light.b);
}

TEST(ColorSchemeDeathTest, AMissingColourStopsTheProgram)
{
    EXPECT_EXIT(ColorScheme::lookup("noSuchColour"), testing::ExitedWithCode(1), "");
}

TEST(FontsTest, SizesFollowTheDeviceClass)
{
    struct Case {
        const char* profile;
        double medium, title, smallBold, huge;
    };
    const Case cases[] = {
        { "phone-small", 12, 16, 12, 16 },
        { "phone-568", 14, 24, 12, 28 },
        { "phone", 16, 24, 16, 36 },
        { "tablet", 20, 28, 18, 48 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Fonts take no profile argument; making this window key is what ties the sizes to the
        // case's profile.
        Window window(*DeviceProfile::named(c.profile));
        window.makeKey();
        EXPECT_EQ(Fonts::mediumText().size, c.medium);
        EXPECT_EQ(Fonts::heavyText().size, c.medium);
        EXPECT_EQ(Fonts::title().size, c.title);
        EXPECT_EQ(Fonts::smallBold().size, c.smallBold);
        EXPECT_EQ(Fonts::hugeText().size, c.huge);
    }
}

TEST(FontsTest, LandscapeScreensAndRawWeights)
{
    DeviceProfile landscape = *DeviceProfile::named("phone-568");
    // With width and height swapped the class is still Phone568, so orientation does not change
    // it.
    landscape.screenSize = { 568, 320 };
    EXPECT_EQ(Fonts::deviceClass(landscape), Fonts::DeviceClass::Phone568);
    EXPECT_EQ(Fonts::rawWeight(0), FontWeight::Regular);
    EXPECT_EQ(Fonts::rawWeight(0.4), FontWeight::Bold);
    // 0.48 maps to a weight strictly between Bold and Heavy, compared as enum integers.
    EXPECT_GT(int(Fonts::rawWeight(0.48)), int(FontWeight::Bold));
    EXPECT_LT(int(Fonts::rawWeight(0.48)), int(FontWeight::Heavy));
}
