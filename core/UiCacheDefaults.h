#pragma once

#include "core/BaseDefaults.h"
#include "core/CategoryWordOrder.h"

#include <map>
#include <string>

// Cached values of the interface: the server's remote configuration and the fetched-once flags of
// the remote-configuration sources. One shared instance, no state; thread-safe.
class UiCacheDefaults : public BaseDefaults {
public:
    static UiCacheDefaults& shared();

    // The JSON text under "server_remote_config" (default "{}") as a text-to-text map; an
    // unreadable text, or one that is not an object of texts, gives an empty map.
    std::map<std::string, std::string> serverRemoteConfig() const;
    void setServerRemoteConfig(const std::map<std::string, std::string>& config);

    // The order under "category_word_order_" + the id; `fallback` when missing or naming no order.
    CategoryWordOrder categoryWordOrder(const std::string& categoryId, CategoryWordOrder fallback) const;
    void setCategoryWordOrder(const std::string& categoryId, CategoryWordOrder order);
    void setLastServerRemoteConfigFetchTimestamp(int64_t unixSeconds);

    // "remote_config_fetched_once_<source>"
    bool isRemoteConfigFetchedOnce(const std::string& source) const;
    void setRemoteConfigFetchedOnce(const std::string& source);
};
