/*
 * Implements the import screen the presenter drives: viewDidLoad builds the table's row adapters,
 * a hidden floating import button and a spinning loading indicator, then attaches the presenter
 * and starts its load with the target it was created for. Taps, segment choices, text edits and a
 * chosen category go to the presenter's methods and subjects, and the presenter answers through
 * the ImportCategoryView calls below (sections, errors, focus, progress, finish). While the screen
 * is visible a keyboard observer slides the import button above the keyboard and back. The owning
 * navigation controller, or the screen itself, is what a finished or failed read dismisses.
 */
#include "transfer/ImportCategoryViewController.h"

#include "categories/ChooseCategoryViewController.h"
#include "core/AnimationUtils.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "settings/ui/TextFormat.h"
#include "transfer/LexafyError.h"
#include "transfer/TransferDI.h"
#include "ui/AlertFactory.h"
#include "ui/ButtonRows.h"
#include "ui/DiffAdapter.h"
#include "ui/LayoutRows.h"
#include "ui/ProgressViews.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"
#include "words/WordAdapterDelegate.h"

using namespace platform::kit;

namespace {
// Extra bottom inset of the table, so its last rows can scroll up past the area of the floating
// import button.
constexpr double kTableBottomInset = 100;
// Gap kept under the import button once the keyboard hides; placeImportButton applies it negated
// to the bottom constraint.
constexpr double kButtonMargin = 16;
} // namespace

// presenter is a reference into m_presenter, so it needs m_presenter initialised first, which
// follows the members' declaration order rather than this list.
ImportCategoryViewController::ImportCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings,
    CategoryToImportProvider& provider)
    : m_presenter(std::make_unique<ImportCategoryPresenter>(dataRepository, settings, provider))
    , presenter(*m_presenter)
{
}

// Keyboard callbacks stop before the presenter is detached, so none reaches a screen that is being
// torn down.
ImportCategoryViewController::~ImportCategoryViewController()
{
    m_keyboard.stop();
    detachPresenter();
}

// delegate and targetCategoryId must be set before the view loads, since viewDidLoad hands the id
// to load and a given id also fixes the target.
std::unique_ptr<ImportCategoryViewController> ImportCategoryViewController::create(ImportCategoryViewControllerDelegate* delegate,
    std::optional<std::string> targetCategoryId)
{
    auto screen = std::make_unique<ImportCategoryViewController>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(),
        TransferDI::categoryToImportProvider());
    screen->delegate = delegate;
    screen->targetCategoryId = std::move(targetCategoryId);
    return screen;
}

std::vector<DiffAdapterDelegatePtr> ImportCategoryViewController::delegates()
{
    m_textEditAdapter = std::make_shared<TextViewEditableAdapterDelegate>(this);
    return { std::make_shared<WordAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(), std::make_shared<ButtonAdapterDelegate>(false),
        std::make_shared<LargeSegmentedControlAdapterDelegate>(this), m_textEditAdapter, std::make_shared<SpaceAdapterDelegate>(false) };
}

void ImportCategoryViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    navigationItem().setTitle(localized("import_words_btn"));

    // Stays invisible until the first showSections fades it in.
    importButton = view().addSubview(std::make_unique<ActionFab>());
    importButton->setAlpha(0);
    importButton->setTitle(localized("add_word_import_import_btn"));
    // The button only forwards the tap to the presenter, which decides whether an import can
    // start.
    importButton->listener = platform::guard(*this, [this] { presenter.importCategory(); });
    m_importBottom = importButton->attach(view(), ActionFab::Layout::Centered);
    placeImportButton();

    const Rect bounds = view().bounds();
    // A 120 by 120 square centred in the view; the flexible margins keep it centred when the view
    // resizes.
    m_loadingIndicator = view().addSubview(std::make_unique<CircularProgressView>(Rect { bounds.midX() - 60, bounds.midY() - 60, 120, 120 }));
    m_loadingIndicator->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    m_loadingIndicator->updateColors();
    m_loadingIndicator->startIndeterminateAnimation();

    tableView().setContentInset({ 0, 0, kTableBottomInset, 0 });
    // Only when rootViewController is set does the screen get its own cancel button.
    if (rootViewController) {
        auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { onCancelClicked(); }));
        navigationItem().setLeftItems({ cancel.item });
    }
    // Attached before load, so anything load reports already finds the view.
    attachPresenter(presenter);
    presenter.load(targetCategoryId, targetCategoryId.has_value());
}

void ImportCategoryViewController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // Removed when the screen disappears or goes.
    m_keyboard.observe(view().window(), keyboardHandler(
        [this](Rect endFrame) { keyboardWillShow(endFrame.height() <= 0 ? std::nullopt : std::optional<Rect>(endFrame)); },
        [this] { keyboardWillHide(); }));
}

void ImportCategoryViewController::viewDidDisappear(bool animated)
{
    m_keyboard.stop();
    MvpTableController::viewDidDisappear(animated);
}

// Nothing happens before viewDidLoad has created the bottom constraint.
void ImportCategoryViewController::placeImportButton()
{
    if (m_importBottom)
        m_importBottom->setConstant(-importButtonBottomMargin);
}

void ImportCategoryViewController::keyboardWillShow(std::optional<Rect> endFrame)
{
    if (!endFrame)
        return;
    // For example a keyboard 336 high gives a margin of 336, so the constraint's constant becomes
    // -336 and the button sits just above the keyboard.
    importButtonBottomMargin = endFrame->height();
    animate(0.5, [this] {
        placeImportButton();
        view().layoutIfNeeded();
    });
}

void ImportCategoryViewController::keyboardWillHide()
{
    importButtonBottomMargin = kButtonMargin;
    animate(0.5, [this] {
        placeImportButton();
        view().layoutIfNeeded();
    });
}

void ImportCategoryViewController::onItemClick(const ListItem& item) { presenter.onItemClick(item); }

void ImportCategoryViewController::onCancelClicked() { dismiss(true); }

void ImportCategoryViewController::closeSheet()
{
    // With a navigation controller the whole stack is dismissed; otherwise only this screen.
    ViewController& sheet = navigationController() ? static_cast<ViewController&>(*navigationController()) : *this;
    sheet.dismiss(true);
}

void ImportCategoryViewController::leaveAfterReadingError()
{
    // Pushed over the menu (or the package screen), the screen goes back there, where another file
    // can be picked, as a refused package does; the sheet of an opened file has nothing to go back to.
    auto* navigation = navigationController();
    // A sheet root, or a screen with nothing under it in the stack, closes the sheet instead of
    // popping.
    if (!rootViewController && navigation && navigation->viewControllers().size() > 1)
        navigation->popViewController(true);
    else
        closeSheet();
}

void ImportCategoryViewController::showSections(const std::vector<SectionItem>& sections)
{
    // The data source updates the rows with animation; the spinner is then hidden and the import
    // button faded in on the first call only, once its alpha has reached 1.
    if (auto* source = adapter().dataSource())
        source->update(sections, true);
    if (m_loadingIndicator)
        m_loadingIndicator->setAlpha(0);
    if (importButton && importButton->alpha() < 1)
        animate(0.3, [this] { importButton->setAlpha(1); });
}

void ImportCategoryViewController::setReading(bool reading)
{
    // The window's touches are held off as an import's progress holds them; the keys follow them.
    // A screen that goes mid-read gives them back with its status controller.
    statusDialogController().setWaiting({ .waiting = false, .touchesEnabled = !reading });
}

void ImportCategoryViewController::setImportEnabled(bool enabled)
{
    if (importButton && importButton->enabled() != enabled)
        importButton->setEnabled(enabled, Transition { .animated = true });
}

void ImportCategoryViewController::showError(const rx::Error& error)
{
    // A wrong-flavor error gets its own message naming the language; any other error shows its own
    // text.
    if (auto flavor = LexafyError::wrongFlavorOf(error)) {
        showWrongFlavorError(*flavor);
        return;
    }
    present(AlertFactory::errorAlert(*this, view(), error.message(), platform::guard(*this, [this] { leaveAfterReadingError(); })), true);
}

void ImportCategoryViewController::showWrongFlavorError(const std::string& flavor)
{
    const auto codes = settings_ui::localizedArrayOrEmpty("other_langs_codes");
    const auto names = settings_ui::localizedArrayOrEmpty("other_langs_names");
    // The code itself is the fallback: a flavor found at index 2 of codes shows names[2], while
    // one not found, or beyond the end of names, is shown as the raw code.
    std::string name = flavor;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == flavor) {
            if (i < names.size())
                name = names[i];
            break;
        }
    const std::string message = settings_ui::formatWithTexts(localized("import_words_error_message_bad_flavor"), { name });
    present(AlertFactory::errorAlert(*this, view(), message, platform::guard(*this, [this] { leaveAfterReadingError(); })), true);
}

void ImportCategoryViewController::showImportError(const std::string& message)
{
    // The alert's action does nothing, so the screen stays open after an import error.
    present(AlertFactory::errorAlert(*this, view(), message, [] { }), true);
}

void ImportCategoryViewController::focusItem(const std::string& itemId)
{
    // The cell is looked up when the delay ends, so a row that is off screen by then, or not a
    // text edit row, is simply skipped.
    platform::RunLoop::main().postAfter(platform::seconds(0.5), platform::guard(*this, [this, itemId] {
        if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(adapter().cellForItem(itemId)))
            cell->textView->becomeFirstResponder();
    }));
}

void ImportCategoryViewController::shakeItem(const std::string& itemId)
{
    if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(adapter().cellForItem(itemId)))
        AnimationUtils::shake(*cell->textView);
}

void ImportCategoryViewController::onImportFinished()
{
    // Read before closeSheet so telling the delegate afterwards needs no member of the screen
    // being dismissed.
    auto* told = delegate;
    closeSheet();
    if (told)
        told->onCategoryImported();
}

void ImportCategoryViewController::openCategoryChooser(const std::string& currentCategoryId)
{
    // Without a navigation controller the chooser does not open.
    if (auto* navigation = navigationController())
        ChooseCategoryViewController::push(*navigation, RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), currentCategoryId, this);
}

void ImportCategoryViewController::showImportProgress()
{
    // Kept so progressDialogIndicator can hand the dialog's progress view to the presenter while
    // the import runs.
    m_progressDialogIndicator = &statusDialogController().showProgress();
}

void ImportCategoryViewController::hideImportProgress(bool success, std::function<void()> completion)
{
    // Cleared before the dialog ends, so no progress report reaches a view that is going away.
    m_progressDialogIndicator = nullptr;
    if (success)
        statusDialogController().endProgressWithResult(true, 0.3, std::move(completion));
    else
        statusDialogController().endProgress(std::move(completion));
}

void ImportCategoryViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    // Only the category name row feeds the presenter; other text rows are ignored.
    if (itemId == ImportCategoryPresenter::kNameItemId)
        presenter.newCategoryNameSubject.onNext(text);
}

void ImportCategoryViewController::onSegmentSelected(const std::string& optionId) { presenter.onTargetSelected(optionId); }

void ImportCategoryViewController::onCategoryChosen(const std::string& categoryId)
{
    // The chosen id goes through the subject that the presenter reads for the current choice of
    // target.
    presenter.selectedTargetCategoryIdSubject.onNext(categoryId);
}
