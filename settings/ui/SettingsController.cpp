/*
 * Shows the settings list and the editor sheets it opens, passing user input to the owned
 * SettingsPresenter. The presenter calls back through the show methods. Each builds a pan-modal
 * sheet from the presenter's options and wires the answer to a presenter handler through
 * platform::guard, so answers reach only a live screen. Pickers and the sleep-mode sheet reload
 * the presenter after answering, and viewWillAppear reloads it on every appearance.
 */
#include "settings/ui/SettingsController.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "settings/ui/NotificationsSleepModePicker.h"
#include "ui/AlertFactory.h"
#include "ui/ButtonRows.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/ProgressHud.h"

#include <algorithm>
#include <cctype>

using namespace platform::kit;

// Takes ownership. The presenter must not be null, since every method dereferences it.
SettingsController::SettingsController(std::unique_ptr<SettingsPresenter> presenter)
    : m_presenter(std::move(presenter))
{
}

// Detaches while the owned presenter still exists.
SettingsController::~SettingsController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> SettingsController::delegates()
{
    return { std::make_shared<SelectAdapterDelegate>(false), std::make_shared<SwitchAdapterDelegate>(false, this),
        std::make_shared<SliderAdapterDelegate>(this) };
}

void SettingsController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("settings_title"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    tableView().setAccessibilityIdentifier("settings_table_view");
    attachPresenter(*m_presenter);
    // Logged once per view load, not once per appearance.
    Analytics::logEvent("settings_open");
}

void SettingsController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // Reloads on each appearance, so changes made elsewhere show on return.
    m_presenter->load();
}

void SettingsController::onItemClick(const ListItem& item) { m_presenter->onItemClick(item); }

void SettingsController::onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) { m_presenter->onSwitchChanged(item, isOn); }

void SettingsController::onSliderValueChanged(const SliderAdapterDelegate::Item& item, const SliderAdapterDelegate::Value& value)
{
    // Every slider row goes to onTtsSpeedChanged, carrying only the numeric value.
    m_presenter->onTtsSpeedChanged(item, value.value);
}

void SettingsController::setScreenTitle(const std::string& title) { setTitle(title); }

void SettingsController::updateSections(std::vector<SectionItem> sections, bool animated)
{
    // The first fill is not animated: the rows appear with the screen.
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), animated && !source->sections().empty());
}

// T is the option type, and handler is a presenter member that receives the chosen value. icons,
// largeItems and note are passed straight to the sheet.
template <class T>
void SettingsController::presentPicker(const std::string& dialogTitle, const PickerOptions<T>& options,
    void (SettingsPresenter::*handler)(T), std::optional<std::vector<std::string>> icons, bool largeItems,
    std::optional<std::string> note)
{
    auto picker = std::make_unique<PickerDialogController<T>>();
    picker->dialogTitle = dialogTitle;
    picker->titles = options.titles;
    picker->values = options.values;
    picker->selectedValue = options.selected;
    // A current value that is not offered marks no option.
    if (!options.selected)
        picker->currentSelectedIndex = options.values.size();
    picker->icons = std::move(icons);
    picker->largeItems = largeItems;
    picker->note = std::move(note);
    // The sheet gives this screen no appearance callback when it closes, so the list reloads
    // right after the choice. A sheet may outlive this screen: its answers reach only a live one.
    picker->callback = platform::guard(*this, [this, handler](const T& value) {
        ((*m_presenter).*handler)(value);
        m_presenter->load();
    });
    presentPanModal(*this, std::move(picker));
}

void SettingsController::showNightModePicker(const PickerOptions<NightMode>& options)
{
    presentPicker(localized("settings_theme"), options, &SettingsPresenter::onNightModeChanged);
}

void SettingsController::showUiLanguagePicker(const PickerOptions<UiLanguage>& options)
{
    presentPicker(localized("settings_ui_language"), options, &SettingsPresenter::onUiLanguageChanged);
}

void SettingsController::showNativeLanguagePicker(const PickerOptions<NativeLanguage>& options)
{
    std::vector<std::string> icons;
    for (NativeLanguage language : options.values) {
        std::string raw = rawValue(language);
        // Lowercases the raw value byte by byte to name the flag image; for example, "EN" becomes
        // "ic_flag_en".
        std::transform(raw.begin(), raw.end(), raw.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        icons.push_back("ic_flag_" + raw);
    }
    // Flag icons with large items, one icon name per offered language, in the same order as the
    // values.
    presentPicker(localized("settings_native_language"), options, &SettingsPresenter::onNativeLanguageChanged, icons, true);
}

void SettingsController::showRegionPicker(const PickerOptions<Region>& options)
{
    // No title, and one empty icon name per value, so the icon and value lists have equal length;
    // large items as for languages.
    presentPicker(std::string(), options, &SettingsPresenter::onRegionChanged, std::vector<std::string>(options.values.size()), true);
}

void SettingsController::showKeyboardInputPicker(const PickerOptions<ExerciseLangOption>& options)
{
    presentPicker(localized("settings_enable_words_input"), options, &SettingsPresenter::onKeyboardInputChanged);
}

void SettingsController::showGuessingGamePicker(const PickerOptions<ExerciseLangOption>& options)
{
    presentPicker(localized("settings_enable_guessing_game"), options, &SettingsPresenter::onGuessingGameChanged);
}

void SettingsController::showNewWordsCardModePicker(const PickerOptions<NewWordsCardMode>& options)
{
    presentPicker(localized("settings_new_words_card_mode"), options, &SettingsPresenter::onNewWordsCardModeChanged);
}

void SettingsController::showLearningCardModePicker(const PickerOptions<LearningWordCardMode>& options)
{
    // Like the review picker below, this adds a hint note, with no icons and normal item size.
    presentPicker(localized("settings_learning_word_card_mode"), options, &SettingsPresenter::onWordLearningCardModeChanged,
        std::nullopt, false, localized("settings_learning_word_card_mode_hint"));
}

void SettingsController::showReviewCardModePicker(const PickerOptions<LearningWordCardMode>& options)
{
    presentPicker(localized("settings_review_word_card_mode"), options, &SettingsPresenter::onWordReviewCardModeChanged,
        std::nullopt, false, localized("settings_review_word_card_mode_hint"));
}

void SettingsController::showKanaPicker(const PickerOptions<ShowKanaAlongWithKanji>& options)
{
    presentPicker(localized("settings_show_kana_along_with_kanji"), options, &SettingsPresenter::onShowKanaChanged);
}

void SettingsController::showPictureDisplayStrategyPicker(const PickerOptions<PictureDisplayStrategy>& options)
{
    presentPicker(localized("settings_picture_display_strategy"), options, &SettingsPresenter::onPictureDisplayStrategyChanged);
}

void SettingsController::showReviewWordsFromPicker(const PickerOptions<ReviewWordsFromCategoriesValue>& options)
{
    presentPicker(localized("settings_review_words_categories"), options, &SettingsPresenter::onReviewWordsFromChanged);
}

void SettingsController::showThrottlePicker(const PickerOptions<NotificationsThrottle>& options)
{
    presentPicker(localized("settings_notifications_throttle"), options, &SettingsPresenter::onThrottleChanged);
}

void SettingsController::showReviewIntervalDialog(int64_t days)
{
    auto dialog = std::make_unique<NumberInputDialogController>();
    dialog->dialogTitle = localized("settings_review_interval_completely_learned");
    dialog->templateStringId = "settings_review_interval_completely_learned_n_days";
    dialog->initialValue = days;
    dialog->currentValue = days;
    dialog->placeholder = "";
    // Bounds are 1 and 999 days, and both initial and current start at the stored value.
    dialog->minValue = 1;
    dialog->maxValue = 999;
    dialog->note = localized("settings_review_interval_completely_learned_hint");
    // Unlike the pickers, the answer does not call load here.
    dialog->onNumberSelectedListener = platform::guard(*this, [this](int64_t value) { m_presenter->onReviewIntervalChanged(value); });
    presentPanModal(*this, std::move(dialog));
}

void SettingsController::showSleepModePicker(const NotificationsSleepMode& mode)
{
    auto picker = std::make_unique<NotificationsSleepModePicker>();
    picker->value = mode;
    // Reloads after the answer, as the pickers do.
    picker->callback = platform::guard(*this, [this](const NotificationsSleepMode& chosen) {
        m_presenter->onSleepModeChanged(chosen);
        m_presenter->load();
    });
    presentPanModal(*this, std::move(picker));
}

void SettingsController::showDailyGoalDialog()
{
    // The goal comes straight from the presenter's settings, not from an options object, and seeds
    // both initial and current values.
    const auto goal = m_presenter->settings().dailyGoal();
    auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
    dialog->initialGoalValue = goal;
    dialog->currentGoalValue = goal;
    // The optional answer reaches the presenter unchanged, and no reload follows.
    dialog->onGoalSelectedListener = platform::guard(*this, [this](std::optional<int64_t> chosen) { m_presenter->onDailyGoalChanged(chosen); });
    presentPanModal(*this, std::move(dialog));
}

void SettingsController::applyNightMode(NightMode mode)
{
    Window* window = Window::keyWindow();
    // Without a key window, the call changes nothing.
    if (!window)
        return;
    switch (mode) {
    case NightMode::Off:
        window->setOverrideUserInterfaceStyle(UserInterfaceStyle::Light);
        break;
    case NightMode::On:
        window->setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
        break;
    // Clearing the override lets the window follow the system appearance.
    case NightMode::Auto:
        window->setOverrideUserInterfaceStyle(UserInterfaceStyle::Unspecified);
        break;
    }
}

void SettingsController::showProgress() { statusDialogController().showProgress(); }

// The alert comes from AlertFactory, built for this controller and its view, with no extra
// actions.
void SettingsController::showError(const std::string& text) { present(AlertFactory::errorAlert(*this, view(), text, {}), true); }

void SettingsController::hideProgress()
{
    statusDialogController().hideProgress();
    // Hides both the status dialog's progress and the shared HUD.
    ProgressHud::shared().hide(true);
}
