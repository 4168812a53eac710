/*
 * Combines two remote-config storages behind one interface. fetch and fetchIfNeeded go to both,
 * waitForFetch waits on both, and each typed getter returns the first value found in storage
 * order.
 */
#include "core/AggregatedRemoteConfigStorage.h"

#include "core/FirebaseRemoteConfigStorage.h"
#include "core/ServerRemoteConfigStorage.h"

#include <algorithm>

// m_storages is declared before the two members that take the pointers by move, so it copies them
// while they are still set.
AggregatedRemoteConfigStorage::AggregatedRemoteConfigStorage(std::shared_ptr<FirebaseRemoteConfigStorage> firebaseStorage,
    std::shared_ptr<ServerRemoteConfigStorage> serverStorage)
    : m_storages { firebaseStorage, serverStorage }
    , m_firebaseStorage(std::move(firebaseStorage))
    , m_serverStorage(std::move(serverStorage))
{
}

void AggregatedRemoteConfigStorage::fetch()
{
    for (const auto& storage : m_storages)
        storage->fetch();
}

void AggregatedRemoteConfigStorage::fetchIfNeeded()
{
    for (const auto& storage : m_storages)
        storage->fetchIfNeeded();
}

rx::Completable AggregatedRemoteConfigStorage::waitForFetch(int64_t timeoutSeconds)
{
    // The first storage waits at most 4 seconds, or less if t is smaller, and the second waits the
    // full t. andAlso completes when both have completed.
    return m_firebaseStorage->waitForFetch(std::min<int64_t>(timeoutSeconds, 4)).andAlso(m_serverStorage->waitForFetch(timeoutSeconds));
}

std::string AggregatedRemoteConfigStorage::getString(const std::string& key, const std::string& defaultValue) const
{
    return getOptionalString(key).value_or(defaultValue);
}

std::optional<std::string> AggregatedRemoteConfigStorage::getOptionalString(const std::string& key) const
{
    for (const auto& storage : m_storages) {
        // The first storage to return a value wins; later storages are not asked.
        if (auto value = storage->getOptionalString(key))
            return value;
    }
    return std::nullopt;
}

std::optional<int64_t> AggregatedRemoteConfigStorage::getOptionalInt(const std::string& key) const
{
    for (const auto& storage : m_storages) {
        if (auto value = storage->getOptionalInt(key))
            return value;
    }
    return std::nullopt;
}

std::optional<bool> AggregatedRemoteConfigStorage::getOptionalBool(const std::string& key) const
{
    for (const auto& storage : m_storages) {
        if (auto value = storage->getOptionalBool(key))
            return value;
    }
    return std::nullopt;
}
