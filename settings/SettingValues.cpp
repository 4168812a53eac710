/*
 * Pairs each setting enum case with its stored text in one constexpr table per enum. Both
 * converters of an enum search the same table in opposite directions: caseNamed goes from text to
 * case, nameOf from case to text. A case and its text therefore change together in one place, and
 * the header's AllCases arrays must list the same cases.
 */
#include "settings/SettingValues.h"

#include "core/RawValueNames.h"

namespace {

// Off and On are stored as "0" and "1", not as their names. A reader must compare against these
// exact texts, so "off" or "true" read as nothing.
constexpr RawValueName<NightMode> kNightModes[] { { NightMode::Off, "0" }, { NightMode::On, "1" }, { NightMode::Auto, "auto" } };

constexpr RawValueName<ExerciseLangOption> kExerciseLangOptions[] { { ExerciseLangOption::Disabled, "disabled" },
    { ExerciseLangOption::Foreign, "foreign" }, { ExerciseLangOption::Both, "both" } };

constexpr RawValueName<ShowKanaAlongWithKanji> kKanaOptions[] { { ShowKanaAlongWithKanji::Show, "show" },
    { ShowKanaAlongWithKanji::ShowGrayedOut, "show_grayed_out" }, { ShowKanaAlongWithKanji::Hide, "hide" } };

// Two entries, matching the two cases of the enum. Any other text, such as "none", reads as
// nothing.
constexpr RawValueName<ReviewWordsFromCategoriesValue> kReviewSources[] {
    { ReviewWordsFromCategoriesValue::Selected, "selected" }, { ReviewWordsFromCategoriesValue::All, "all" } };

// The stored texts here are also what the settings table holds after a backup, so renaming one
// would leave older rows unreadable.
constexpr RawValueName<BackupReminderPeriod> kBackupPeriods[] { { BackupReminderPeriod::Never, "never" },
    { BackupReminderPeriod::Weekly, "weekly" }, { BackupReminderPeriod::Monthly, "monthly" } };

} // namespace

// Each reader takes the text as it is, and each writer returns a view into the constexpr table,
// which lives for the whole program.
std::optional<NightMode> nightModeFromRawValue(std::string_view rawValue) { return caseNamed(kNightModes, rawValue); }
std::string_view rawValue(NightMode mode) { return nameOf(kNightModes, mode); }

std::optional<ExerciseLangOption> exerciseLangOptionFromRawValue(std::string_view rawValue)
{
    return caseNamed(kExerciseLangOptions, rawValue);
}
std::string_view rawValue(ExerciseLangOption option) { return nameOf(kExerciseLangOptions, option); }

std::optional<ShowKanaAlongWithKanji> showKanaAlongWithKanjiFromRawValue(std::string_view rawValue)
{
    return caseNamed(kKanaOptions, rawValue);
}
std::string_view rawValue(ShowKanaAlongWithKanji value) { return nameOf(kKanaOptions, value); }

std::optional<ReviewWordsFromCategoriesValue> reviewWordsFromCategoriesValueFromRawValue(std::string_view rawValue)
{
    return caseNamed(kReviewSources, rawValue);
}
std::string_view rawValue(ReviewWordsFromCategoriesValue value) { return nameOf(kReviewSources, value); }

std::optional<BackupReminderPeriod> backupReminderPeriodFromRawValue(std::string_view rawValue)
{
    return caseNamed(kBackupPeriods, rawValue);
}
std::string_view rawValue(BackupReminderPeriod period) { return nameOf(kBackupPeriods, period); }
