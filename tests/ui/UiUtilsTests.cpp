/*
 * Tests the UiUtils helpers one at a time. They cover reading the compatibility key from a plist,
 * #-marked text, cancel bar buttons for both designs, the gradient overlay, the two language sort
 * orders, the uniform scale, the navigation bar theme and reading time-picker text. Most are pure
 * calls. The navigation test changes the global default bar appearance and puts it back through a
 * scope guard. The time-picker fixture installs a virtual clock in SetUp and removes it in
 * TearDown, so no test leaks its clock.
 */
#include "ui/UiUtils.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace platform::kit;

TEST(UiUtilsTest, CompatibleDesignKey)
{
    auto plist = [](std::string value) {
        return "<dict><key>UIDesignRequiresCompatibility</key>" + value + "</dict>";
    };
    // A missing key is false. <true/> and a non-zero integer are true. <false/>, 0 and any string,
    // even "YES", are false.
    EXPECT_FALSE(UiUtils::requiresCompatibleDesign("<dict></dict>"));
    EXPECT_TRUE(UiUtils::requiresCompatibleDesign(plist("<true/>")));
    EXPECT_FALSE(UiUtils::requiresCompatibleDesign(plist("<false/>")));
    EXPECT_TRUE(UiUtils::requiresCompatibleDesign(plist("<integer>1</integer>")));
    EXPECT_FALSE(UiUtils::requiresCompatibleDesign(plist("<integer>0</integer>")));
    EXPECT_FALSE(UiUtils::requiresCompatibleDesign(plist("<string>YES</string>")));
}

TEST(UiUtilsTest, MarkedTextMarksTheCharactersBetweenHashes)
{
    Font base = Font::system(14), marked = Font::bold(14);
    struct Case {
        const char* text;
        std::string shown;
        std::vector<std::string> markedParts;
    };
    // Each # toggles marking and is removed. An unpaired # marks to the end, so "x#y" marks "y".
    // "##" marks nothing. Neighbouring marked runs merge, and non-ASCII letters keep their place.
    const Case cases[] = {
        { "Learn #10# words", "Learn 10 words", { "10" } },
        { "#a##b#", "ab", { "ab" } }, // two parts, adjacent runs with equal looks merge
        { "x#y", "xy", { "y" } },
        { "plain", "plain", {} },
        { "##", "", {} },
        { "Wörter #über# alles", "Wörter über alles", { "über" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = UiUtils::markedAttributedText(c.text, base, marked, Color::black());
        EXPECT_EQ(text.plainText(), c.shown);
        std::vector<std::string> parts;
        for (const auto& run : text.runs()) {
            // Every run keeps the colour passed in, marked or not.
            EXPECT_EQ(run.attributes.color, Color::black());
            if (run.attributes.font == marked)
                parts.push_back(run.text);
        }
        EXPECT_EQ(parts, c.markedParts);
    }
}

TEST(CancelBarButtonTest, OlderDesignUsesTextButtons)
{
    int taps = 0;
    // In the older design, with no title, the button uses the localised cancel text, the Plain
    // style and the accent tint, and its action is the given callback.
    auto plain = UiUtils::makeCancelBarButton(std::nullopt, [&] { ++taps; }, false);
    EXPECT_EQ(plain.item.title, localized("common_cancel"));
    EXPECT_FALSE(plain.item.image);
    EXPECT_EQ(plain.style, BarButtonStyle::Plain);
    EXPECT_EQ(plain.tint, ColorScheme::mainAccent());
    plain.item.action();
    EXPECT_EQ(taps, 1);

    // A custom title switches the older design to the Done style.
    auto titled = UiUtils::makeCancelBarButton(std::string("Close"), {}, false);
    EXPECT_EQ(titled.item.title, "Close");
    EXPECT_EQ(titled.style, BarButtonStyle::Done);
    EXPECT_EQ(titled.tint, ColorScheme::mainAccent());
}

TEST(CancelBarButtonTest, NewestDesignUsesAnImageWithoutTitle)
{
    // The newest design with no title shows the ic_cancel image in textNormal. With a title it is
    // an accent-coloured text button, as in the older design.
    auto image = UiUtils::makeCancelBarButton(std::nullopt, {}, true);
    EXPECT_TRUE(image.item.title.empty());
    // Only presence is compared, so the check holds whether or not the image asset resolves.
    EXPECT_EQ(bool(image.item.image), bool(Image::named("ic_cancel")));
    EXPECT_EQ(image.style, BarButtonStyle::Plain);
    EXPECT_EQ(image.tint, ColorScheme::textNormal());

    auto titled = UiUtils::makeCancelBarButton(std::string("Close"), {}, true);
    EXPECT_EQ(titled.item.title, "Close");
    EXPECT_EQ(titled.style, BarButtonStyle::Plain);
    EXPECT_EQ(titled.tint, ColorScheme::mainAccent());
}

TEST(GradientToTransparencyTest, RepeatedCallsLeaveOneGradientOnTop)
{
    View view;
    view.setFrame({ 10, 20, 100, 50 });
    view.addSubview(std::make_unique<View>());
    addGradientToTransparency(view, Color::black(), false, 1, 0);
    view.addSubview(std::make_unique<View>());
    // The second call must remove the first gradient, so the new one ends up on top, above the
    // view added in between.
    addGradientToTransparency(view, Color::black(), true, 0.7, 1);

    int gradients = 0;
    for (const auto& sub : view.subviews())
        gradients += sub->accessibilityIdentifier() == kGradientToTransparencyName;
    EXPECT_EQ(gradients, 1);
    // The three subviews are the two plain views and one gradient.
    ASSERT_EQ(view.subviews().size(), 3u);
    const View& top = *view.subviews().back();
    EXPECT_EQ(top.accessibilityIdentifier(), kGradientToTransparencyName);
    EXPECT_NE(dynamic_cast<const GradientView*>(&top), nullptr);
    // The gradient fills the bounds (0, 0, 100, 50), not the frame's origin (10, 20).
    EXPECT_EQ(top.frame(), Rect(0, 0, 100, 50));
}

TEST(NativeLanguageSortTest, DeviceLanguageFirstThenByLocalisedName)
{
    using L = NativeLanguage;
    auto sortWith = [](std::vector<L> list, std::optional<std::string> device) {
        // stable_sort keeps input order among equal elements, so the result depends only on the
        // comparator.
        std::stable_sort(list.begin(), list.end(), [&](L a, L b) { return UiUtils::compareNativeLanguages(a, b, device); });
        return list;
    };
    auto byName = [](L a, L b) {
        const std::string prefix = "choose_language_";
        return platform::text::compareCaseInsensitive(localized(prefix + code(a)), localized(prefix + code(b))) < 0;
    };
    std::vector<L> rest = { L::Russian, L::Turkish };
    std::sort(rest.begin(), rest.end(), byName);
    // The device's language code puts English first. The rest follow by localised name, compared
    // without case.
    EXPECT_EQ(sortWith({ L::Russian, L::Turkish, L::English }, "ENG"), (std::vector<L> { L::English, rest[0], rest[1] }));
    EXPECT_EQ(sortWith({ L::English, L::Russian }, "RUS").front(), L::Russian);
    // The comparator must be irreflexive to serve as a sort ordering.
    EXPECT_FALSE(UiUtils::compareNativeLanguages(L::English, L::English, "ENG")) << "not strictly before itself";

    std::vector<L> all = { L::Russian, L::Turkish, L::English };
    std::vector<L> expected = all;
    std::sort(expected.begin(), expected.end(), byName);
    // With no device language, the order is by name alone.
    EXPECT_EQ(sortWith(all, std::nullopt), expected);
}

TEST(UiLanguageSortTest, FollowingTheSystemHeadsTheListInEveryInterfaceLanguage)
{
    platform::ScopedMemoryPreferences prefs;
    using L = UiLanguage;
    // Case-insensitive, then by code point: Latin before Cyrillic before the CJK and Hangul names.
    const std::vector<L> expected = { L::SYSTEM, L::DE, L::EN, L::ES, L::ES_ES, L::ES_419, L::ES_MX, L::FR, L::IT,
        L::TR, L::RU, L::UK, L::JA, L::ZH_HANS, L::KO };
    // The expected order is the same for every interface language, with SYSTEM always first.
    for (const char* interfaceLanguage : { "en", "de", "ru", "tr" }) {
        SCOPED_TRACE(interfaceLanguage);
        platform::PreferenceStore::standard().setString("ui_language", interfaceLanguage);
        // The input is reversed, so the sort itself must produce the order.
        std::vector<L> languages(kUiLanguageAllCases.rbegin(), kUiLanguageAllCases.rend());
        std::sort(languages.begin(), languages.end(), UiUtils::compareUiLanguages);
        EXPECT_EQ(languages, expected);
    }
    EXPECT_FALSE(UiUtils::compareUiLanguages(L::SYSTEM, L::SYSTEM)) << "not strictly before itself";
    EXPECT_FALSE(UiUtils::compareUiLanguages(L::DE, L::DE));
}

TEST(UniformScaleTest, HandsTheSetterAScaleOnBothAxesAndReturnsItsResult)
{
    View view;
    // bind_front turns View::setTransform into a setter. The helper hands it the same factor on
    // both axes and returns whatever the setter returns, as the 7 on the next lines shows.
    applyUniformScale(std::bind_front(&View::setTransform, &view), 0.97);
    EXPECT_EQ(view.transform(), Transform::scale(0.97, 0.97));
    Transform received;
    EXPECT_EQ(applyUniformScale([&](const Transform& t) { received = t; return 7; }, 0.5), 7);
    EXPECT_EQ(received, Transform::scale(0.5, 0.5));
}

TEST(NavigationBarAppearanceTest, EveryLaterBarTakesTheThemeLook)
{
    Application::ensure();
    platform::VirtualTime time;
    // The destructor puts the global default appearance back even when an ASSERT leaves the test
    // early.
    struct Restore {
        NavigationBarAppearance saved = NavigationBar::defaultAppearance();
        ~Restore() { NavigationBar::setDefaultAppearance(saved); }
    } restore;
    UiUtils::setupNavigationBarAppearance();

    Window window(*DeviceProfile::named("phone"));
    TestDriver driver(window);
    auto root = std::make_unique<ViewController>();
    root->setTitle("Words");
    auto nav = std::make_unique<NavigationController>(std::move(root));
    NavigationController* navigation = nav.get();
    setRootViewController(window, std::move(nav));
    auto pushed = std::make_unique<ViewController>();
    pushed->setTitle("Word");
    // Pushing a second controller makes the bar show a back button and the pushed title.
    navigation->pushViewController(std::move(pushed), false);
    window.layoutIfNeeded();

    const NavigationBarAppearance& look = navigation->navigationBar().appearance();
    EXPECT_EQ(look.tintColor, ColorScheme::mainAccent());
    EXPECT_EQ(look.titleColor, ColorScheme::textNormal());
    EXPECT_EQ(look.largeTitleColor, ColorScheme::textNormal());
    EXPECT_EQ(look.largeTitleFont, Fonts::title());
    EXPECT_EQ(look.largeTitleBaselineOffset, 5);
    EXPECT_FALSE(look.backIndicatorImage.isNull());
    EXPECT_FALSE(look.backIndicatorTransitionMaskImage.isNull());

    // The back button has no title, has an image and uses the accent tint.
    auto* back = dynamic_cast<Button*>(driver.find("nav.back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), "") << "the back button shows no title";
    EXPECT_FALSE(back->currentImage().isNull());
    EXPECT_EQ(back->tintColor(), ColorScheme::mainAccent());
    auto* title = dynamic_cast<Label*>(driver.findText("Word"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textColor(), ColorScheme::textNormal());
}

class TimePickerTextTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setCurrentClock(&clock); }
    void TearDown() override { platform::setCurrentClock(nullptr); }
    // A fixed instant plus 13 h 47 min. The second test works out the local hour and minute with
    // localtime_r rather than assuming 13:47, because the time zone shifts them.
    platform::VirtualClock clock { 1767225600.0 + 13 * 3600 + 47 * 60 };
    TimePicker picker;
};

TEST_F(TimePickerTextTest, TimesRoundTripWithTwoDigitHours)
{
    // The two-digit forms, including midnight "00:05" and "23:59", must read back exactly.
    for (const char* time : { "22:00", "08:00", "00:05", "23:59" }) {
        SCOPED_TRACE(time);
        setTime(picker, time, "HH:mm", true);
        EXPECT_EQ(timeText(picker, "HH:mm"), time);
    }
}

TEST_F(TimePickerTextTest, UnreadableTextSetsTheCurrentLocalTime)
{
    std::time_t now = static_cast<std::time_t>(clock.unixSeconds());
    std::tm local {};
    localtime_r(&now, &local);
    // Each text is rejected: it is empty, a word, 24:00 (out of range), single-digit, has seconds,
    // or uses a dash. Each one leaves the picker at the current local time.
    for (const char* text : { "", "noon", "24:00", "7:5", "22:00:00", "22-00" }) {
        SCOPED_TRACE(text);
        // The picker is set to 08:00 first, so the check proves the bad text replaced the time
        // with the clock's value.
        setTime(picker, "08:00", "HH:mm", false);
        setTime(picker, text, "HH:mm", false);
        EXPECT_EQ(picker.hour(), local.tm_hour);
        EXPECT_EQ(picker.minute(), local.tm_min);
    }
}
