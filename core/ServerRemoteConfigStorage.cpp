/*
 * Holds remote configuration fetched from the server, seeded at construction from the map the UI
 * cache kept from the last successful fetch. fetch refuses to overlap via m_isFetching, reports
 * Progress, subscribes to the service on the background scheduler and receives results on the main
 * one. finishFetch then swaps in the new map, saves it with a timestamp, and reports Success or
 * Failed. A mutex guards the map and the flag, since values are read from any thread.
 */
#include "core/ServerRemoteConfigStorage.h"

#include "core/RemoteConfigService.h"
#include "core/UiCacheDefaults.h"
#include "platform/base/Clock.h"
#include "platform/rx/Scheduler.h"

ServerRemoteConfigStorage::ServerRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, RemoteConfigService& remoteConfigService)
    : SourceRemoteConfigStorage(uiCacheDefaults, "server")
    , m_remoteConfigService(remoteConfigService)
    , m_config(uiCacheDefaults.serverRemoteConfig())
{
}

void ServerRemoteConfigStorage::fetch()
{
    {
        std::lock_guard lock(m_mutex);
        // While a fetch runs, another call returns at once, with no second Progress status.
        if (m_isFetching)
            return;
        m_isFetching = true;
    }
    setStatus(RemoteConfigLastFetchStatus::Progress);
    // `this` owns the bag that holds the subscription, so the callbacks never outlive it.
    m_remoteConfigService.getRemoteConfig()
        .subscribeOn(rx::schedulers::background())
        .observeOn(rx::schedulers::main())
        .subscribe([this](const std::map<std::string, std::string>& config) { finishFetch(config); },
            [this](const rx::Error&) { finishFetch(std::nullopt); })
        .disposedBy(m_disposeBag);
}

void ServerRemoteConfigStorage::finishFetch(std::optional<std::map<std::string, std::string>> config)
{
    // A failed fetch keeps the previous map, so reads keep answering from the cached or last
    // fetched values.
    if (config) {
        {
            std::lock_guard lock(m_mutex);
            // The in-memory map changes under the lock before it is saved, so readers see the new
            // values as soon as it is set.
            m_config = *config;
        }
        uiCacheDefaults().setLastServerRemoteConfigFetchTimestamp(platform::currentClock().unixSeconds());
        uiCacheDefaults().setServerRemoteConfig(*config);
    }
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the status is published, so a listener reacting to Failed can start a new
        // fetch at once.
        m_isFetching = false;
    }
    setStatus(config ? RemoteConfigLastFetchStatus::Success : RemoteConfigLastFetchStatus::Failed);
}

std::map<std::string, std::string> ServerRemoteConfigStorage::config() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

bool ServerRemoteConfigStorage::isFetching() const
{
    std::lock_guard lock(m_mutex);
    return m_isFetching;
}

std::optional<std::string> ServerRemoteConfigStorage::rawValue(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_config.find(key);
    if (it == m_config.end())
        return std::nullopt;
    return it->second;
}
