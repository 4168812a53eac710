#include "ShellFixture.h"

#include "core/Environment.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "shell/CustomTabBar.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "shell/ShellOpeners.h"
#include "shell/StartMenuController.h"

using namespace platform::kit;

namespace {

std::vector<CustomTabBar::Item> items(int count, int badgeAt = -1)
{
    std::vector<CustomTabBar::Item> list;
    for (int i = 0; i < count; ++i)
        list.push_back({ "tab " + std::to_string(i), Image::blank({ 24, 24 }), i == badgeAt });
    return list;
}

} // namespace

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
    bar.didTapButton(1);
    bar.didTapButton(1);
    bar.didTapButton(3);
    bar.didTapButton(-1);
    EXPECT_EQ(taps, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(bar.selectedIndex, 1);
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
    for (const auto& c : { Case { "phone-notch", true }, Case { "phone", false }, Case { "tablet", false } }) {
        auto profile = *DeviceProfile::named(c.device);
        Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
        Window window(profile);
        auto& main = showMainScreen(window);
        EXPECT_EQ(main.customTabBarView != nullptr, c.custom) << c.device;
        EXPECT_EQ(main.isTabBarHidden(), c.custom) << c.device;
        if (c.custom) {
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
    prefs.standard().setInt64("last_backup_restore_ts", kNow - 604801);
    Window window(profile);
    auto& main = showMainScreen(window);
    EXPECT_EQ(main.viewControllers()[2]->tabBarItem().badgeValue, "!");
    EXPECT_FALSE(main.customTabBarView->badgeDots[2]->isHidden());
    // A backup stores its time; the menu then asks for the badges again.
    prefs.standard().setInt64("last_backup_restore_ts", kNow);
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
    auto* table = main.startMenuController->tableView();
    ASSERT_NE(table, nullptr);
    const double top = table->contentOffset().y;
    table->setContentOffset({ 0, top + 200 });
    main.onTabSelected(1); // another tab: nothing scrolls
    main.selectTab(0);
    EXPECT_EQ(table->contentOffset().y, top + 200);
    main.onTabSelected(0); // the selected one again
    time.advanceSeconds(1);
    EXPECT_EQ(table->contentOffset().y, top);
}

TEST_F(ShellTest, TheCustomBarSwitchesTabsWithoutScrolling)
{
    auto profile = *DeviceProfile::named("phone-notch");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    Window window(profile);
    auto& main = showMainScreen(window);
    auto* table = main.startMenuController->tableView();
    const double top = table->contentOffset().y;
    table->setContentOffset({ 0, top + 200 });
    main.customTabBarView->didTapButton(0);
    time.advanceSeconds(1);
    EXPECT_EQ(table->contentOffset().y, top + 200);
    main.customTabBarView->didTapButton(2);
    EXPECT_EQ(main.selectedIndex(), 2);
    EXPECT_EQ(main.lastSelectedIndex, 2);
}

TEST_F(ShellTest, TheStartTabRefreshesOncePerActivationHoweverOftenItAppeared)
{
    platform::DesktopAppLifecycle lifecycle;
    platform::setAppLifecycle(&lifecycle);
    {
        auto profile = *DeviceProfile::named("phone");
        Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
        Window window(profile);
        auto& main = showMainScreen(window);
        int loads = 0;
        main.startMenuController->presenter.sectionsLoader = [&](int period) {
            ++loads;
            return StartMenuPresenter::buildSections(StartMenuSnapshot { .periodIndex = period });
        };
        for (int index : { 1, 0, 2, 0 })
            main.selectTab(index);
        time.runUntilIdle();
        EXPECT_EQ(loads, 2); // each appearance of the start tab
        loads = 0;
        lifecycle.windowStateChanged(platform::WindowState::Shown);
        lifecycle.windowStateChanged(platform::WindowState::Activated);
        time.runUntilIdle();
        EXPECT_EQ(loads, 1);
    }
    platform::setAppLifecycle(nullptr);
}
