/*
 * Adapts the outside remote-configuration client to the shared remote-config storage: construction
 * readies the client, fetch reports progress and then the outcome through the status subject, and
 * values are read straight from the client.
 */
#include "core/FirebaseRemoteConfigStorage.h"

#include "core/Analytics.h"
#include "platform/services/RemoteConfigClient.h"

FirebaseRemoteConfigStorage::FirebaseRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, FirebaseInitializer& initializer)
    : SourceRemoteConfigStorage(uiCacheDefaults, "firebase")
{
    // The initializer runs before any client call, so the client is configured before the fetch
    // interval is set on it.
    initializer.initialize();
    platform::remoteConfigClient().setMinimumFetchInterval(kMinimumFetchIntervalSeconds);
}

void FirebaseRemoteConfigStorage::fetch()
{
    setStatus(RemoteConfigLastFetchStatus::Progress);
    // The subject is shared state: the completion stays safe whenever the client calls it.
    auto subject = statusSubject();
    platform::remoteConfigClient().fetchAndActivate([subject](platform::RemoteConfigClient::FetchStatus status, std::optional<std::string> error) {
        // Any error text counts as a failure even when the status is not Error; every other status
        // reads as Success.
        const bool failed = error.has_value() || status == platform::RemoteConfigClient::FetchStatus::Error;
        subject.onNext(failed ? RemoteConfigLastFetchStatus::Failed : RemoteConfigLastFetchStatus::Success);
    });
}

std::optional<std::string> FirebaseRemoteConfigStorage::rawValue(const std::string& key) const
{
    return platform::remoteConfigClient().stringValue(key);
}
