#pragma once

#include <string_view>

// Every key name of the preference store and of the database's settings table, in one catalogue.
// Code reads and writes settings through these names only; a key literal at a call site is a bug
// waiting for a typo. Many settings live under the same name in both places (the migrations and
// the settings repository copy them across).
namespace PreferenceKeys {

// ---- Interface and account ----------------------------------------------------------------------
inline constexpr std::string_view uiLanguage = "ui_language";
inline constexpr std::string_view accessToken = "access_token";
inline constexpr std::string_view userEmail = "user_email";
inline constexpr std::string_view userUuid = "user_uuid";
inline constexpr std::string_view appleIdCredentialEmail = "apple_id_credential_email";

// ---- Rating prompt (preference store and settings table) ----------------------------------------
inline constexpr std::string_view isRated = "is_rated";
inline constexpr std::string_view lastRateAlert = "last_rate_alert";

// ---- Remote configuration cache -----------------------------------------------------------------
inline constexpr std::string_view serverRemoteConfig = "server_remote_config";
inline constexpr std::string_view lastServerRemoteConfigFetchTimestamp = "last_server_remote_config_fetch_timestamp";
inline constexpr std::string_view remoteConfigFetchedOnce = "remote_config_fetched_once";

// ---- Learning (preference store and settings table) ---------------------------------------------
inline constexpr std::string_view nativeLanguage = "native_language";
inline constexpr std::string_view dailyGoal = "daily_goal";
inline constexpr std::string_view newWordsCardMode = "new_words_card_mode";
inline constexpr std::string_view wordLearningCardMode = "word_learning_card_mode";
inline constexpr std::string_view wordReviewCardMode = "word_review_card_mode";
inline constexpr std::string_view pictureDisplayStrategy = "picture_display_strategy";
inline constexpr std::string_view reviewWordsFromCategories = "review_words_from_categories";
inline constexpr std::string_view enableGuessingGame = "enable_guessing_game";
inline constexpr std::string_view enableWordsKeyboardInput = "enable_words_keyboard_input";
inline constexpr std::string_view wordReviewIntervalCompletelyLearnedDays = "word_review_interval_completely_learned_days";
inline constexpr std::string_view needShowRecRepDialog = "need_show_rec_rep_dialog";

// ---- Settings screen, reminders and backups (preference store and settings table) ---------------
inline constexpr std::string_view nightMode = "night_mode";
inline constexpr std::string_view region = "region";
inline constexpr std::string_view showTranscription = "show_transcription";
inline constexpr std::string_view showKanji = "show_kanji";
inline constexpr std::string_view showKanaAlongWithKanji = "show_kana_along_with_kanji";
inline constexpr std::string_view invertedSwipes = "inverted_swipes";
inline constexpr std::string_view enableNotifications = "enable_notifications";
inline constexpr std::string_view notificationsSleepModeEnabled = "notifications_sleep_mode_enabled";
inline constexpr std::string_view notificationsSleepModeStart = "notifications_sleep_mode_start";
inline constexpr std::string_view notificationsSleepModeEnd = "notifications_sleep_mode_end";
inline constexpr std::string_view notificationsThrottle = "notifications_throttle";
inline constexpr std::string_view enableAutoTts = "enable_auto_tts";
inline constexpr std::string_view iosTtsSpeed = "ios_tts_speed";
inline constexpr std::string_view backupReminderPeriod = "backup_reminder_period";

// ---- Preference store only ----------------------------------------------------------------------
inline constexpr std::string_view scheduledPushNotificationsTs = "scheduled_push_notifications_ts";
inline constexpr std::string_view lastBackupRestoreTs = "last_backup_restore_ts";

// ---- Settings table only ------------------------------------------------------------------------
inline constexpr std::string_view capabilityRegions = "capability_regions";
inline constexpr std::string_view capabilityPronunciationVariants = "capability_pronunciation_variants";

// ---- Keys of older versions, read once by the upgrade steps and then removed ---------------------
inline constexpr std::string_view legacyWordInputMode = "word_input_mode";
inline constexpr std::string_view legacyWordNewFirstLanguage = "word_new_first_language";
inline constexpr std::string_view legacyWordReviewFirstLanguage = "word_review_first_language";

// ---- Word list setup (preference store only) ----------------------------------------------------
inline constexpr std::string_view wordListSetupSelectedCategories = "word_list_setup_selected_categories";
inline constexpr std::string_view wordListSetupSelectedWordStatuses = "word_list_setup_selected_word_statuses";
inline constexpr std::string_view wordListSetupShowTranslationMode = "word_list_setup_show_translation_mode";
inline constexpr std::string_view wordListOrder = "word_list_order";

} // namespace PreferenceKeys
