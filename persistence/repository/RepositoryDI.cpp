#include "persistence/repository/RepositoryDI.h"

#include "core/BaseDefaults.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"

namespace {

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
    static const BaseDefaults settings;
    static DataRepository repository(settings, sharedFiller(), RandomSource::system());
    return repository;
}

SettingsRepository& RepositoryDI::settingsRepository()
{
    static SettingsRepository& repository = [] () -> SettingsRepository& {
        auto& shared = SettingsRepository::shared();
        if (!SettingsTable::shared())
            SettingsTable::setShared(&shared);
        return shared;
    }();
    return repository;
}
