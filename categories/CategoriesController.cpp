/*
 * Forms the shared base of the category list screens. A subclass supplies the presenter and the
 * add-word button. The load step styles the views, sets up the button and attaches the presenter.
 * Each appearance asks the presenter to refresh, and the sections it sends back go into the
 * adapter's diff data source.
 */
#include "categories/CategoriesController.h"

#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "ui/ButtonRows.h"
#include "ui/DiffAdapter.h"

CategoriesController::CategoriesController(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

// The presenter is detached in the body, before m_presenter is destroyed with the members, so it
// never outlives its link to this view.
CategoriesController::~CategoriesController() { detachPresenter(); }

// The presenter is made lazily on first use, because createPresenter is pure virtual and cannot be
// called from the base constructor.
CategoriesPresenter& CategoriesController::presenter()
{
    if (!m_presenter)
        m_presenter = createPresenter();
    return *m_presenter;
}

std::vector<DiffAdapterDelegatePtr> CategoriesController::delegates()
{
    return { std::make_shared<CategoryAdapterDelegate>(), std::make_shared<ButtonAdapterDelegate>(false) };
}

void CategoriesController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    setupAddWordButton();
    // The presenter is attached last, once the styling and the subclass's add-word button are in
    // place.
    attachPresenter(presenter());
}

void CategoriesController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // Every appearance pushes a refresh, including the first and any return from another screen.
    presenter().refreshSubject.onNext(true);
}

void CategoriesController::showSections(std::vector<SectionItem> sections, bool replaceWithoutAnimation)
{
    // A change animates only when the list already had sections and the caller did not ask for a
    // plain replace, so the first fill is never animated. Without a data source the sections are
    // dropped.
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), !replaceWithoutAnimation && !source->sections().empty());
}
