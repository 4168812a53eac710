#include "settings/SettingValues.h"

#include <utility>

namespace {

template <class E, size_t N>
using RawValues = std::array<std::pair<E, std::string_view>, N>;

template <class E, size_t N>
std::optional<E> fromRaw(const RawValues<E, N>& table, std::string_view text)
{
    for (const auto& [value, raw] : table) {
        if (raw == text)
            return value;
    }
    return std::nullopt;
}

template <class E, size_t N>
std::string_view toRaw(const RawValues<E, N>& table, E value)
{
    for (const auto& [candidate, raw] : table) {
        if (candidate == value)
            return raw;
    }
    return {};
}

constexpr RawValues<NightMode, 3> kNightModes { { { NightMode::Off, "0" }, { NightMode::On, "1" }, { NightMode::Auto, "auto" } } };

constexpr RawValues<ExerciseLangOption, 3> kExerciseLangOptions { { { ExerciseLangOption::Disabled, "disabled" },
    { ExerciseLangOption::Foreign, "foreign" }, { ExerciseLangOption::Both, "both" } } };

constexpr RawValues<ShowKanaAlongWithKanji, 3> kKanaOptions { { { ShowKanaAlongWithKanji::Show, "show" },
    { ShowKanaAlongWithKanji::ShowGrayedOut, "show_grayed_out" }, { ShowKanaAlongWithKanji::Hide, "hide" } } };

constexpr RawValues<ReviewWordsFromCategoriesValue, 2> kReviewSources { {
    { ReviewWordsFromCategoriesValue::Selected, "selected" }, { ReviewWordsFromCategoriesValue::All, "all" } } };

constexpr RawValues<BackupReminderPeriod, 3> kBackupPeriods { { { BackupReminderPeriod::Never, "never" },
    { BackupReminderPeriod::Weekly, "weekly" }, { BackupReminderPeriod::Monthly, "monthly" } } };

} // namespace

std::optional<NightMode> nightModeFromRawValue(std::string_view rawValue) { return fromRaw(kNightModes, rawValue); }
std::string_view rawValue(NightMode mode) { return toRaw(kNightModes, mode); }

std::optional<ExerciseLangOption> exerciseLangOptionFromRawValue(std::string_view rawValue)
{
    return fromRaw(kExerciseLangOptions, rawValue);
}
std::string_view rawValue(ExerciseLangOption option) { return toRaw(kExerciseLangOptions, option); }

std::optional<ShowKanaAlongWithKanji> showKanaAlongWithKanjiFromRawValue(std::string_view rawValue)
{
    return fromRaw(kKanaOptions, rawValue);
}
std::string_view rawValue(ShowKanaAlongWithKanji value) { return toRaw(kKanaOptions, value); }

std::optional<ReviewWordsFromCategoriesValue> reviewWordsFromCategoriesValueFromRawValue(std::string_view rawValue)
{
    return fromRaw(kReviewSources, rawValue);
}
std::string_view rawValue(ReviewWordsFromCategoriesValue value) { return toRaw(kReviewSources, value); }

std::optional<BackupReminderPeriod> backupReminderPeriodFromRawValue(std::string_view rawValue)
{
    return fromRaw(kBackupPeriods, rawValue);
}
std::string_view rawValue(BackupReminderPeriod period) { return toRaw(kBackupPeriods, period); }
