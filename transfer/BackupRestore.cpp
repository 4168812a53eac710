#include "transfer/BackupRestore.h"

#include "core/DeviceLocale.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/TextFormat.h"

namespace {

constexpr const char* kDriveAuthorizationExpired = "The Google authorisation has expired or was revoked";

} // namespace

BackupRestore::BackupRestore(SettingsDefaults& settings)
    : m_settings(settings)
{
}

BackupRestore& BackupRestore::shared()
{
    static BackupRestore instance(SettingsDI::settingsDefaults());
    return instance;
}

rx::Error BackupRestore::driveAuthorizationExpiredError() { return rx::Error(kDriveAuthorizationExpired); }

bool BackupRestore::isDriveAuthorizationExpired(const rx::Error& error) { return error.message() == kDriveAuthorizationExpired; }

int64_t BackupRestore::lastBackupTime() const
{
    if (auto stored = m_settings.getOptionalInt64(PreferenceKeys::lastBackupRestoreTs))
        return *stored;
    return static_cast<int64_t>(Environment::installDate());
}

bool BackupRestore::isBackupReminderDue() const
{
    int64_t period = kWeeklyPeriodSeconds;
    switch (m_settings.backupReminderPeriod()) {
    case BackupReminderPeriod::Never:
        return false;
    case BackupReminderPeriod::Monthly:
        period = kMonthlyPeriodSeconds;
        break;
    case BackupReminderPeriod::Weekly:
        break;
    }
    return period < platform::currentClock().unixSeconds() - lastBackupTime();
}

std::string BackupRestore::backupWarningText() const
{
    const int64_t last = lastBackupTime();
    const auto calendar = platform::currentCalendar();
    const bool thisYear = calendar->year(last) == calendar->year(platform::currentClock().unixSeconds());
    const UiLanguage language = m_settings.uiLanguage();
    const std::string locale = language == UiLanguage::SYSTEM ? deviceLocale() : std::string(rawValue(language));
    const std::string date = calendar->formatFromTemplate(last, thisYear ? "d MMMM" : "d MMMM yyyy", locale);
    return settings_ui::formatWithTexts(localized("settings_backup_warning_last_date"), { date });
}
