#pragma once

#include "core/UiLanguage.h"
#include "learning/rules/CardModes.h"
#include "persistence/NativeLanguage.h"
#include "settings/NotificationsSleepMode.h"
#include "settings/NotificationsThrottle.h"
#include "settings/SettingValues.h"
#include "ui/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class StatusDialogController;

// What a single-choice picker is opened with: one title per value (an empty title where the
// localised list is short) and the value to mark, none when the current value is not offered.
template <class T>
struct PickerOptions {
    std::vector<std::string> titles;
    std::vector<T> values;
    std::optional<T> selected;
    bool operator==(const PickerOptions&) const = default;
};

// The settings screen as its presenter sees it. Main thread.
class SettingsView {
public:
    virtual ~SettingsView() = default;

    virtual void setScreenTitle(const std::string& title) = 0;
    // Hands the list to the screen's adapter: a diffing update, animated or not.
    virtual void updateSections(std::vector<SectionItem> sections, bool animated) = 0;

    virtual void showNightModePicker(const PickerOptions<NightMode>& options) = 0;
    virtual void showUiLanguagePicker(const PickerOptions<UiLanguage>& options) = 0;
    virtual void showNativeLanguagePicker(const PickerOptions<NativeLanguage>& options) = 0;
    virtual void showRegionPicker(const PickerOptions<Region>& options) = 0;
    virtual void showKeyboardInputPicker(const PickerOptions<ExerciseLangOption>& options) = 0;
    virtual void showGuessingGamePicker(const PickerOptions<ExerciseLangOption>& options) = 0;
    virtual void showNewWordsCardModePicker(const PickerOptions<NewWordsCardMode>& options) = 0;
    virtual void showLearningCardModePicker(const PickerOptions<LearningWordCardMode>& options) = 0;
    virtual void showReviewCardModePicker(const PickerOptions<LearningWordCardMode>& options) = 0;
    virtual void showReviewIntervalDialog(int64_t days) = 0;
    virtual void showKanaPicker(const PickerOptions<ShowKanaAlongWithKanji>& options) = 0;
    virtual void showPictureDisplayStrategyPicker(const PickerOptions<PictureDisplayStrategy>& options) = 0;
    virtual void showReviewWordsFromPicker(const PickerOptions<ReviewWordsFromCategoriesValue>& options) = 0;
    virtual void showSleepModePicker(const NotificationsSleepMode& mode) = 0;
    virtual void showThrottlePicker(const PickerOptions<NotificationsThrottle>& options) = 0;
    virtual void showDailyGoalDialog() = 0;

    // The window's appearance: Off light, On dark, Auto the desktop's.
    virtual void applyNightMode(NightMode mode) = 0;
    // The screen's progress overlay.
    // An alert with `text`: a change the learner made could not be stored.
    virtual void showError(const std::string& text) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
};
