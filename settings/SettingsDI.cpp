/*
 * Builds the settings layer's two shared services as function-local statics.
 */
#include "settings/SettingsDI.h"

#include "persistence/repository/RepositoryDI.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/services/LocalNotifications.h"
#include "settings/NotificationsScheduler.h"
#include "settings/SettingsDefaults.h"

SettingsDefaults& SettingsDI::settingsDefaults()
{
    static SettingsDefaults instance(&RepositoryDI::settingsRepository());
    return instance;
}

NotificationsScheduler& SettingsDI::notificationsScheduler()
{
    // Calling settingsDefaults() here means that the scheduler's first use also builds the shared
    // settings, so both services hold the one instance.
    static NotificationsScheduler instance(settingsDefaults(), RepositoryDI::dataRepository(), platform::localNotifications());
    return instance;
}
