#pragma once

class AggregatedRemoteConfigStorage;
class RatingDefaults;
class RemoteConfig;
class RemoteConfigService;

// The application-wide services of this layer, each created once on first read from any thread
// and kept for the life of the process (concurrent first reads wait for the one construction and
// see the same object). Collaborators are created first, under their own guards. The stateless
// shared instances (AccountDefaults::shared(), UiCacheDefaults::shared(),
// FirebaseInitializer::shared(), SettingsTable::shared()) are used where a service needs them.
// Services of the layers above are made by their own containers.
class DI {
public:
    DI() = delete;

    static RatingDefaults& ratingDefaults();
    static RemoteConfigService& remoteConfigService();
    // Constructing it configures the outside analytics client (once per process) and reads the
    // cached server configuration.
    static AggregatedRemoteConfigStorage& remoteConfigStorage();
    static RemoteConfig& remoteConfig();
};
