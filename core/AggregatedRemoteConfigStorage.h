#pragma once

#include "core/RemoteConfigStorage.h"

#include <memory>
#include <vector>

class FirebaseRemoteConfigStorage;
class ServerRemoteConfigStorage;

// Both remote sources in order of precedence: the outside service first, then the server, then the
// caller's default. So the server fills in keys the outside service lacks or holds as the empty text.
class AggregatedRemoteConfigStorage final : public RemoteConfigStorage {
public:
    AggregatedRemoteConfigStorage(std::shared_ptr<FirebaseRemoteConfigStorage> firebaseStorage,
        std::shared_ptr<ServerRemoteConfigStorage> serverStorage);

    void fetch() override;
    void fetchIfNeeded() override;
    // Both waits at once: the outside source's for at most min(t, 4) seconds, the server's for t.
    rx::Completable waitForFetch(int64_t timeoutSeconds) override;

    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    std::optional<std::string> getOptionalString(const std::string& key) const override;
    std::optional<int64_t> getOptionalInt(const std::string& key) const override;
    std::optional<bool> getOptionalBool(const std::string& key) const override;

    FirebaseRemoteConfigStorage& firebaseStorage() const { return *m_firebaseStorage; }
    ServerRemoteConfigStorage& serverStorage() const { return *m_serverStorage; }
    const std::vector<std::shared_ptr<RemoteConfigStorage>>& storages() const { return m_storages; }

private:
    std::vector<std::shared_ptr<RemoteConfigStorage>> m_storages;
    std::shared_ptr<FirebaseRemoteConfigStorage> m_firebaseStorage;
    std::shared_ptr<ServerRemoteConfigStorage> m_serverStorage;
};
