/*
 * Runs the in-app import menu: it builds a page-sheet navigation stack, shows the presenter's
 * sections, and opens the document picker for whichever option is tapped. Picked native and CSV
 * files are written into the shared provider before the import category screen is pushed, because
 * that screen reads them from the provider. A picked package goes straight to the package screen
 * with its path. The import delegate and target category id are passed on to whichever screen is
 * pushed.
 */
#include "transfer/ImportMenuViewController.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/services/FilePicker.h"
#include "settings/SettingsDI.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/TransferDI.h"
#include "ui/ButtonRows.h"
#include "ui/DiffAdapter.h"
#include "ui/SelectableButtons.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

namespace {

// An import delegate over a callback, owned by the menu for callers that only want to hear of
// the import.
class CallbackImportDelegate final : public ImportCategoryViewControllerDelegate {
public:
    // An empty callback is kept and simply not called.
    explicit CallbackImportDelegate(std::function<void()> callback) : m_callback(std::move(callback)) { }
    void onCategoryImported() override
    {
        if (m_callback)
            m_callback();
    }

private:
    std::function<void()> m_callback;
};

} // namespace

// m_presenter is declared before presenter, so the reference binds to an already built presenter.
ImportMenuViewController::ImportMenuViewController(CategoryToImportProvider& provider)
    : categoryToImportProvider(provider)
    , m_presenter(std::make_unique<ImportMenuPresenter>())
    , presenter(*m_presenter)
{
}

// Detaches first, so the presenter never calls back into a view that is being torn down.
ImportMenuViewController::~ImportMenuViewController() { detachPresenter(); }

std::unique_ptr<CustomNavigationController> ImportMenuViewController::create(ImportCategoryViewControllerDelegate* delegate,
    std::optional<std::string> categoryId)
{
    auto menu = std::make_unique<ImportMenuViewController>(TransferDI::categoryToImportProvider());
    menu->importControllerDelegate = delegate;
    menu->categoryId = std::move(categoryId);
    auto navigation = std::make_unique<CustomNavigationController>(std::move(menu));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

// The callback delegate is handed to the menu, so the raw pointer given to create stays valid for
// as long as the menu lives.
void ImportMenuViewController::present(ViewController& from, std::optional<std::string> categoryId, std::function<void()> onCategoryImported)
{
    auto owned = std::make_unique<CallbackImportDelegate>(std::move(onCategoryImported));
    auto navigation = create(owned.get(), std::move(categoryId));
    // The menu is the root that create just made, so it is the top controller here.
    if (auto* menu = dynamic_cast<ImportMenuViewController*>(navigation->topViewController()))
        menu->m_ownedDelegate = std::move(owned);
    from.present(std::move(navigation), true);
}

std::vector<DiffAdapterDelegatePtr> ImportMenuViewController::delegates()
{
    return { std::make_shared<BigButtonAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(), std::make_shared<ButtonAdapterDelegate>(false) };
}

void ImportMenuViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    navigationItem().setTitle(localized("import_words_btn"));
    // The cancel action is wrapped by platform::guard tied to this controller instead of capturing
    // this bare.
    auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { onCancelClicked(); }));
    navigationItem().setLeftItems({ cancel.item });
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    // Attaching last means the sections are sent after the table and its adapter exist.
    attachPresenter(presenter);
}

void ImportMenuViewController::onCancelClicked()
{
    // As a sheet root, the whole navigation controller is dismissed; without one, the menu
    // dismisses itself.
    ViewController& sheet = navigationController() ? static_cast<ViewController&>(*navigationController()) : *this;
    sheet.dismiss(true);
}

void ImportMenuViewController::showSections(const std::vector<SectionItem>& sections)
{
    // Sections that arrive before the adapter has a data source are dropped.
    if (auto* source = adapter().dataSource())
        source->update(sections, true);
}

void ImportMenuViewController::openLexafyPicker()
{
    Analytics::logEvent("import_lexafy_clicked");
    platform::filePicker().pickDocument(*this, { .contentTypes = { "lexafy" }, .mode = platform::DocumentPickerMode::Import },
        platform::guard(*this, [this](const platform::DocumentPickResult& result) {
            // Cancelled or failed picks do nothing.
            if (result.outcome == platform::PickOutcome::Picked)
                lexafyFilePicked(result.path);
        }));
}

void ImportMenuViewController::openApkgPicker()
{
    Analytics::logEvent("import_apkg_clicked");
    // Only decks are offered: the reader takes nothing else.
    platform::filePicker().pickDocument(*this, { .contentTypes = { "apkg" }, .mode = platform::DocumentPickerMode::Import },
        platform::guard(*this, [this](const platform::DocumentPickResult& result) {
            if (result.outcome == platform::PickOutcome::Picked)
                apkgFilePicked(result.path);
        }));
}

void ImportMenuViewController::openCsvPicker()
{
    Analytics::logEvent("import_csv_clicked");
    // Unlike the other two options, CSV accepts any text type and uses Open mode rather than
    // Import.
    platform::filePicker().pickDocument(*this, { .contentTypes = { "public.text" }, .mode = platform::DocumentPickerMode::Open },
        platform::guard(*this, [this](const platform::DocumentPickResult& result) {
            if (result.outcome == platform::PickOutcome::Picked)
                csvFilePicked(result.path);
        }));
}

void ImportMenuViewController::pushImportCategory()
{
    auto* navigation = navigationController();
    // Callers set the provider fields before this point, so with no navigation controller they
    // stay set but no screen is shown.
    if (!navigation)
        return;
    // The screen reads the file this menu handed to its provider.
    auto screen = std::make_unique<ImportCategoryViewController>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(),
        categoryToImportProvider);
    screen->delegate = importControllerDelegate;
    screen->targetCategoryId = categoryId;
    navigation->pushViewController(std::move(screen), true);
}

void ImportMenuViewController::lexafyFilePicked(const std::string& path)
{
    Analytics::logEvent("import_lexafy_file_picked");
    // The path and type must both be set before the push, since the new screen reads them from the
    // provider.
    categoryToImportProvider.fileUrl = path;
    categoryToImportProvider.type = CategoryToImportProvider::ImportType::Lexafy;
    pushImportCategory();
}

void ImportMenuViewController::apkgFilePicked(const std::string& path)
{
    Analytics::logEvent("import_apkg_file_picked");
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // The package screen gets the path itself, not through the provider. The provider is passed on
    // so the import category screen can be fed later.
    auto screen = std::make_unique<ApkgImportViewController>(TransferDI::apkgReader(), categoryToImportProvider);
    screen->fileUrl = path;
    screen->categoryId = categoryId;
    screen->delegate = importControllerDelegate;
    navigation->pushViewController(std::move(screen), true);
}

void ImportMenuViewController::csvFilePicked(const std::string& path)
{
    Analytics::logEvent("import_csv_file_picked");
    categoryToImportProvider.fileUrl = path;
    categoryToImportProvider.type = CategoryToImportProvider::ImportType::Csv;
    pushImportCategory();
}
