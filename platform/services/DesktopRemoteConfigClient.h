#pragma once

#include "platform/services/RemoteConfigClient.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

// Remote configuration on the desktop: the "remote" values are a flat JSON object of texts in an
// optional local file; a boolean or a number there reads as its JSON text ("true", "90"). A fetch reads the file on a background thread and activates what it read;
// a missing file is a successful fetch of no values, an unreadable one a failed fetch that keeps
// the values activated before. The completion runs on the main loop. Thread-safe.
class DesktopRemoteConfigClient final : public RemoteConfigClient {
public:
    // An empty path means no file: every fetch activates no values.
    explicit DesktopRemoteConfigClient(std::string valuesPath);
    ~DesktopRemoteConfigClient() override;

    void setMinimumFetchInterval(double seconds) override;
    double minimumFetchInterval() const override;
    void fetchAndActivate(FetchCompletion completion) override;
    std::string stringValue(const std::string& key) const override;

    void setValuesPath(std::string valuesPath);

private:
    struct State;
    std::shared_ptr<State> m;
};

} // namespace platform
