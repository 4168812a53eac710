/*
 * Shows the print options as a table of switch and select rows with a floating print button, and
 * forwards taps, switch changes and dialog choices to the presenter. It carries out the
 * presenter's view calls: section updates, the examples-count and text-size dialogs, the progress
 * dialog and the share sheet. The presenter is attached in viewDidLoad and detached in the
 * destructor.
 */
#include "transfer/PrintWordsController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/services/ShareSheet.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "transfer/TransferDI.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/ProgressViews.h"

using namespace platform::kit;

namespace {

constexpr double kErrorFlashDuration = 0.3;
constexpr double kListBottomInset = 100;

} // namespace

// Builds its presenter over the shared PDF maker from TransferDI and the shared stored print
// options.
PrintWordsController::PrintWordsController()
    : PrintWordsController(std::make_unique<PrintWordsPresenter>(TransferDI::pdfCreator(), PrintWordsSetupDefaults::shared()))
{
}

PrintWordsController::PrintWordsController(std::unique_ptr<PrintWordsPresenter> presenter)
    : m_presenter(std::move(presenter))
{
}

// The presenter is detached before this controller's members, its presenter among them, are
// destroyed.
PrintWordsController::~PrintWordsController() { detachPresenter(); }

std::unique_ptr<PrintWordsController> PrintWordsController::create(std::vector<Word> words)
{
    auto screen = std::make_unique<PrintWordsController>();
    screen->words = std::move(words);
    return screen;
}

std::vector<DiffAdapterDelegatePtr> PrintWordsController::delegates()
{
    return { std::make_shared<SelectAdapterDelegate>(false), std::make_shared<SwitchAdapterDelegate>(false, this) };
}

void PrintWordsController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    // A fixed text with one word form for every number.
    navigationItem().setTitle(localizedFormat("print_words_title", int64_t(words ? words->size() : 0)));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    // The 100-point bottom inset lets the last rows scroll clear of the floating print button.
    auto insets = tableView().contentInset();
    insets.bottom = kListBottomInset;
    tableView().setContentInset(insets);

    btnStart = view().addSubview(std::make_unique<ActionFab>());
    btnStart->setAccessibilityIdentifier("btnPrint");
    btnStart->attach(view(), ActionFab::Layout::Centered);
    btnStart->setTitle(localized("Печать"));
    // A tap prints the set words, or an empty list when none were set.
    btnStart->listener = platform::guard(*this, [this] { m_presenter->printWords(words.value_or(std::vector<Word> {})); });

    // Attached before load, because load builds the section stream only while a view is attached;
    // otherwise it only seeds the option values.
    attachPresenter(*m_presenter);
    m_presenter->load();
}

void PrintWordsController::onItemClick(const ListItem& item) { m_presenter->onItemClick(item); }

void PrintWordsController::onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) { m_presenter->onSwitchChanged(item, isOn); }

void PrintWordsController::showSections(std::vector<SectionItem> sections)
{
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), !source->sections().empty());
}

void PrintWordsController::showExamplesCountDialog(int64_t currentCount)
{
    auto dialog = std::make_unique<NumberInputDialogController>();
    dialog->dialogTitle = localized("Максимальное количество примеров для каждого слова");
    dialog->initialValue = currentCount;
    dialog->currentValue = currentCount;
    dialog->placeholder = "";
    // The dialog is bounded by the option limits of 1 and 999; the presenter clamps the chosen
    // value again.
    dialog->minValue = PrintWordsOptions::kMinExamplesCount;
    dialog->maxValue = PrintWordsOptions::kMaxExamplesCount;
    dialog->onNumberSelectedListener = platform::guard(*this, [this](int64_t count) { m_presenter->onExamplesCountSelected(count); });
    presentPanModal(*this, std::move(dialog));
}

void PrintWordsController::showTextSizePicker(const std::vector<std::string>& titles, const std::vector<PrintWordsTextSize>& values,
    PrintWordsTextSize currentSize)
{
    auto picker = std::make_unique<PickerDialogController<PrintWordsTextSize>>();
    picker->dialogTitle = localized("Размер шрифта");
    picker->titles = titles;
    picker->values = values;
    picker->selectedValue = currentSize;
    picker->callback = platform::guard(*this, [this](const PrintWordsTextSize& size) { m_presenter->onTextSizeSelected(size); });
    presentPanModal(*this, std::move(picker));
}

void PrintWordsController::showPrintProgress()
{
    // Keeps the shown progress view so setPrintProgress can update it; hidePrintProgress clears
    // the pointer.
    progressView = &statusDialogController().showProgress();
}

void PrintWordsController::setPrintProgress(double fraction)
{
    // Progress that arrives while no progress view is held is dropped.
    if (progressView)
        progressView->applyProgress(fraction);
}

void PrintWordsController::hidePrintProgress(bool success)
{
    // Cleared before the dialog ends, so no later progress update reaches the closed view.
    progressView = nullptr;
    if (success)
        statusDialogController().endProgress();
    else
        statusDialogController().endProgressWithResult(false, kErrorFlashDuration);
}

void PrintWordsController::shareFile(const std::string& path)
{
    // The share sheet's completion result is ignored.
    platform::shareSheet().present(path, *this, [](bool) { });
}
