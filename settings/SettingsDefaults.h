#pragma once

#include "core/UiLanguage.h"
#include "learning/rules/CardModes.h"
#include "persistence/NativeLanguage.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceValue.h"
#include "platform/rx/BehaviorSubject.h"
#include "settings/NotificationsSleepMode.h"
#include "settings/NotificationsThrottle.h"
#include "settings/SettingValues.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The learner's settings. Getters read the preference store only and give the setting's default for
// a missing key, a value of another type or a text that names no value. Every setter writes the
// preference store and then, in the same call, the settings-table row of the same name, so that a
// backup of the database carries the settings; reloadFromSettingsTable copies a restored table back.
//
// One shared instance (SettingsDI::settingsDefaults()) lives for the process. Getters and setters
// run on the caller's thread; the interface-language subject emits on the main loop.
class SettingsDefaults : public SqlBasedDefaults {
public:
    // The speech rate when none is stored: the platform's default rate.
    static constexpr float kDefaultSpeechRate = 0.5f;
    static constexpr int64_t kDefaultReviewIntervalCompletelyLearnedDays = 60;

    // `table` nullptr: the process's settings table.
    explicit SettingsDefaults(SettingsTable* table = nullptr);

    NightMode nightMode() const;
    void setNightMode(NightMode mode) const;

    UiLanguage uiLanguage() const;
    // Stores the language in both places, then emits it on uiLanguageSubject (even when unchanged).
    void setUiLanguage(UiLanguage language);

    // None when missing or naming no language.
    NativeLanguage nativeLanguage() const;
    // No language at all removes the key and stores a NULL row.
    void setNativeLanguage(std::optional<NativeLanguage> language) const;

    // The stored region when the learner's capability regions list it; else nothing.
    std::optional<Region> region() const;
    void setRegion(Region region) const;
    // Whether the capability regions are non-empty; they are copied from the table into the
    // preference store on the first read that finds none there.
    bool hasRegions() const;

    ExerciseLangOption wordsKeyboardInput() const;
    void setWordsKeyboardInput(ExerciseLangOption option) const;
    ExerciseLangOption guessingGame() const;
    void setGuessingGame(ExerciseLangOption option) const;

    NewWordsCardMode newWordsCardMode() const;
    void setNewWordsCardMode(NewWordsCardMode mode) const;
    // Missing: Reproduction; a text naming no mode: Recognition (kept on purpose).
    LearningWordCardMode learningWordCardMode() const;
    void setLearningWordCardMode(LearningWordCardMode mode) const;
    LearningWordCardMode reviewWordCardMode() const;
    void setReviewWordCardMode(LearningWordCardMode mode) const;

    int64_t reviewIntervalCompletelyLearnedDays() const;
    void setReviewIntervalCompletelyLearnedDays(int64_t days) const;

    bool showTranscription() const;
    void setShowTranscription(bool show) const;
    bool showKanji() const;
    void setShowKanji(bool show) const;
    ShowKanaAlongWithKanji showKanaAlongWithKanji() const;
    void setShowKanaAlongWithKanji(ShowKanaAlongWithKanji value) const;
    // Missing or naming no strategy: ShowWithTranslation ("hide_for_foreign_word").
    PictureDisplayStrategy pictureDisplayStrategy() const;
    void setPictureDisplayStrategy(PictureDisplayStrategy strategy) const;

    // The goal in words a day; nothing for "none" or any text that is not a whole number in 64 bits.
    std::optional<int64_t> dailyGoal() const;
    // No goal stores "none".
    void setDailyGoal(std::optional<int64_t> goal) const;

    ReviewWordsFromCategoriesValue reviewWordsFromCategories() const;
    void setReviewWordsFromCategories(ReviewWordsFromCategoriesValue value) const;

    bool invertedSwipes() const;
    void setInvertedSwipes(bool inverted) const;

    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool enabled) const;
    NotificationsSleepMode notificationsSleepMode() const;
    // Writes the enabled flag, then the start, then the end, each to both places.
    void setNotificationsSleepMode(const NotificationsSleepMode& mode) const;
    // Missing or naming no spacing: Val120.
    NotificationsThrottle notificationsThrottle() const;
    void setNotificationsThrottle(NotificationsThrottle throttle) const;

    bool autoTts() const;
    void setAutoTts(bool enabled) const;
    float ttsSpeed() const;
    void setTtsSpeed(float speed) const;

    BackupReminderPeriod backupReminderPeriod() const;
    void setBackupReminderPeriod(BackupReminderPeriod period) const;

    // The interface language: a subscriber gets the current language at once and every later one.
    // Made on first use; emissions arrive on the main loop.
    rx::BehaviorSubject<UiLanguage>& uiLanguageSubject();

    // After a restore: for every setting, a value in the restored table wins over the preference
    // store; where the table has none, the current value (or the default) stays. Both places then
    // hold the result for every key. The capability texts and the region come from the table only.
    // Emits the interface language once at the end. Any thread. False when the rows could not be
    // written (the transaction failed and was rolled back): the preference store then holds the
    // result, the table does not.
    [[nodiscard]] bool reloadFromSettingsTable();

private:
    std::string stringValue(std::string_view key, const char* fallback) const;
    // The current value of a text key in its table form, as its getter reads it.
    std::string currentText(std::string_view key) const;
    void emitUiLanguage(UiLanguage language);
    void reloadKeys();
    // Stores the reloaded value in both places, skipping a place that already holds it.
    void keep(std::string_view key, const platform::PreferenceValue& value, const std::string& tableText,
              const std::optional<std::string>& rowText);

    std::mutex m_subjectMutex;
    std::optional<rx::BehaviorSubject<UiLanguage>> m_uiLanguageSubject;
};
