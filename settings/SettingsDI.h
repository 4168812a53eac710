#pragma once

class NotificationsScheduler;
class SettingsDefaults;

// The settings layer's shared services, each made once on first use from any thread and kept for
// the life of the process.
class SettingsDI {
public:
    SettingsDI() = delete;

    // Over the process's settings table (RepositoryDI::settingsRepository()).
    static SettingsDefaults& settingsDefaults();
    // With the shared settings, the shared data repository and the process's notification centre.
    static NotificationsScheduler& notificationsScheduler();
};
