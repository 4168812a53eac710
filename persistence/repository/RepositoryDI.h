#pragma once

class DataRepository;
class ExtraWordFieldsFiller;
class SettingsRepository;

// The persistence layer's shared services, each made once on first use from any thread and kept
// for the life of the process.
class RepositoryDI {
public:
    RepositoryDI() = delete;

    static ExtraWordFieldsFiller& extraWordFieldsFiller();
    static DataRepository& dataRepository();
    // Also installed as the process's SettingsTable on first use.
    static SettingsRepository& settingsRepository();
};
