/*
 * Serves remote config values from a public map that tests fill directly. It counts fetch calls
 * and treats fetchIfNeeded and waitForFetch as no-ops that complete at once.
 */
#pragma once

#include "core/RemoteConfigStorage.h"

#include <map>

namespace coretest {

// Remote values from a plain map; the empty text is a value (as on the server).
class MapRemoteConfigStorage final : public RemoteConfigStorage {
public:
    void fetch() override { ++fetches; }
    void fetchIfNeeded() override { }
    rx::Completable waitForFetch(int64_t) override { return rx::Completable::complete(); }

    std::optional<std::string> getOptionalString(const std::string& key) const override
    {
        auto it = values.find(key);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<int64_t> getOptionalInt(const std::string& key) const override
    {
        auto text = getOptionalString(key);
        // An empty text is present but gives no integer; other texts go through parseInteger.
        return text && !text->empty() ? parseInteger(*text) : std::nullopt;
    }
    std::optional<bool> getOptionalBool(const std::string& key) const override
    {
        auto text = getOptionalString(key);
        // Every present text, including the empty one, goes to parseBool.
        return text ? parseBool(*text) : std::nullopt;
    }

    std::map<std::string, std::string> values;
    // Incremented only by fetch.
    int fetches = 0;
};

} // namespace coretest
