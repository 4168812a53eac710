#pragma once

#include "core/RemoteConfigStorage.h"

class FirebaseInitializer;

// Remote values of the outside remote-configuration service. Construction configures the outside
// client once (FirebaseInitializer) and sets its minimum fetch interval to one hour. The client
// answers a key it does not hold with the empty text, so the empty text always counts as absent.
// A second fetch while one runs starts another client request. Values and status may be read from
// any thread.
class FirebaseRemoteConfigStorage final : public SourceRemoteConfigStorage {
public:
    static constexpr double kMinimumFetchIntervalSeconds = 3600;

    FirebaseRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, FirebaseInitializer& initializer);

    void fetch() override;

protected:
    std::optional<std::string> rawValue(const std::string& key) const override;
    bool isEmptyTextAbsent() const override { return true; }
};
