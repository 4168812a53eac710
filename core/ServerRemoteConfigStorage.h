#pragma once

#include "core/RemoteConfigStorage.h"
#include "platform/rx/Disposable.h"

#include <map>
#include <mutex>

class RemoteConfigService;

// Remote values from the product's server, cached in the preference store so that they apply from
// the first moment of the next launch. A fetch runs the request in the background and applies its
// result on the main loop; the map in use is replaced as a whole and read under a lock, since
// getters run on the main thread and in background pipelines alike. The empty text is a value
// here, not an absence (for text reads).
class ServerRemoteConfigStorage final : public SourceRemoteConfigStorage {
public:
    ServerRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, RemoteConfigService& remoteConfigService);

    // One server request at a time: a fetch while one runs does nothing.
    void fetch() override;

    std::map<std::string, std::string> config() const;
    bool isFetching() const;

protected:
    std::optional<std::string> rawValue(const std::string& key) const override;
    bool isEmptyTextAbsent() const override { return false; }

private:
    void finishFetch(std::optional<std::map<std::string, std::string>> config);

    RemoteConfigService& m_remoteConfigService;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_config;
    bool m_isFetching = false;
    rx::DisposeBag m_disposeBag;
};
