/*
 * Holds one lazily built slot per service. Each accessor runs its builder under that slot's own
 * once-flag, then returns the same object for the rest of the process. Builders call the accessors
 * of their collaborators: building remoteConfig builds the storage first, and the storage in turn
 * builds the remote-config service. Each slot has a separate flag, so a builder that calls another
 * accessor never re-enters its own flag.
 */
#include "core/DI.h"

#include "core/AccountDefaults.h"
#include "core/AggregatedRemoteConfigStorage.h"
#include "core/Analytics.h"
#include "core/FirebaseRemoteConfigStorage.h"
#include "core/RatingDefaults.h"
#include "core/RemoteConfig.h"
#include "core/RemoteConfigService.h"
#include "core/ServerRemoteConfigStorage.h"
#include "core/UiCacheDefaults.h"
#include "platform/base/TaskQueue.h"

namespace {

// One slot per service: built once under its own flag, never released.
template<class T>
struct Slot {
    platform::OnceFlag once;
    T* instance = nullptr;

    template<class Make>
    T& get(Make make)
    {
        // The pointer is written inside the once-call, so every caller that returns from
        // dispatchOnce sees it set. The object is made with new and never deleted.
        platform::dispatchOnce(once, [&] { instance = make(); });
        return *instance;
    }
};

Slot<RatingDefaults> g_ratingDefaults;
Slot<RemoteConfigService> g_remoteConfigService;
Slot<AggregatedRemoteConfigStorage> g_remoteConfigStorage;
Slot<RemoteConfig> g_remoteConfig;

} // namespace

RatingDefaults& DI::ratingDefaults()
{
    return g_ratingDefaults.get([] { return new RatingDefaults(); });
}

RemoteConfigService& DI::remoteConfigService()
{
    return g_remoteConfigService.get([] { return new RemoteConfigService(AccountDefaults::shared()); });
}

AggregatedRemoteConfigStorage& DI::remoteConfigStorage()
{
    return g_remoteConfigStorage.get([] {
        // The Firebase-backed storage is made first; the server-backed one then reuses the single
        // remote-config service from its own slot.
        auto firebase = std::make_shared<FirebaseRemoteConfigStorage>(UiCacheDefaults::shared(), FirebaseInitializer::shared());
        auto& service = remoteConfigService();
        auto server = std::make_shared<ServerRemoteConfigStorage>(UiCacheDefaults::shared(), service);
        return new AggregatedRemoteConfigStorage(std::move(firebase), std::move(server));
    });
}

RemoteConfig& DI::remoteConfig()
{
    return g_remoteConfig.get([] {
        auto& storage = remoteConfigStorage();
        // The container keeps the storage for the whole process; the shared handle does not own it.
        std::shared_ptr<RemoteConfigStorage> handle(&storage, [](RemoteConfigStorage*) {});
        return new RemoteConfig(std::move(handle), AccountDefaults::shared());
    });
}
