/*
 * The settings screen's controller: a table controller that is also its presenter's SettingsView
 * and the listener for switch and slider rows, so row events and the presenter's calls back meet
 * in one object. It owns its SettingsPresenter. The presenter fills the list through
 * updateSections and asks for pickers through the show* methods, passing the titles and values
 * each picker offers.
 */
#pragma once

#include "settings/ui/SettingsPresenter.h"
#include "settings/ui/SettingsView.h"
#include "ui/MvpTableController.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <memory>

// The settings screen: one grouped list of the learner's settings, reloaded every time the screen is
// about to appear (a sheet opened from here gives it that callback when it closes). Made and shown
// by the menu; owns its presenter. Main thread.
class SettingsController : public MvpTableController<SettingsView, SettingsPresenter>,
                           public SettingsView,
                           public SwitchAdapterDelegateListener,
                           public SliderAdapterDelegateListener {
public:
    // Takes sole ownership of the presenter. presenter() dereferences it without a check, so the
    // pointer must not be null.
    explicit SettingsController(std::unique_ptr<SettingsPresenter> presenter);
    ~SettingsController() override;

    SettingsPresenter& presenter() const { return *m_presenter; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void onItemClick(const ListItem& item) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;
    void onSliderValueChanged(const SliderAdapterDelegate::Item& item, const SliderAdapterDelegate::Value& value) override;

    void setScreenTitle(const std::string& title) override;
    void updateSections(std::vector<SectionItem> sections, bool animated) override;
    void showNightModePicker(const PickerOptions<NightMode>& options) override;
    void showUiLanguagePicker(const PickerOptions<UiLanguage>& options) override;
    void showNativeLanguagePicker(const PickerOptions<NativeLanguage>& options) override;
    void showRegionPicker(const PickerOptions<Region>& options) override;
    void showKeyboardInputPicker(const PickerOptions<ExerciseLangOption>& options) override;
    void showGuessingGamePicker(const PickerOptions<ExerciseLangOption>& options) override;
    void showNewWordsCardModePicker(const PickerOptions<NewWordsCardMode>& options) override;
    void showLearningCardModePicker(const PickerOptions<LearningWordCardMode>& options) override;
    void showReviewCardModePicker(const PickerOptions<LearningWordCardMode>& options) override;
    void showReviewIntervalDialog(int64_t days) override;
    void showKanaPicker(const PickerOptions<ShowKanaAlongWithKanji>& options) override;
    void showPictureDisplayStrategyPicker(const PickerOptions<PictureDisplayStrategy>& options) override;
    void showReviewWordsFromPicker(const PickerOptions<ReviewWordsFromCategoriesValue>& options) override;
    void showSleepModePicker(const NotificationsSleepMode& mode) override;
    void showThrottlePicker(const PickerOptions<NotificationsThrottle>& options) override;
    void showDailyGoalDialog() override;
    void applyNightMode(NightMode mode) override;
    void showError(const std::string& text) override;
    void showProgress() override;
    void hideProgress() override;

private:
    // One picker routine for every value type: `handler` is the SettingsPresenter member that
    // takes a T, such as onNightModeChanged for NightMode. Icons, large items and a note are
    // optional and default to none.
    template <class T>
    void presentPicker(const std::string& dialogTitle, const PickerOptions<T>& options, void (SettingsPresenter::*handler)(T),
        std::optional<std::vector<std::string>> icons = std::nullopt, bool largeItems = false,
        std::optional<std::string> note = std::nullopt);

    // The only owner of the presenter, released together with the controller.
    std::unique_ptr<SettingsPresenter> m_presenter;
};
