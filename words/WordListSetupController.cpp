/*
 * Runs the word list setup screen. It shows the rows its presenter publishes, forwards row taps,
 * opens the pickers and the status sheet the presenter asks for, and passes each choice back to
 * the presenter. Every showState call overwrites the four public choice fields and fades the start
 * button in or out. The start button pushes a new word list carrying those fields, so the list
 * opens with the state last shown. Callbacks given to the button, the pickers and the sheet go
 * through platform::guard on a weak pointer to this screen.
 */
#include "words/WordListSetupController.h"

#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/DiffDataSource.h"
#include "ui/LayoutRows.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/TextRows.h"
#include "words/WordListController.h"
#include "words/WordListOpeners.h"

using namespace platform::kit;

// A null presenter is replaced by a default one.
WordListSetupController::WordListSetupController(std::unique_ptr<WordListSetupPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<WordListSetupPresenter>())
{
}

WordListSetupController::~WordListSetupController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> WordListSetupController::delegates()
{
    // One delegate each for select rows, category rows, text rows and the loading row.
    return { std::make_shared<SelectAdapterDelegate>(false), std::make_shared<CategoryAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<LoadingAdapterDelegate>() };
}

void WordListSetupController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("Слова в виде списка"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    tableView().setAccessibilityIdentifier("word_list_setup_table");
    // Adds 100 of room below the last row.
    tableView().setContentInset({ 0, 0, 100, 0 });

    auto fab = std::make_unique<ActionFab>();
    fab->setAccessibilityIdentifier("btnStart");
    // The view owns the button; m_btnStart only points to it.
    m_btnStart = view().addSubview(std::move(fab));
    m_btnStart->attach(view(), ActionFab::Layout::FullWidth);
    m_btnStart->setTitle(localized("Открыть список слов"));
    m_btnStart->listener = platform::guard(m_weakFactory.weakPtr(), [this] { openWordList(); });
    // Invisible, and so taking no taps, until the first state arrives.
    m_btnStart->setAlpha(0);

    attachPresenter(*m_presenter);
    // Loads after attaching, so the presenter's first state reaches this view and the button.
    m_presenter->load();
}

// The view has no size yet when it loads, and a full-width button placed then keeps a wrong width:
// it is placed again on the screen it appears on.
void WordListSetupController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // m_btnStart is null only when the view has not loaded.
    if (m_btnStart)
        m_btnStart->attach(view(), ActionFab::Layout::FullWidth);
}

void WordListSetupController::onItemClick(const ListItem& item) { m_presenter->onItemClicked(item); }

void WordListSetupController::showSections(std::vector<SectionItem> sections)
{
    if (DiffDataSource* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void WordListSetupController::showState(const std::vector<WordStatus>& statuses, const std::vector<std::string>& ids,
    WordListTranslationMode mode, WordListOrder listOrder, bool visible, bool enabled)
{
    // The choices are stored before the button check, so openWordList sees them even without a
    // button.
    wordStatuses = statuses;
    selectedCategoriesIds = ids;
    showTranslationMode = mode;
    order = listOrder;
    if (!m_btnStart)
        return;
    ActionFab* button = m_btnStart;
    const double alpha = visible ? 1 : 0;
    // Fades only on a change. A visible state with alpha already 1 starts no animation.
    if (button->alpha() != alpha)
        animate(kButtonFadeDuration, [button, alpha] { button->setAlpha(alpha); });
    // The enabled state is set on every call, whether or not the alpha changed.
    button->setEnabled(enabled, { .animated = true });
}

void WordListSetupController::showTranslationModePicker(const std::vector<std::string>& titles, const std::vector<WordListTranslationMode>& options,
    WordListTranslationMode current)
{
    auto picker = std::make_unique<PickerDialogController<WordListTranslationMode>>();
    picker->dialogTitle = localized("Показ перевода");
    picker->titles = titles;
    picker->values = options;
    picker->selectedValue = current;
    // The picked mode goes back to the presenter.
    picker->callback = platform::guard(m_weakFactory.weakPtr(), [this](const WordListTranslationMode& mode) { onTranslationModeSelected(mode); });
    presentPanModal(*this, std::move(picker));
}

void WordListSetupController::showOrderPicker(const std::vector<std::string>& titles, const std::vector<WordListOrder>& options, WordListOrder current)
{
    auto picker = std::make_unique<PickerDialogController<WordListOrder>>();
    picker->dialogTitle = localized("Порядок слов");
    picker->titles = titles;
    picker->values = options;
    picker->selectedValue = current;
    // The picked order goes back to the presenter.
    picker->callback = platform::guard(m_weakFactory.weakPtr(), [this](const WordListOrder& value) { onOrderSelected(value); });
    presentPanModal(*this, std::move(picker));
}

void WordListSetupController::showWordStatusSelection(const std::set<WordStatus>& selected, bool hasCompletelyLearned)
{
    // Without a registered opener the status row opens nothing.
    if (auto& open = wordListOpeners().wordStatusSelection)
        open(*this, selected, hasCompletelyLearned,
            platform::guard(m_weakFactory.weakPtr(), [this](const std::set<WordStatus>& statuses) { onStatusesSelected(statuses); }));
}

// The presenter stores the new statuses and answers with a new state.
void WordListSetupController::onStatusesSelected(const std::set<WordStatus>& statuses) { m_presenter->onStatusesSelected(statuses); }

void WordListSetupController::onTranslationModeSelected(WordListTranslationMode mode) { m_presenter->onTranslationModeSelected(mode); }

void WordListSetupController::onOrderSelected(WordListOrder value) { m_presenter->onOrderSelected(value); }

void WordListSetupController::openWordList()
{
    auto* navigation = navigationController();
    // Nothing is pushed until a state has arrived and set all four fields, or without a navigation
    // controller.
    if (!navigation || !wordStatuses || !selectedCategoriesIds || !showTranslationMode || !order)
        return;
    // Uses the makeWordList hook when set; otherwise a default list builds its own presenter.
    auto list = makeWordList ? makeWordList() : std::make_unique<WordListController>();
    // Copied before the push, because the list reads these fields when its view loads.
    list->wordStatuses = wordStatuses;
    list->selectedCategoriesIds = selectedCategoriesIds;
    list->showTranslationMode = showTranslationMode;
    list->order = order;
    navigation->pushViewController(std::move(list), true);
}
