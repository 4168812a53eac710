/*
 * Shows the category chooser with the current category marked, and reports one chosen id to the
 * owner. The controller owns its presenter. `push` builds the screen, gives the presenter the
 * current id and hands the screen to the navigation controller. Taps go to the presenter.
 * `reportChosenAndLeave` tells the delegate and pops the screen.
 */
#include "categories/ChooseCategoryViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/NavigationController.h"
#include "ui/DiffAdapter.h"

using namespace platform::kit;

// Members start in declaration order, and `m_presenter` is declared before `presenter`, so the
// reference binds to the presenter `m_presenter` already owns.
ChooseCategoryViewController::ChooseCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_presenter(std::make_unique<ChooseCategoryPresenter>(dataRepository, settings))
    , presenter(*m_presenter)
{
}

// Detaches while this view still exists, so the presenter is not left holding it.
ChooseCategoryViewController::~ChooseCategoryViewController() { detachPresenter(); }

ChooseCategoryViewController& ChooseCategoryViewController::push(NavigationController& navigation, DataRepository& dataRepository,
    SettingsDefaults& settings, const std::string& currentCategoryId, ChooseCategoryViewControllerDelegate* delegate)
{
    auto screen = std::make_unique<ChooseCategoryViewController>(dataRepository, settings);
    // The current id goes in before the push, so it is in place before viewDidLoad attaches the
    // presenter.
    screen->presenter.selectedCategoryIdSubject.onNext(currentCategoryId);
    screen->delegate = delegate;
    // The reference is taken before the move: after it, `screen` is empty and the navigation
    // controller owns the screen.
    auto& raw = *screen;
    navigation.pushViewController(std::move(screen), true);
    return raw;
}

std::vector<DiffAdapterDelegatePtr> ChooseCategoryViewController::delegates() { return { std::make_shared<CategoryAdapterDelegate>() }; }

void ChooseCategoryViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    navigationItem().setTitle(localized("edit_word_choose_category"));
    attachPresenter(presenter);
}

void ChooseCategoryViewController::onItemClick(const ListItem& item) { presenter.onItemClick(item); }

void ChooseCategoryViewController::reportChosenAndLeave(const std::string& categoryId)
{
    // A second tap while the screen leaves must neither report again nor pop the owner's screen.
    if (m_reported)
        return;
    m_reported = true;
    if (delegate)
        delegate->onCategoryChosen(categoryId);
    auto* navigation = navigationController();
    // Pops only when this screen is on top, so a screen pushed over it, or the owner's own screen,
    // stays.
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}
