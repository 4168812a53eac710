/*
 * Reads remote configuration from a local JSON file into a mutex-guarded map of strings and
 * provides a process-wide client. fetchAndActivate copies the path under the lock, parses the file
 * without holding it, then swaps in the new map under the lock and posts the completion to the
 * main run loop. remoteConfigClient returns an installed override, or else a lazily created
 * default.
 */
#include "platform/services/DesktopRemoteConfigClient.h"

#include "platform/base/AppFolders.h"
#include "platform/base/RunLoop.h"
#include "platform/services/DesktopServices.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

// Set by setRemoteConfigClient; null makes remoteConfigClient fall back to the default client. The
// release store and acquire load let a reader see the installed object fully constructed.
std::atomic<RemoteConfigClient*> g_client { nullptr };

} // namespace

// After construction, every field is read or written only while holding mutex.
struct DesktopRemoteConfigClient::State {
    mutable std::mutex mutex;
    std::string path;
    double minimumFetchInterval = 43200;
    std::map<std::string, std::string> active;
};

DesktopRemoteConfigClient::DesktopRemoteConfigClient(std::string valuesPath)
    : m(std::make_shared<State>())
{
    m->path = std::move(valuesPath);
}

DesktopRemoteConfigClient::~DesktopRemoteConfigClient() = default;

void DesktopRemoteConfigClient::setMinimumFetchInterval(double seconds)
{
    std::lock_guard lock(m->mutex);
    m->minimumFetchInterval = seconds;
}

double DesktopRemoteConfigClient::minimumFetchInterval() const
{
    std::lock_guard lock(m->mutex);
    return m->minimumFetchInterval;
}

void DesktopRemoteConfigClient::setValuesPath(std::string valuesPath)
{
    std::lock_guard lock(m->mutex);
    m->path = std::move(valuesPath);
}

void DesktopRemoteConfigClient::fetchAndActivate(FetchCompletion completion)
{
    std::string path;
    {
        std::lock_guard lock(m->mutex);
        path = m->path;
    }
    FetchStatus status = FetchStatus::SuccessFetchedFromRemote;
    std::optional<std::string> error;
    std::map<std::string, std::string> values;
    std::error_code missing;
    // If exists() fails, it sets missing and the file counts as absent, so the fetch succeeds with
    // an empty map and clears the active values.
    if (!path.empty() && std::filesystem::exists(path, missing)) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream buffer;
        buffer << file.rdbuf();
        auto json = nlohmann::json::parse(buffer.str(), nullptr, false);
        if (!file || json.is_discarded() || !json.is_object()) {
            status = FetchStatus::Error;
            error = "The remote configuration file is not a JSON object.";
        } else {
            // For {"a":"x","b":true,"c":90,"d":null} the map becomes a→x, b→true, c→90, and d is
            // skipped.
            for (const auto& [key, value] : json.items()) {
                // A file written by hand may say true or 90 where the service sends "true" or
                // "90": those are read as their text. Other kinds carry no value.
                if (value.is_string())
                    values[key] = value.get<std::string>();
                else if (value.is_boolean() || value.is_number())
                    values[key] = value.dump();
            }
        }
    }
    // Only a successful fetch replaces the active map, so an unreadable file leaves the earlier
    // values active.
    if (status != FetchStatus::Error) {
        std::lock_guard lock(m->mutex);
        m->active = std::move(values);
    }
    // The completion is moved into the posted task and runs later on the main loop, after the file
    // was read on the calling thread.
    if (completion)
        RunLoop::main().post([completion = std::move(completion), status, error] { completion(status, error); });
}

std::string DesktopRemoteConfigClient::stringValue(const std::string& key) const
{
    std::lock_guard lock(m->mutex);
    auto it = m->active.find(key);
    return it == m->active.end() ? std::string() : it->second;
}

DesktopRemoteConfigClient& defaultDesktopRemoteConfigClient()
{
    // Under the process's data root unless configureDesktopServices points elsewhere.
    static DesktopRemoteConfigClient* client = new DesktopRemoteConfigClient(desktopRemoteConfigPath(AppFolders::shared().root().string()));
    // Allocated once and never deleted, so the reference stays valid through static destruction.
    return *client;
}

RemoteConfigClient& remoteConfigClient()
{
    if (auto* client = g_client.load(std::memory_order_acquire))
        return *client;
    return defaultDesktopRemoteConfigClient();
}

void setRemoteConfigClient(RemoteConfigClient* client)
{
    g_client.store(client, std::memory_order_release);
}

} // namespace platform
