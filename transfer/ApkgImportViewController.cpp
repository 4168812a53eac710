/*
 * The package screen's view controller. It builds a table of text, field-picker, picture and
 * switch rows; shows a ring while the package is read; and shows an action button that asks the
 * presenter to import. View lifecycle events, row clicks, switch toggles and picker choices go to
 * the presenter. The presenter calls back through the ApkgImportView methods here: sections, word
 * counts, progress, errors, the field picker and the push of the import category screen. The
 * presenter is attached in viewDidLoad and detached in the destructor. Callbacks handed to
 * buttons, alerts and the picker are wrapped with platform::guard on this controller.
 */
#include "transfer/ApkgImportViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "transfer/ApkgFieldPickerAdapterDelegate.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/TransferDI.h"
#include "ui/ActionFab.h"
#include "ui/AlertFactory.h"
#include "ui/DiffAdapter.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/ProgressViews.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"
#include "words/ChosenPictureAdapterDelegate.h"

using namespace platform::kit;

// Members are set up in declaration order, and m_presenter is declared before `presenter`, so the
// reference is bound to an object that already exists.
ApkgImportViewController::ApkgImportViewController(ApkgReader& reader, CategoryToImportProvider& provider)
    : m_presenter(std::make_unique<ApkgImportPresenter>(reader, provider))
    , presenter(*m_presenter)
    , m_provider(provider)
{
}

// The presenter is detached while this controller is still whole, before m_presenter and the other
// members are destroyed.
ApkgImportViewController::~ApkgImportViewController() { detachPresenter(); }

std::unique_ptr<ApkgImportViewController> ApkgImportViewController::create(const std::string& fileUrl, std::optional<std::string> categoryId,
    ImportCategoryViewControllerDelegate* delegate)
{
    // Both the reader and the provider are the shared ones from TransferDI, so the import category
    // screen later reads the words this screen's presenter handed to that same provider.
    auto screen = std::make_unique<ApkgImportViewController>(TransferDI::apkgReader(), TransferDI::categoryToImportProvider());
    // fileUrl must be set before the view loads, because viewDidLoad starts the read with it;
    // rootViewController stays false here and is up to the caller.
    screen->fileUrl = fileUrl;
    screen->categoryId = std::move(categoryId);
    screen->delegate = delegate;
    return screen;
}

std::vector<DiffAdapterDelegatePtr> ApkgImportViewController::delegates()
{
    // This controller is the switch rows' listener, so each toggle arrives in onSwitchToggled and
    // goes on to the presenter.
    auto toggles = std::make_shared<SwitchAdapterDelegate>(false, this);
    return { std::make_shared<TextAdapterDelegate>(), std::make_shared<ApkgFieldPickerAdapterDelegate>(),
        std::make_shared<ChosenPictureAdapterDelegate>(nullptr), toggles };
}

void ApkgImportViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    // The presenter is attached before loadPackage at the end of this method, so every view call
    // the read makes finds a view.
    attachPresenter(presenter);
    tableView().setContentInset({ 0, 0, 100, 0 });
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    navigationItem().setTitle(localized("import_words_btn"));

    importButton = view().addSubview(std::make_unique<ActionFab>());
    // The button stays invisible until showSections fades it in, so nothing can be imported before
    // the list exists.
    importButton->setAlpha(0);
    importButton->listener = platform::guard(*this, [this] { presenter.importWords(); });
    importButton->attach(view(), ActionFab::Layout::Centered)->setConstant(-16);
    // Only the root of its own page sheet gets a cancel button; a pushed screen goes back through
    // the navigation bar.
    if (rootViewController) {
        auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { onCancelClicked(); }));
        navigationItem().setLeftItems({ cancel.item });
    }
    const Rect bounds = view().bounds();
    // The ring is 120 points square and centred on the bounds: in a 390 by 844 view its origin is
    // 135, 362. The flexible margins keep it centred when the bounds change.
    loadingIndicator = view().addSubview(std::make_unique<CircularProgressView>(Rect { bounds.midX() - 60, bounds.midY() - 60, 120, 120 }));
    loadingIndicator->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    loadingIndicator->updateColors();
    loadingIndicator->startIndeterminateAnimation();
    // This is the one read started from here; later reads come from the presenter itself, through
    // onAppear.
    presenter.loadPackage(fileUrl);
}

void ApkgImportViewController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // This runs on every appearance, the first one included, so the presenter can read the package
    // again if the shared reader was cleaned up while the screen was covered.
    presenter.onAppear();
}

void ApkgImportViewController::onItemClick(const ListItem& item)
{
    auto* source = adapter().dataSource();
    if (!source)
        return;
    // The section is found by the item's id in the data source's current sections; a click on an
    // item that is no longer listed is dropped.
    if (auto path = DiffDataSource::indexPath(item.id, source->sections()))
        presenter.onListItemClick(item, source->sections().at(size_t(path->section)).id);
}

void ApkgImportViewController::onCancelClicked()
{
    // Inside a navigation controller (the page sheet) the whole sheet is dismissed, otherwise only
    // this controller.
    ViewController& sheet = navigationController() ? static_cast<ViewController&>(*navigationController()) : *this;
    sheet.dismiss(true);
}

void ApkgImportViewController::showSections(const std::vector<SectionItem>& sections)
{
    // The sections are updated with the adapter's diff when a data source is present; without one,
    // only the ring and the button change.
    if (auto* source = adapter().dataSource())
        source->update(sections, true);
    if (loadingIndicator)
        loadingIndicator->setAlpha(0);
    // The fade runs only while the button is not fully shown, so repeated lists do not restart it.
    if (importButton && importButton->alpha() < 1)
        animate(0.3, [this] { importButton->setAlpha(1); });
}

void ApkgImportViewController::showLoading()
{
    if (loadingIndicator) {
        // This reverses showSections: the ring comes back spinning and the button vanishes at
        // once, without animation, until the next list.
        loadingIndicator->setAlpha(1);
        loadingIndicator->startIndeterminateAnimation();
    }
    if (importButton)
        importButton->setAlpha(0);
}

void ApkgImportViewController::setReading(bool reading)
{
    // The window's touches are held off as an import's progress holds them; the keys follow them.
    // A screen that goes mid-read gives them back with its status controller.
    statusDialogController().setWaiting({ .waiting = false, .touchesEnabled = !reading });
}

void ApkgImportViewController::setLoadingProgress(double fraction)
{
    if (!loadingIndicator)
        return;
    // The figure is applied first; only the span between the unpacking share and completion
    // switches back to indeterminate turning.
    loadingIndicator->applyProgress(fraction);
    // The notes are gone through after the unpacking without figures of their own: the ring turns
    // meanwhile, so that a long last step does not look frozen.
    if (fraction >= ApkgReader::kUnpackingShare && fraction < 1)
        loadingIndicator->startIndeterminateAnimation();
}

void ApkgImportViewController::setImportWordsCount(int64_t count)
{
    if (!importButton)
        return;
    // The title always shows the current count; the enabled state animates only when it changes,
    // that is, between zero and a positive count.
    importButton->setTitle(localizedFormat("btn_import_n_words", count));
    if (importButton->enabled() != (count > 0))
        importButton->setEnabled(count > 0, Transition { .animated = true });
}

void ApkgImportViewController::showError(const rx::Error& error, bool close)
{
    present(AlertFactory::errorAlert(*this, view(), error.message(), platform::guard(*this, [this, close] {
        // A root screen stays; its cancel button closes it.
        if (close && !rootViewController)
            if (auto* navigation = navigationController())
                navigation->popViewController(true);
    })),
        true);
}

void ApkgImportViewController::showWordsPreparingProgress()
{
    // The pointer refers to a view owned by the status dialog controller, and it is valid only
    // until hideWordsPreparingProgress.
    wordsPreparingProgressView = &statusDialogController().showProgress();
}

void ApkgImportViewController::setWordsPreparingProgress(double fraction)
{
    if (wordsPreparingProgressView)
        wordsPreparingProgressView->applyProgress(fraction);
}

void ApkgImportViewController::hideWordsPreparingProgress()
{
    // The pointer is cleared before the progress ends, so late setWordsPreparingProgress calls do
    // nothing instead of reaching a view that is gone.
    wordsPreparingProgressView = nullptr;
    statusDialogController().endProgress();
}

void ApkgImportViewController::openImportCategory()
{
    auto* navigation = navigationController();
    // Without a navigation controller nothing is pushed and the prepared words stay with the
    // provider.
    if (!navigation)
        return;
    // The import category screen reads the words this screen handed to the provider.
    auto screen = std::make_unique<ImportCategoryViewController>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), m_provider);
    // The delegate and the target category set in create are passed on unchanged.
    screen->delegate = delegate;
    screen->targetCategoryId = categoryId;
    navigation->pushViewController(std::move(screen), true);
}

void ApkgImportViewController::showFieldPicker(const std::string& title, const std::vector<std::string>& titles,
    const std::vector<std::string>& subtitles, const std::vector<std::string>& values, const std::string& selected)
{
    auto picker = std::make_unique<PickerDialogController<std::string>>();
    picker->dialogTitle = title;
    picker->titles = titles;
    picker->subtitles = subtitles;
    picker->values = values;
    picker->selectedValue = selected;
    // The picker's choice goes to the presenter, which applies it to the field it last offered the
    // picker for.
    picker->callback = platform::guard(*this, [this](const std::string& value) { presenter.onFieldChosen(value); });
    presentPanModal(*this, std::move(picker));
}
