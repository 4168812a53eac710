/*
 * Builds the persistence layer's shared services as function-local statics, so each is made once,
 * on its first call, even under concurrent calls. The data repository and the word service share
 * one defaults object, and the data repository and extraWordFieldsFiller() share one filler.
 */
#include "persistence/repository/RepositoryDI.h"

#include "core/AccountDefaults.h"
#include "core/BaseDefaults.h"
#include "persistence/repository/WordService.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"

namespace {

const BaseDefaults& settingsDefaults()
{
    static const BaseDefaults settings;
    return settings;
}

std::shared_ptr<ExtraWordFieldsFiller> sharedFiller()
{
    static auto filler = std::make_shared<ExtraWordFieldsFiller>();
    return filler;
}

} // namespace

ExtraWordFieldsFiller& RepositoryDI::extraWordFieldsFiller()
{
    return *sharedFiller();
}

DataRepository& RepositoryDI::dataRepository()
{
    static DataRepository& repository = [] () -> DataRepository& {
        static DataRepository instance(settingsDefaults(), sharedFiller());
        // The fetcher calls wordService() only when audio is fetched, so building the repository
        // does not build the word service.
        instance.setAudioFetcher([](const std::string& id, const std::optional<std::string>& variant) {
            return wordService().getAudio(id, variant);
        });
        return instance;
    }();
    return repository;
}

WordService& RepositoryDI::wordService()
{
    static WordService service(AccountDefaults::shared(), settingsDefaults());
    return service;
}

SettingsRepository& RepositoryDI::settingsRepository()
{
    static SettingsRepository& repository = [] () -> SettingsRepository& {
        auto& shared = SettingsRepository::shared();
        // The shared repository is installed as the SettingsTable only when none is set, so an
        // earlier install is kept.
        if (!SettingsTable::shared())
            SettingsTable::setShared(&shared);
        return shared;
    }();
    return repository;
}
