/*
 * Gives each learner setting a settings-side name that aliases its key in PreferenceKeys, so the
 * text actually stored is always the catalogue's text. Several names differ from their catalogue
 * names (wordsKeyboardInput for enableWordsKeyboardInput, ttsSpeed for iosTtsSpeed), so a search
 * for a stored key must use the catalogue name. kAll is what SettingsDefaults::reloadKeys walks.
 * The reminder-times key stands apart from it.
 */
#pragma once

#include "core/PreferenceKeys.h"

#include <array>
#include <string_view>

// The learner's settings as the settings store names them, each one a key of the app's one key
// catalogue (core/PreferenceKeys.h), and the order in which a reload from the settings table walks
// them.
namespace SettingsKeys {

// Read by region() and hasRegions(). During a reload, kindOf treats it as TableOnlyText, so only
// the table supplies it.
inline constexpr std::string_view capabilityRegions = PreferenceKeys::capabilityRegions;
inline constexpr std::string_view capabilityPronunciationVariants = PreferenceKeys::capabilityPronunciationVariants;
inline constexpr std::string_view nightMode = PreferenceKeys::nightMode;
inline constexpr std::string_view uiLanguage = PreferenceKeys::uiLanguage;
inline constexpr std::string_view nativeLanguage = PreferenceKeys::nativeLanguage;
inline constexpr std::string_view region = PreferenceKeys::region;
// Renaming this alias leaves the stored key text unchanged, because the value comes from
// PreferenceKeys.
inline constexpr std::string_view wordsKeyboardInput = PreferenceKeys::enableWordsKeyboardInput;
inline constexpr std::string_view guessingGame = PreferenceKeys::enableGuessingGame;
inline constexpr std::string_view newWordsCardMode = PreferenceKeys::newWordsCardMode;
inline constexpr std::string_view learningWordCardMode = PreferenceKeys::wordLearningCardMode;
inline constexpr std::string_view reviewWordCardMode = PreferenceKeys::wordReviewCardMode;
inline constexpr std::string_view reviewIntervalCompletelyLearnedDays = PreferenceKeys::wordReviewIntervalCompletelyLearnedDays;
inline constexpr std::string_view showTranscription = PreferenceKeys::showTranscription;
inline constexpr std::string_view showKanji = PreferenceKeys::showKanji;
inline constexpr std::string_view showKanaAlongWithKanji = PreferenceKeys::showKanaAlongWithKanji;
inline constexpr std::string_view pictureDisplayStrategy = PreferenceKeys::pictureDisplayStrategy;
inline constexpr std::string_view dailyGoal = PreferenceKeys::dailyGoal;
inline constexpr std::string_view reviewWordsFromCategories = PreferenceKeys::reviewWordsFromCategories;
inline constexpr std::string_view invertedSwipes = PreferenceKeys::invertedSwipes;
inline constexpr std::string_view notificationsEnabled = PreferenceKeys::enableNotifications;
inline constexpr std::string_view notificationsSleepModeEnabled = PreferenceKeys::notificationsSleepModeEnabled;
inline constexpr std::string_view notificationsSleepModeStart = PreferenceKeys::notificationsSleepModeStart;
inline constexpr std::string_view notificationsSleepModeEnd = PreferenceKeys::notificationsSleepModeEnd;
inline constexpr std::string_view notificationsThrottle = PreferenceKeys::notificationsThrottle;
inline constexpr std::string_view autoTts = PreferenceKeys::enableAutoTts;
// Stored under the catalogue's iosTtsSpeed text on every platform that uses this file.
// SettingsDefaults reads it as a float.
inline constexpr std::string_view ttsSpeed = PreferenceKeys::iosTtsSpeed;
inline constexpr std::string_view backupReminderPeriod = PreferenceKeys::backupReminderPeriod;

// Every setting that the settings table mirrors, in the order a reload from the table walks them.
inline constexpr std::array<std::string_view, 27> kAll = {
    capabilityRegions, capabilityPronunciationVariants, nightMode, uiLanguage, nativeLanguage, region,
    wordsKeyboardInput, guessingGame, newWordsCardMode, learningWordCardMode, reviewWordCardMode,
    reviewIntervalCompletelyLearnedDays, showTranscription, showKanji, showKanaAlongWithKanji, pictureDisplayStrategy,
    dailyGoal, reviewWordsFromCategories, invertedSwipes, notificationsEnabled, notificationsSleepModeEnabled,
    notificationsSleepModeStart, notificationsSleepModeEnd, notificationsThrottle, autoTts, ttsSpeed, backupReminderPeriod,
};

// The reminder times already scheduled: preference store only, never mirrored into the table.
inline constexpr std::string_view scheduledPushNotificationsTimestamps = PreferenceKeys::scheduledPushNotificationsTs;

} // namespace SettingsKeys
