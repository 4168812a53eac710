/*
 * Hosts the browse setup table and passes user choices to its presenter. The presenter answers
 * through the view methods: it refills sections, shows the pickers and sets the start button's
 * state. The mode must be set before viewDidLoad; without it nothing loads, and item, switch,
 * status and card-mode callbacks are ignored. start copies the presenter's final choices into a
 * new browse screen and pushes it.
 */
#include "study/BrowseFlashcardsSetupController.h"

#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/NavigationController.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/BrowseFlashcardsController.h"
#include "study/WordStatusSelectionController.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/TextRows.h"

using namespace platform::kit;

// Without an injected presenter, one is built from the shared data repository and the native
// language setting.
BrowseFlashcardsSetupController::BrowseFlashcardsSetupController(std::unique_ptr<BrowseFlashcardsSetupPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter)
                            : std::make_unique<BrowseFlashcardsSetupPresenter>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults().nativeLanguage()))
{
}

BrowseFlashcardsSetupController::~BrowseFlashcardsSetupController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> BrowseFlashcardsSetupController::delegates()
{
    return { std::make_shared<SelectAdapterDelegate>(false), std::make_shared<SwitchAdapterDelegate>(false, this),
        std::make_shared<CategoryAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(), std::make_shared<SliderAdapterDelegate>(this) };
}

void BrowseFlashcardsSetupController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    // Any mode other than Manual, including none, takes the hands-free title.
    setTitle(localized(mode == BrowseFlashcardsMode::Manual ? "btn_browse_flashcards" : "btn_hands_free_mode"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    tableView().setAccessibilityIdentifier("browse_setup_table");
    auto insets = tableView().contentInset();
    insets.bottom = 100;
    tableView().setContentInset(insets);

    auto fab = std::make_unique<ActionFab>();
    fab->setAccessibilityIdentifier("btnStart");
    // The raw pointer stays usable while the view owns the button.
    m_btnStart = fab.get();
    view().addSubview(std::move(fab));
    m_btnStart->attach(view(), ActionFab::Layout::Centered);
    m_btnStart->setTitle(localized("btn_start"));
    m_btnStart->listener = platform::guard(m_weakFactory.weakPtr(), [this] { start(); });
    // Nothing can start before the first delivery has filled the choices.
    m_btnStart->setHidden(true);

    // Attached only after the button exists, because the presenter reaches it through
    // setStartState.
    attachPresenter(*m_presenter);
    if (mode)
        m_presenter->load(*mode);
}

void BrowseFlashcardsSetupController::onItemClick(const ListItem& item)
{
    if (mode)
        m_presenter->onItemClick(item, *mode);
}

void BrowseFlashcardsSetupController::onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool)
{
    if (mode)
        m_presenter->onSwitchToggled(item, *mode);
}

void BrowseFlashcardsSetupController::onSliderValueChanged(const SliderAdapterDelegate::Item& item, const SliderAdapterDelegate::Value& value)
{
    // Sliders pass no mode, so a change reaches the presenter even when none is set.
    m_presenter->onSliderChanged(item, value.value);
}

void BrowseFlashcardsSetupController::updateSections(std::vector<SectionItem> sections)
{
    // The second argument is true only once the table already holds sections, so the first fill is
    // passed differently from later ones.
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), !source->sections().empty());
}

void BrowseFlashcardsSetupController::setStartState(bool hidden, bool enabled)
{
    m_btnStart->setHidden(hidden);
    m_btnStart->setEnabled(enabled);
}

void BrowseFlashcardsSetupController::showWordCardModePicker(const std::vector<std::string>& titles, const std::vector<WordCardMode>& values,
    WordCardMode selected)
{
    auto picker = std::make_unique<PickerDialogController<WordCardMode>>();
    picker->dialogTitle = localized("browse_flashcards_first_word");
    picker->titles = titles;
    picker->values = values;
    picker->selectedValue = selected;
    picker->callback = platform::guard(m_weakFactory.weakPtr(), [this](const WordCardMode& value) { onWordCardModeSelected(value); });
    presentPanModal(*this, std::move(picker));
}

void BrowseFlashcardsSetupController::showWordStatusDialog(const std::set<WordStatus>& selected, bool hasCompletelyLearned)
{
    auto dialog = WordStatusSelectionController::create(selected, hasCompletelyLearned,
        platform::guard(m_weakFactory.weakPtr(), [this](const std::set<WordStatus>& statuses) { onWordStatusesSelected(statuses); }));
    presentPanModal(*this, std::move(dialog));
}

void BrowseFlashcardsSetupController::onWordStatusesSelected(const std::set<WordStatus>& statuses)
{
    if (mode)
        m_presenter->onWordStatusesSelected(statuses, *mode);
}

void BrowseFlashcardsSetupController::onWordCardModeSelected(WordCardMode cardMode)
{
    if (mode)
        m_presenter->onWordCardModeSelected(cardMode, *mode);
}

void BrowseFlashcardsSetupController::start()
{
    auto* navigation = navigationController();
    // Tapping start does nothing without a navigation controller, a mode, a finished load and a
    // nonzero listedSelectedCount.
    if (!navigation || !mode || !m_presenter->loaded || m_presenter->listedSelectedCount() == 0)
        return;
    const auto& p = *m_presenter;
    auto browse = std::make_unique<BrowseFlashcardsController>();
    browse->mode = mode;
    // The status set is copied into the vector the browse screen takes, in the set's order.
    browse->wordStatuses.assign(p.wordStatuses.begin(), p.wordStatuses.end());
    browse->categoriesIds = p.selectedCategoriesIds;
    browse->wordCardMode = p.wordCardMode;
    // Showing the translation at once applies only by hand. Hands-free always gets speech on,
    // whatever the autoTts choice.
    browse->showTranslationAtOnce = *mode == BrowseFlashcardsMode::Manual && p.showTranslationAtOnce;
    browse->autoTtsEnabled = *mode == BrowseFlashcardsMode::HandsFree || p.autoTts;
    // Both delays are passed in either mode.
    browse->handsFreeTranslationDelayMillis = p.translationDelayMillis;
    browse->handsFreeSwipeDelayMillis = p.swipeDelayMillis;
    navigation->pushViewController(std::move(browse), true);
}
