/*
 * Builds the three tabs, each wrapped in its own navigation controller, and keeps the system tab
 * bar and, on phones with a notch, the custom bar in step. A tab change comes from a tap on the
 * system bar (didSelect), a tap on the custom bar (selectTab) or code (switchToTab); the two tap
 * paths both end in onTabSelected, which releases the hold on the other tabs' loads, scrolls a
 * re-tapped tab to its top and refreshes the menu badge. lastSelectedIndex is the shared record of
 * the last tab that makes a repeated tap detectable. Each appearance runs the launch action still
 * pending, and each action is cleared when taken.
 */
#include "shell/MainViewController.h"

#include "categories/CategoriesPresenter.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Window.h"
#include "platform/rx/BehaviorSubject.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "shell/CustomTabBar.h"
#include "shell/MenuViewController.h"
#include "shell/ShellOpeners.h"
#include "transfer/BackupRestore.h"
#include "shell/StartMenuController.h"
#include "ui/CustomNavigationController.h"

#include <filesystem>

using namespace platform::kit;

namespace {

// The vocabulary tab until its screen exists: an empty page of the tab's colours.
class EmptyTabScreen final : public ViewController {
public:
    void viewDidLoad() override { view().setBackgroundColor(ColorScheme::mainBackground()); }
};

// Indexed by tab position, in the same order as kStartTab, kVocabularyTab and kMenuTab and as the
// tabs are built in viewDidLoad; updateTexts walks it by index too.
constexpr const char* kTabTitleKeys[] { "main_bottom_navigation_title_learn", "main_bottom_navigation_title_vocabulary",
    "main_bottom_navigation_title_menu" };

TabBarItem tabItem(const char* titleKey, const char* icon)
{
    TabBarItem item;
    item.title = localized(titleKey);
    item.image = Image::named(icon, 24);
    return item;
}

} // namespace

std::unique_ptr<MainViewController> MainViewController::create(std::optional<std::string> shortcutId, std::optional<std::string> filePath)
{
    // Both launch values are only stored here; handlePendingLaunchAction acts on them once the
    // screen has appeared.
    auto screen = std::make_unique<MainViewController>();
    screen->shortcutId = std::move(shortcutId);
    screen->fileUrlToHandle = std::move(filePath);
    return screen;
}

MainViewController::~MainViewController() = default;

void MainViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    // The start list is drawn first: the other tabs' lists wait for it on the connection.
    m_otherTabsHold = CategoriesPresenter::holdLoads();
    auto start = std::make_unique<StartMenuController>();
    startMenuController = start.get();
    // Whichever comes first, the start list's first content or the choice of another tab, releases
    // the hold; a later release only resets an already empty pointer.
    start->presenter().firstContentShown = [this] { releaseOtherTabs(); };
    std::unique_ptr<ViewController> vocabulary;
    // A missing opener, or one that returns null, falls back to the empty page, so the vocabulary
    // tab always exists.
    if (shellOpeners().vocabularyTab)
        vocabulary = shellOpeners().vocabularyTab();
    if (!vocabulary)
        vocabulary = std::make_unique<EmptyTabScreen>();
    categoriesViewController = vocabulary.get();
    auto menu = std::make_unique<MenuViewController>();
    menu->listener = this;
    menuViewController = menu.get();

    const TabBarItem items[] { tabItem(kTabTitleKeys[kStartTab], "ic_learn_filled"),
        tabItem(kTabTitleKeys[kVocabularyTab], "ic_vocabulary_filled"), tabItem(kTabTitleKeys[kMenuTab], "ic_settings_filled") };
    // The raw pointers are taken before ownership moves into the navigation controllers; these are
    // the content screens that onTabSelected, updateTexts and the badge code work on, not their
    // navigation wrappers.
    contentViewControllers = { start.get(), vocabulary.get(), menu.get() };
    std::vector<std::unique_ptr<ViewController>> tabs;
    int index = 0;
    // Each released screen is taken over by a unique_ptr inside the same pass, and index walks
    // items in the same order as the three screens.
    for (auto* screen : { static_cast<ViewController*>(start.release()), vocabulary.release(), static_cast<ViewController*>(menu.release()) }) {
        screen->setTabBarItem(items[index]);
        auto navigation = std::make_unique<CustomNavigationController>(std::unique_ptr<ViewController>(screen));
        // The navigation controller carries the item too, because the bars read the items of
        // viewControllers(), which are the navigation controllers; updateTexts renames both.
        navigation->setTabBarItem(items[index]);
        if (index == kVocabularyTab)
            categoriesNavigationController = navigation.get();
        if (index == kMenuTab)
            menuNavigationController = navigation.get();
        tabs.push_back(std::move(navigation));
        ++index;
    }
    setViewControllers(std::move(tabs));
    view().setTintColor(ColorScheme::mainAccent());
    // Maps the selected navigation controller back to its index by identity; a controller not in
    // the list triggers nothing.
    didSelect = platform::guard(*this, [this](ViewController& selected) {
        const auto all = viewControllers();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == &selected)
                onTabSelected(int(i));
    });
    // Runs after setViewControllers because the custom bar is built from the tabs' items.
    if (Environment::hasNotch())
        setUpCustomTabBar();
    // Touching each screen's view loads it now, so all three lists and titles exist before a tab
    // is first shown.
    for (auto* screen : contentViewControllers)
        screen->view();
    // A new interface language renames the tabs at once; the tabs' screens follow it themselves.
    // The bag is this screen's, so `this` outlives the subscription.
    SettingsDI::settingsDefaults()
        .uiLanguageSubject()
        .asObservable()
        .distinctUntilChanged()
        .skip(1)
        .subscribe([this](const UiLanguage&) { updateTexts(); })
        .disposedBy(m_disposeBag);
}

void MainViewController::updateTexts()
{
    const auto tabs = viewControllers();
    std::vector<std::string> titles;
    // Stops at the shorter of the tabs and the keys, so with three tabs titles holds three
    // entries, one per tab in order.
    for (size_t i = 0; i < tabs.size() && i < std::size(kTabTitleKeys); ++i) {
        titles.push_back(localized(kTabTitleKeys[i]));
        // Each tab's navigation controller and, where one exists, its content screen get the new
        // title; a null slot is skipped.
        for (ViewController* screen : { tabs[i], i < contentViewControllers.size() ? contentViewControllers[i] : nullptr }) {
            if (!screen)
                continue;
            TabBarItem item = screen->tabBarItem();
            item.title = titles.back();
            screen->setTabBarItem(item);
        }
    }
    updateTabBar();
    if (customTabBarView)
        customTabBarView->setTitles(titles);
    if (startMenuController)
        startMenuController->setTitle(titles.empty() ? std::string() : titles.front()); // the back button's title
    if (menuViewController)
        menuViewController->updateTitle();
}

void MainViewController::setUpCustomTabBar()
{
    std::vector<CustomTabBar::Item> items;
    for (auto* tab : viewControllers()) {
        const auto& item = tab->tabBarItem();
        // A tab with no image gets an empty Image, and any non-empty badge value becomes a shown
        // dot.
        items.push_back({ item.title, item.image.value_or(Image()), !item.badgeValue.empty() });
    }
    auto bar = std::make_unique<CustomTabBar>();
    bar->setItems(items);
    bar->onSelect = platform::guard(*this, [this](int index) { selectTab(index); });
    // The window's inset when the view is already in a window, else the view's own; viewWillAppear
    // sets it again from the window.
    const double inset = view().window() ? view().window()->windowSafeAreaInsets().bottom : view().safeAreaInsets().bottom;
    bar->setBottomInset(inset);
    const Rect bounds = view().bounds();
    const double height = CustomTabBar::heightFor(inset);
    // Example: bounds height 844 and an inset of 34 give a bar height of 83 at y 761, so the bar's
    // bottom meets the view's bottom edge.
    bar->setFrame({ 0, bounds.height() - height, bounds.width(), height });
    // A flexible top margin keeps the bar pinned to the bottom edge as the view's height changes.
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    customTabBarView = view().addSubview(std::move(bar));
    setTabBarHidden(true);
    // The system bar is hidden but the content still ends kCustomBarRoom above the inset, leaving
    // the custom bar's buttons uncovered.
    setBottomBarRoom(kCustomBarRoom);
    // A negative selected index is treated as the start tab.
    const int selected = selectedIndex() < 0 ? 0 : selectedIndex();
    customTabBarView->selectedIndex = selected;
    customTabBarView->updateSelection();
    // Recording the highlighted tab lets the first tap on it count as a repeat and scroll its list
    // up.
    lastSelectedIndex = selected;
}

void MainViewController::selectTab(int index)
{
    // Out-of-range indexes from the custom bar are ignored before the selection changes.
    if (index < 0 || index >= int(viewControllers().size()))
        return;
    setSelectedIndex(index);
    // The same path as a tap on the system bar: a second tap on the selected tab scrolls it up.
    onTabSelected(index);
}

void MainViewController::onTabSelected(int index)
{
    if (index < 0 || index >= int(contentViewControllers.size()))
        return;
    // Choosing any tab but start ends the hold on the other lists even before the start list has
    // shown content.
    if (index != kStartTab)
        releaseOtherTabs();
    // Only a tap on the tab that was already selected scrolls, and only when its content screen
    // implements MainScrollableTab.
    if (index == lastSelectedIndex)
        if (auto* scrollable = dynamic_cast<MainScrollableTab*>(contentViewControllers[size_t(index)]))
            scrollable->scrollToTop();
    lastSelectedIndex = index;
    updateBadges();
}

void MainViewController::switchToTab(int index)
{
    // Unlike onTabSelected this neither scrolls nor refreshes the badge; it moves the custom bar's
    // highlight itself, because a selection from code reaches no tap handler.
    if (index != kStartTab)
        releaseOtherTabs();
    setSelectedIndex(index);
    lastSelectedIndex = index;
    if (customTabBarView) {
        customTabBarView->selectedIndex = index;
        customTabBarView->updateSelection();
    }
}

void MainViewController::viewWillAppear(bool animated)
{
    TabBarController::viewWillAppear(animated);
    // The screen hides the navigation bar of a controller that contains it, so the tabs' own
    // navigation bars are the only ones shown.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, { .animated = animated });
    // The custom bar sits on the window's bottom edge; its frame follows the view's size.
    if (customTabBarView && view().window()) {
        const double inset = view().window()->windowSafeAreaInsets().bottom;
        customTabBarView->setBottomInset(inset);
        const double height = CustomTabBar::heightFor(inset);
        customTabBarView->setFrame({ 0, view().bounds().height() - height, view().bounds().width(), height });
    }
}

void MainViewController::viewDidAppear(bool animated)
{
    TabBarController::viewDidAppear(animated);
    handlePendingLaunchAction();
}

void MainViewController::handlePendingLaunchAction()
{
    updateBadges();
    // Each action is cleared before it runs, so a later appearance does not repeat it; the badge
    // refresh above runs on every appearance.
    if (shortcutId == "create_backup") {
        shortcutId.reset();
        switchToTab(kMenuTab);
        // Posted to a later turn of the main run loop, after the switch to the menu tab;
        // showBackupSheet checks again that the menu tab is still selected.
        platform::RunLoop::main().post(platform::guard(*this, [this] { showBackupSheet(); }));
        return;
    }
    if (shortcutId == "create_word") {
        shortcutId.reset();
        if (auto& opener = shellOpeners().addWord) {
            if (auto screen = opener()) {
                auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
                navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
                present(std::move(navigation), true);
            }
        } else {
            platform::log("quick action create_word: the add-word screen is not available");
        }
        return;
    }
    // Without the file path or the vocabulary tab's screens nothing is cleared, so the path stays
    // pending for a later appearance.
    if (!fileUrlToHandle || !categoriesViewController || !categoriesNavigationController)
        return;
    const std::string path = *fileUrlToHandle;
    fileUrlToHandle.reset();
    switchToTab(kVocabularyTab);
    // The extension keeps its dot and is compared case-sensitively: "deck.csv" gives ".csv" and
    // kind csv, while "deck.CSV" matches nothing and returns after the tab switch with no event
    // logged.
    const std::string extension = std::filesystem::path(path).extension().string();
    std::string kind;
    if (extension == ".apkg")
        kind = "apkg";
    else if (extension == ".lexafy")
        kind = "lexafy";
    else if (extension == ".csv")
        kind = "csv";
    else
        return;
    // The event name joins the prefix with the kind, for example share_import_csv, and is logged
    // even when no import screen can open.
    Analytics::logEvent("share_import_" + kind);
    auto& opener = shellOpeners().importScreen;
    if (!opener) {
        platform::log("opened file: the " + kind + " import screen is not available");
        return;
    }
    if (auto screen = opener(kind, path)) {
        auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
        navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        present(std::move(navigation), true);
    }
}

void MainViewController::showBackupSheet()
{
    // Gives up if the screen is going away or the learner left the menu tab before the posted call
    // ran.
    if (isBeingDismissed() || selectedIndex() != kMenuTab || !menuViewController)
        return;
    if (auto& opener = shellOpeners().backupRestoreSheet)
        opener(*menuViewController, false);
    else
        platform::log("backup: the backup sheet is not available");
}

void MainViewController::updateBadges()
{
    auto tabs = viewControllers();
    // With fewer than three tabs there is no menu tab to mark.
    if (tabs.size() < 3)
        return;
    // Tab index 2 is the menu tab; the system item's "!" badge and the custom bar's dot both
    // follow the same due flag.
    const bool due = BackupRestore::shared().isBackupReminderDue();
    TabBarItem item = tabs[2]->tabBarItem();
    item.badgeValue = due ? "!" : "";
    tabs[2]->setTabBarItem(item);
    updateTabBar();
    if (customTabBarView && customTabBarView->badgeDots.size() >= 3)
        customTabBarView->badgeDots[2]->setHidden(!due);
}
