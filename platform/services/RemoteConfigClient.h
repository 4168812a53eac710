#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The outside remote-configuration client: fetches values, activates them, answers a key as text
// (the empty text for a key it does not hold). Thread-safe.
class RemoteConfigClient {
public:
    enum class FetchStatus { SuccessFetchedFromRemote, SuccessUsingPreFetchedData, Error };
    // The outcome and, for failures, a message.
    using FetchCompletion = std::function<void(FetchStatus, std::optional<std::string>)>;

    virtual ~RemoteConfigClient() = default;

    virtual void setMinimumFetchInterval(double seconds) = 0;
    virtual double minimumFetchInterval() const = 0;
    // The completion runs later, on the main loop, never inside this call.
    virtual void fetchAndActivate(FetchCompletion completion) = 0;
    virtual std::string stringValue(const std::string& key) const = 0;
};

// The process's client: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
RemoteConfigClient& remoteConfigClient();
void setRemoteConfigClient(RemoteConfigClient* client);

} // namespace platform
