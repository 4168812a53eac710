#pragma once

#include "platform/kit/TabBarController.h"
#include "platform/rx/Disposable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CustomTabBar;
class MenuViewController;
class StartMenuController;

// A tab screen whose list goes back to its top when its selected tab is tapped again.
class MainScrollableTab {
public:
    virtual ~MainScrollableTab() = default;
    virtual void scrollToTop() = 0;
};

class MenuViewControllerListener {
public:
    virtual ~MenuViewControllerListener() = default;
    virtual void updateBadges() = 0;
};

// The three-tab main screen: start, vocabulary, menu. On phones with a notch the app's own tab bar
// replaces the system one. Carries out the quick action or opened file it was created with. The
// start tab loads first: the vocabulary tab's list waits until the start tab has shown its first
// content or another tab is chosen. Main thread.
class MainViewController final : public platform::kit::TabBarController, public MenuViewControllerListener {
public:
    static constexpr int kStartTab = 0;
    static constexpr int kVocabularyTab = 1;
    static constexpr int kMenuTab = 2;
    // Room kept above the custom bar's buttons: the tab content ends this far above the inset.
    static constexpr double kCustomBarRoom = 49 + 6;

    static std::unique_ptr<MainViewController> create(std::optional<std::string> shortcutId, std::optional<std::string> filePath);
    ~MainViewController() override;

    std::optional<std::string> shortcutId;
    std::optional<std::string> fileUrlToHandle;
    platform::kit::ViewController* categoriesViewController = nullptr;
    platform::kit::ViewController* categoriesNavigationController = nullptr;
    MenuViewController* menuViewController = nullptr;
    platform::kit::ViewController* menuNavigationController = nullptr;
    StartMenuController* startMenuController = nullptr;
    int lastSelectedIndex = 0;
    std::vector<platform::kit::ViewController*> contentViewControllers;
    CustomTabBar* customTabBarView = nullptr;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void setUpCustomTabBar();
    void selectTab(int index);
    void onTabSelected(int index);
    void updateBadges() override;
    void showBackupSheet();
    void handlePendingLaunchAction();
    // Switches tab from code, keeping the custom bar's highlight in step.
    void switchToTab(int index);
    // The tab titles (both bars) and the menu's title in the interface language as it is now.
    void updateTexts();

private:
    // Lets the other tabs' lists load.
    void releaseOtherTabs() { m_otherTabsHold.reset(); }

    std::shared_ptr<void> m_otherTabsHold;
    rx::DisposeBag m_disposeBag; // last member
};
