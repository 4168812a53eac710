#pragma once

#include <array>
#include <optional>
#include <string_view>

// Setting values stored as texts. Each raw value is the text kept in the preference store and in the
// settings table, so the raw values are a storage format and never change. Reading a raw value is
// an exact match (case-sensitive, no trimming); any other text gives nothing, and the reader decides
// what that means (SettingsDefaults falls back to the setting's default).
// The interface language is UiLanguage (core/UiLanguage.h).

// The appearance ("night_mode").
enum class NightMode { Off, On, Auto };
inline constexpr std::array<NightMode, 3> kNightModeAllCases = { NightMode::Off, NightMode::On, NightMode::Auto };
std::optional<NightMode> nightModeFromRawValue(std::string_view rawValue);
std::string_view rawValue(NightMode mode);

// Where typed input and the guessing game are offered ("enable_words_keyboard_input",
// "enable_guessing_game").
enum class ExerciseLangOption { Disabled, Foreign, Both };
inline constexpr std::array<ExerciseLangOption, 3> kExerciseLangOptionAllCases = { ExerciseLangOption::Disabled,
    ExerciseLangOption::Foreign, ExerciseLangOption::Both };
std::optional<ExerciseLangOption> exerciseLangOptionFromRawValue(std::string_view rawValue);
std::string_view rawValue(ExerciseLangOption option);

// How the kana reading is shown beside kanji ("show_kana_along_with_kanji").
enum class ShowKanaAlongWithKanji { Show, ShowGrayedOut, Hide };
inline constexpr std::array<ShowKanaAlongWithKanji, 3> kShowKanaAlongWithKanjiAllCases = { ShowKanaAlongWithKanji::Show,
    ShowKanaAlongWithKanji::ShowGrayedOut, ShowKanaAlongWithKanji::Hide };
std::optional<ShowKanaAlongWithKanji> showKanaAlongWithKanjiFromRawValue(std::string_view rawValue);
std::string_view rawValue(ShowKanaAlongWithKanji value);

// Which categories feed the review ("review_words_from_categories").
enum class ReviewWordsFromCategoriesValue { Selected, All };
inline constexpr std::array<ReviewWordsFromCategoriesValue, 2> kReviewWordsFromCategoriesValueAllCases = {
    ReviewWordsFromCategoriesValue::Selected, ReviewWordsFromCategoriesValue::All };
std::optional<ReviewWordsFromCategoriesValue> reviewWordsFromCategoriesValueFromRawValue(std::string_view rawValue);
std::string_view rawValue(ReviewWordsFromCategoriesValue value);

// How often the learner is reminded to make a backup ("backup_reminder_period").
enum class BackupReminderPeriod { Never, Weekly, Monthly };
inline constexpr std::array<BackupReminderPeriod, 3> kBackupReminderPeriodAllCases = { BackupReminderPeriod::Never,
    BackupReminderPeriod::Weekly, BackupReminderPeriod::Monthly };
std::optional<BackupReminderPeriod> backupReminderPeriodFromRawValue(std::string_view rawValue);
std::string_view rawValue(BackupReminderPeriod period);
