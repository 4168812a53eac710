/*
 * Drives the edit-category sheet. create wraps the screen in its own page-sheet navigation
 * controller; viewDidLoad sets up the table and bar buttons and hands the category to the
 * presenter. The row listeners feed each typed name and tapped icon into the presenter's subjects.
 * The presenter answers through focusItem, categorySaved and showError, and a save or a cancel
 * tells the delegate and dismisses the whole sheet.
 */
#include "categories/EditCategoryViewController.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "ui/AlertFactory.h"
#include "ui/DiffAdapter.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

EditCategoryViewController::EditCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_presenter(std::make_unique<EditCategoryPresenter>(dataRepository, settings))
    , presenter(*m_presenter)
{
}

EditCategoryViewController::~EditCategoryViewController() { detachPresenter(); }

std::unique_ptr<CustomNavigationController> EditCategoryViewController::create(DataRepository& dataRepository, SettingsDefaults& settings,
    std::optional<Category> category, EditCategoryViewControllerDelegate* delegate)
{
    auto screen = std::make_unique<EditCategoryViewController>(dataRepository, settings);
    screen->delegate = delegate;
    screen->category = std::move(category);
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

// The delegates are kept as members as well as returned; this controller listens both for the name
// row's text and for the icon grid's taps.
std::vector<DiffAdapterDelegatePtr> EditCategoryViewController::delegates()
{
    m_textViewEditableDelegate = std::make_shared<TextViewEditableAdapterDelegate>(this);
    m_iconSelectionDelegate = std::make_shared<IconSelectionAdapterDelegate>();
    m_iconSelectionDelegate->listener = this;
    return { m_textViewEditableDelegate, m_iconSelectionDelegate };
}

void EditCategoryViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    adapter().attach(tableView(), nullptr);
    auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { onCancelClicked(); }));
    auto save = UiUtils::makeCancelBarButton(localized("common_save"), platform::guard(*this, [this] { onSaveClicked(); }));
    navigationItem().setLeftItems({ cancel.item });
    navigationItem().setRightItems({ save.item });
    navigationItem().setTitle(localized(category ? "edit_category_activity_title" : "add_category_activity_title"));
    // The presenter is attached before setCategory because setCategory asks the view to focus the
    // name row, and it pushes the stored name and icon into subjects whose rows reach the adapter
    // only once attach has subscribed.
    attachPresenter(presenter);
    presenter.setCategory(category);
    if (!category)
        Analytics::logEvent("category_add_open");
}

void EditCategoryViewController::onCancelClicked() { close(); }

void EditCategoryViewController::onSaveClicked() { presenter.save(); }

void EditCategoryViewController::focusItem(const std::string& itemId)
{
    // This runs half a second later; if by then the name cell is not on screen or is not a text
    // row, the cast gives null and the keyboard stays down.
    platform::RunLoop::main().postAfter(platform::seconds(0.5), platform::guard(*this, [this, itemId] {
        if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(adapter().cellForItem(itemId)))
            cell->textView->becomeFirstResponder();
    }));
}

void EditCategoryViewController::categorySaved(const Category& saved)
{
    // The delegate hears of the saved category before the sheet goes, and a short success mark
    // flashes over the window if the view is still in one.
    if (delegate)
        delegate->onCategorySaved(saved);
    statusDialogController().hideProgress();
    if (Window* window = view().window())
        ProgressOverlay::show(*window, 0).flash(ProgressOverlay::Mode::Success, 0.3);
    // The sheet is the navigation controller built by create; without one, the screen dismisses
    // itself.
    ViewController& sheet = navigationController() ? static_cast<ViewController&>(*navigationController()) : *this;
    sheet.dismiss(true);
}

void EditCategoryViewController::showError(const std::string& message)
{
    // The alert leaves the sheet open, so the typed name and the chosen icon stay for another try.
    present(AlertFactory::errorAlert(*this, view(), message, [] { }), true);
}

void EditCategoryViewController::close()
{
    if (delegate)
        delegate->onEditCategoryClosed();
    ViewController& sheet = navigationController() ? static_cast<ViewController&>(*navigationController()) : *this;
    sheet.dismiss(true);
}

// The item id is not checked, because the name row is the only text row the form builds.
void EditCategoryViewController::onTextChanged(const std::string&, const std::string& text) { presenter.nameSubject.onNext(text); }

void EditCategoryViewController::onIconSelected(const std::string& iconName) { presenter.selectedIconSubject.onNext(iconName); }
