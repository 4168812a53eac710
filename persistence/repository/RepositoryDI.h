#pragma once

class DataRepository;
class ExtraWordFieldsFiller;
class SettingsRepository;
class WordService;

// The persistence layer's shared services, each made once on first use from any thread and kept
// for the life of the process.
class RepositoryDI {
public:
    RepositoryDI() = delete;

    static ExtraWordFieldsFiller& extraWordFieldsFiller();
    // Its missing audio content is fetched through wordService().
    static DataRepository& dataRepository();
    static WordService& wordService();
    // Also installed as the process's SettingsTable on first use.
    static SettingsRepository& settingsRepository();
};
