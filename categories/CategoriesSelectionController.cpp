/*
 * Runs the category selection sheet: a CategoriesController whose presenter allows multi-selection
 * and has no add row. create wraps it in a page-sheet navigation controller. A row tap toggles the
 * category through the presenter, Done dismisses the sheet, and every disappearance calls the
 * dismiss listener.
 */
#include "categories/CategoriesSelectionController.h"

#include "core/Localization.h"
#include "platform/base/WeakPtr.h"

using namespace platform::kit;

CategoriesSelectionController::CategoriesSelectionController(DataRepository& dataRepository, SettingsDefaults& settings)
    : CategoriesController(dataRepository, settings)
{
    // At construction only the title is set. The Done button does not exist until viewDidLoad adds
    // it.
    updateTexts();
}

std::unique_ptr<CustomNavigationController> CategoriesSelectionController::create(DataRepository& dataRepository, SettingsDefaults& settings,
    std::function<void()> dismissListener)
{
    auto screen = std::make_unique<CategoriesSelectionController>(dataRepository, settings);
    screen->dismissListener = std::move(dismissListener);
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

std::unique_ptr<CategoriesPresenter> CategoriesSelectionController::createPresenter()
{
    return std::make_unique<CategoriesPresenter>(m_dataRepository, m_settings,
        CategoriesPresenter::Options { .allowSelection = true, .allowsAddCategories = false });
}

void CategoriesSelectionController::updateTexts()
{
    navigationItem().setTitle(localized("categories_selection"));
    // Only an existing Done button is replaced, so the call from the constructor sets just the
    // title.
    if (!navigationItem().rightItems().empty())
        navigationItem().setRightItems({ BarButtonItem { .title = localized("common_done"),
            .action = platform::guard(*this, [this] { onDoneClicked(); }),
            .accessibilityIdentifier = "done_button" } });
}

void CategoriesSelectionController::viewDidLoad()
{
    CategoriesController::viewDidLoad();
    navigationItem().setRightItems({ BarButtonItem { .title = localized("common_done"),
        .action = platform::guard(*this, [this] { onDoneClicked(); }),
        .accessibilityIdentifier = "done_button" } });
}

void CategoriesSelectionController::viewWillDisappear(bool animated)
{
    CategoriesController::viewWillDisappear(animated);
    // This runs on each viewWillDisappear, so both Done and a swipe down reach the listener
    // through here.
    if (dismissListener)
        dismissListener();
}

void CategoriesSelectionController::onItemClick(const ListItem& item) { presenter().toggleCategorySelection(item); }

void CategoriesSelectionController::onDoneClicked()
{
    // Dismisses the navigation controller that create wrapped around the sheet, or the sheet
    // itself when there is none.
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
    else
        dismiss(true);
}
