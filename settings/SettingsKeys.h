#pragma once

#include <array>
#include <string_view>

// The names under which the learner's settings live, in the preference store and in the rows of
// the database's settings table. The names are a storage format: they never change.
namespace SettingsKeys {

inline constexpr std::string_view capabilityRegions = "capability_regions";
inline constexpr std::string_view capabilityPronunciationVariants = "capability_pronunciation_variants";
inline constexpr std::string_view nightMode = "night_mode";
inline constexpr std::string_view uiLanguage = "ui_language";
inline constexpr std::string_view nativeLanguage = "native_language";
inline constexpr std::string_view region = "region";
inline constexpr std::string_view wordsKeyboardInput = "enable_words_keyboard_input";
inline constexpr std::string_view guessingGame = "enable_guessing_game";
inline constexpr std::string_view newWordsCardMode = "new_words_card_mode";
inline constexpr std::string_view learningWordCardMode = "word_learning_card_mode";
inline constexpr std::string_view reviewWordCardMode = "word_review_card_mode";
inline constexpr std::string_view reviewIntervalCompletelyLearnedDays = "word_review_interval_completely_learned_days";
inline constexpr std::string_view showTranscription = "show_transcription";
inline constexpr std::string_view showKanji = "show_kanji";
inline constexpr std::string_view showKanaAlongWithKanji = "show_kana_along_with_kanji";
inline constexpr std::string_view pictureDisplayStrategy = "picture_display_strategy";
inline constexpr std::string_view dailyGoal = "daily_goal";
inline constexpr std::string_view reviewWordsFromCategories = "review_words_from_categories";
inline constexpr std::string_view invertedSwipes = "inverted_swipes";
inline constexpr std::string_view notificationsEnabled = "enable_notifications";
inline constexpr std::string_view notificationsSleepModeEnabled = "notifications_sleep_mode_enabled";
inline constexpr std::string_view notificationsSleepModeStart = "notifications_sleep_mode_start";
inline constexpr std::string_view notificationsSleepModeEnd = "notifications_sleep_mode_end";
inline constexpr std::string_view notificationsThrottle = "notifications_throttle";
inline constexpr std::string_view autoTts = "enable_auto_tts";
inline constexpr std::string_view ttsSpeed = "ios_tts_speed";
inline constexpr std::string_view backupReminderPeriod = "backup_reminder_period";

// Every setting that the settings table mirrors, in the order a reload from the table walks them.
inline constexpr std::array<std::string_view, 27> kAll = {
    capabilityRegions, capabilityPronunciationVariants, nightMode, uiLanguage, nativeLanguage, region,
    wordsKeyboardInput, guessingGame, newWordsCardMode, learningWordCardMode, reviewWordCardMode,
    reviewIntervalCompletelyLearnedDays, showTranscription, showKanji, showKanaAlongWithKanji, pictureDisplayStrategy,
    dailyGoal, reviewWordsFromCategories, invertedSwipes, notificationsEnabled, notificationsSleepModeEnabled,
    notificationsSleepModeStart, notificationsSleepModeEnd, notificationsThrottle, autoTts, ttsSpeed, backupReminderPeriod,
};

// The reminder times already scheduled: preference store only, never mirrored into the table.
inline constexpr std::string_view scheduledPushNotificationsTimestamps = "scheduled_push_notifications_ts";

} // namespace SettingsKeys
