/*
 * Checks the shell's tab bars through the ShellTest fixture: the CustomTabBar on its own, and the
 * main screen built by showMainScreen on device profiles with and without a notch. Notched
 * profiles get the custom bar and hide the system bar, while other profiles keep the system bar,
 * so several tests run both paths. Each window test first hands Environment the profile's pixel
 * size and only then builds the Window from the same profile. Badges, language changes and the
 * start tab's reloads are driven through preferences, settings and the app lifecycle. They are
 * then read back from the system tab items and from the custom bar's buttons, labels and badge
 * dots.
 */
#include "ShellFixture.h"

#include "core/Environment.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "shell/CustomTabBar.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "shell/ShellOpeners.h"
#include "shell/StartMenuController.h"

using namespace platform::kit;

namespace {

// Makes count items titled "tab 0", "tab 1" and so on, each with a blank 24 × 24 image; the third
// field is true only at badgeAt, so the default -1 badges no item and items(3, 2) badges the last
// one.
std::vector<CustomTabBar::Item> items(int count, int badgeAt = -1)
{
    std::vector<CustomTabBar::Item> list;
    for (int i = 0; i < count; ++i)
        list.push_back({ "tab " + std::to_string(i), Image::blank({ 24, 24 }), i == badgeAt });
    return list;
}

} // namespace

// A 34-point bottom inset gives 49 + 34 = 83 points of height. In a 390-point frame the three
// buttons split the width into 130 each and start 0.5 points down, below the hairline, so 0.5 +
// 48.5 ends at 49, above the inset.
TEST_F(ShellTest, CustomBarIsFortyNinePointsOfButtonsAboveTheInsetWithAHairline)
{
    CustomTabBar bar;
    bar.setItems(items(3));
    bar.setBottomInset(34);
    EXPECT_EQ(bar.intrinsicContentSize().height, 83);
    bar.setFrame({ 0, 0, 390, CustomTabBar::heightFor(34) });
    bar.layoutIfNeeded();
    ASSERT_EQ(bar.buttons.size(), 3u);
    for (auto* button : bar.buttons) {
        EXPECT_EQ(button->frame().y(), 0.5);
        EXPECT_EQ(button->frame().height(), 48.5);
        EXPECT_EQ(button->frame().width(), 130);
    }
}

TEST_F(ShellTest, CustomBarKeepsItsSelectionWithinTheButtons)
{
    struct Case {
        int first, selected, second, expected;
    };
    // Each case sets first items, selects, then sets second items. Selection 2 of 3 becomes 1 when
    // only two buttons remain, and selection 1 stays when the count does not drop below it. With
    // zero items the old selection 2 is left as it was, although no button exists.
    const Case cases[] { { 3, 2, 2, 1 }, { 3, 1, 3, 1 }, { 3, 2, 0, 2 } };
    for (const auto& c : cases) {
        CustomTabBar bar;
        bar.setItems(items(c.first));
        bar.selectedIndex = c.selected;
        bar.setItems(items(c.second));
        EXPECT_EQ(bar.selectedIndex, c.expected) << c.first << "→" << c.second;
        EXPECT_EQ(bar.buttons.size(), size_t(c.second));
    }
}

TEST_F(ShellTest, CustomBarReportsEveryTapAlsoOfTheSelectedButtonAndIgnoresOthers)
{
    CustomTabBar bar;
    bar.setItems(items(3, 2));
    std::vector<int> taps;
    bar.onSelect = [&](int index) { taps.push_back(index); };
    // Tapping 1 twice reports 1 both times, since a repeat tap on the selected button still
    // reaches onSelect; 3 and -1 lie outside the three buttons, so they report nothing and leave
    // the selection alone.
    bar.didTapButton(1);
    bar.didTapButton(1);
    bar.didTapButton(3);
    bar.didTapButton(-1);
    EXPECT_EQ(taps, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(bar.selectedIndex, 1);
    // The badge dots exist as soon as items are set, but their hidden state and 14-point width are
    // read only after a frame and a layout pass; only item 2 carries the badge from items(3, 2).
    ASSERT_EQ(bar.badgeDots.size(), 3u);
    bar.setFrame({ 0, 0, 390, 49 });
    bar.layoutIfNeeded();
    EXPECT_TRUE(bar.badgeDots[0]->isHidden());
    EXPECT_FALSE(bar.badgeDots[2]->isHidden());
    EXPECT_EQ(bar.badgeDots[2]->frame().width(), 14);
}

TEST_F(ShellTest, NotchedPhonesGetTheCustomBarOthersTheSystemBar)
{
    struct Case {
        const char* device;
        bool custom;
    };
    // phone-notch expects a custom bar view and a hidden system bar; phone and tablet expect no
    // custom bar view at all and a visible system bar.
    for (const auto& c : { Case { "phone-notch", true }, Case { "phone", false }, Case { "tablet", false } }) {
        auto profile = *DeviceProfile::named(c.device);
        Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
        Window window(profile);
        auto& main = showMainScreen(window);
        EXPECT_EQ(main.customTabBarView != nullptr, c.custom) << c.device;
        EXPECT_EQ(main.isTabBarHidden(), c.custom) << c.device;
        if (c.custom) {
            // The custom bar grows by the window's bottom safe-area inset and its bottom edge
            // meets the window's bottom, so the inset lies inside the bar.
            EXPECT_EQ(main.customTabBarView->frame().height(), 49 + window.windowSafeAreaInsets().bottom);
            EXPECT_EQ(main.customTabBarView->frame().maxY(), window.bounds().height());
        }
    }
}

TEST_F(ShellTest, DueBackupShowsTheBadgeOnTheMenuTabUntilItIsDone)
{
    auto profile = *DeviceProfile::named("phone-notch");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    prefs.standard().setString("backup_reminder_period", "weekly");
    // 604801 seconds is 7 × 86400 + 1, which puts the last backup one second more than a week
    // before kNow, so the weekly reminder is due when the main screen is first shown.
    prefs.standard().setInt64("last_backup_restore_ts", kNow - 604801);
    Window window(profile);
    auto& main = showMainScreen(window);
    // Index 2 is the menu tab; the badge shows both as the system item's "!" badge value and,
    // since this profile has the custom bar, as its badge dot 2.
    EXPECT_EQ(main.viewControllers()[2]->tabBarItem().badgeValue, "!");
    EXPECT_FALSE(main.customTabBarView->badgeDots[2]->isHidden());
    // A backup stores its time; the menu then asks for the badges again.
    prefs.standard().setInt64("last_backup_restore_ts", kNow);
    // The test calls updateBadges itself after storing the new time; both the badge value and the
    // dot must then clear.
    main.menuViewController->updateBadges();
    EXPECT_EQ(main.viewControllers()[2]->tabBarItem().badgeValue, "");
    EXPECT_TRUE(main.customTabBarView->badgeDots[2]->isHidden());
}

TEST_F(ShellTest, TappingTheSelectedSystemTabScrollsItsListToTheTop)
{
    auto profile = *DeviceProfile::named("phone");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    Window window(profile);
    auto& main = showMainScreen(window);
    // The start menu's table must exist once the main screen is shown; its offset is measured
    // against its starting value rather than against zero.
    auto* table = main.startMenuController->tableView();
    ASSERT_NE(table, nullptr);
    const double top = table->contentOffset().y;
    table->setContentOffset({ 0, top + 200 });
    // Selecting a tab other than the current one only switches, and going back to 0 by selectTab
    // must also leave the scrolled position untouched.
    main.onTabSelected(1); // another tab: nothing scrolls
    main.selectTab(0);
    EXPECT_EQ(table->contentOffset().y, top + 200);
    main.onTabSelected(0); // the selected one again
    // The scroll back to the top is read only after virtual time has advanced one second.
    time.advanceSeconds(1);
    EXPECT_EQ(table->contentOffset().y, top);
}

TEST_F(ShellTest, EveryPartOfACustomBarItemAnswersAndASecondTapScrollsToTheTop)
{
    auto profile = *DeviceProfile::named("phone-notch");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    Window window(profile);
    auto& main = showMainScreen(window);
    TestDriver driver(window);
    auto* table = main.startMenuController->tableView();
    const double top = table->contentOffset().y;
    table->setContentOffset({ 0, top + 200 });
    // label gives the title label of the custom bar's button at index; the driver taps that view
    // as a user would.
    auto label = [&](int index) -> const View& { return *main.customTabBarView->buttons[size_t(index)]->titleLabel; };
    // The titles hang below the buttons' 49 points; a tap on one switches all the same.
    ASSERT_TRUE(driver.tap(label(2)));
    driver.advance(1);
    EXPECT_EQ(main.selectedIndex(), 2);
    // lastSelectedIndex follows the tap as well as selectedIndex.
    EXPECT_EQ(main.lastSelectedIndex, 2);
    ASSERT_TRUE(driver.tap(label(0)));
    driver.advance(1);
    EXPECT_EQ(main.selectedIndex(), 0);
    EXPECT_EQ(table->contentOffset().y, top + 200); // switching to a tab keeps its place
    // The image view is another part of button 0; tapping it while tab 0 is selected counts as the
    // repeat tap.
    ASSERT_TRUE(driver.tap(*main.customTabBarView->buttons[0]->imageView));
    driver.advance(1);
    EXPECT_EQ(table->contentOffset().y, top); // the selected tab again goes to the top
}

TEST_F(ShellTest, TheStartTabRefreshesOncePerActivationHoweverOftenItAppeared)
{
    // The desktop lifecycle lets the test send window-state changes itself; it lives on the stack,
    // so it is unregistered with nullptr only after the inner scope has destroyed the window and
    // main screen.
    platform::DesktopAppLifecycle lifecycle;
    platform::setAppLifecycle(&lifecycle);
    {
        auto profile = *DeviceProfile::named("phone");
        Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
        Window window(profile);
        auto& main = showMainScreen(window);
        int loads = 0;
        // sectionsLoader is replaced so each load is counted and answered at once with sections
        // built from a snapshot holding only the requested period.
        main.startMenuController->presenter().sectionsLoader = [&](int period) {
            ++loads;
            return rx::Single<std::vector<SectionItem>>::just(StartMenuPresenter::buildSections(StartMenuSnapshot { .periodIndex = period }));
        };
        // Tab 0 appears twice in 1, 0, 2, 0, so two loads are expected once runUntilIdle has
        // drained the scheduled work.
        for (int index : { 1, 0, 2, 0 })
            main.selectTab(index);
        time.runUntilIdle();
        EXPECT_EQ(loads, 2); // each appearance of the start tab
        loads = 0;
        // After the counter resets, Shown followed by Activated must cause exactly one reload, not
        // one per state change.
        lifecycle.windowStateChanged(platform::WindowState::Shown);
        lifecycle.windowStateChanged(platform::WindowState::Activated);
        time.runUntilIdle();
        EXPECT_EQ(loads, 1);
    }
    platform::setAppLifecycle(nullptr);
}

TEST_F(ShellTest, ANewInterfaceLanguageRenamesTheTabsAndTheMenuAtOnce)
{
    // Keys of the three tab titles in tab order; keys[2] is the menu tab, whose title also names
    // the menu's navigation item.
    const char* keys[] { "main_bottom_navigation_title_learn", "main_bottom_navigation_title_vocabulary", "main_bottom_navigation_title_menu" };
    for (const char* device : { "phone-notch", "phone" }) {
        SCOPED_TRACE(device);
        auto profile = *DeviceProfile::named(device);
        Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
        Window window(profile);
        auto& main = showMainScreen(window);
        TestDriver driver(window);
        // The English menu title is read before the switch so it can be searched for later;
        // ASSERT_NE makes sure the two titles differ, since otherwise the text checks below would
        // prove nothing.
        const std::string englishMenu = localized(keys[2]);
        SettingsDI::settingsDefaults().setUiLanguage(UiLanguage::RU);
        // driver.advance lets the language change reach the tab items, the bar's labels and the
        // menu before they are read.
        driver.advance(1);
        const std::string russianMenu = localized(keys[2]);
        ASSERT_NE(russianMenu, englishMenu);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(main.viewControllers()[size_t(i)]->tabBarItem().title, localized(keys[i])) << i;
            if (main.customTabBarView) {
                EXPECT_EQ(main.customTabBarView->buttons[size_t(i)]->titleLabel->text(), localized(keys[i])) << i;
            }
        }
        EXPECT_EQ(main.menuViewController->navigationItem().title(), russianMenu);
        // What the learner sees: the bar in the window shows the new title, the old one is gone.
        EXPECT_NE(driver.findText(russianMenu), nullptr);
        // An empty findAllText shows that no English menu title is left anywhere in the window.
        EXPECT_TRUE(driver.findAllText(englishMenu).empty());
        // Switching back restores the English title, so the next device reads englishMenu in
        // English again.
        SettingsDI::settingsDefaults().setUiLanguage(UiLanguage::EN);
        driver.advance(1);
        EXPECT_EQ(main.viewControllers()[2]->tabBarItem().title, englishMenu);
    }
}
