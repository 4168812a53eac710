/*
 * Writes each analytics event and user property as one JSON object per line, appended to a local
 * file under the mutex held by the shared State. logEvent and setUserProperty build the line with
 * a millisecond timestamp from the current clock, and State::append does all file work: it creates
 * the parent folders, moves a file at or past maxBytes to the path plus ".1", appends, then
 * narrows permissions to the owner. configure only sets a flag. setLogPath can change or empty the
 * path at any time, and an empty path makes append return before touching the disk.
 */
#include "platform/services/DesktopAnalyticsClient.h"

#include "platform/base/Clock.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace platform {

namespace fs = std::filesystem;

struct DesktopAnalyticsClient::State {
    mutable std::mutex mutex;
    std::string path;
    std::uintmax_t maxBytes;
    bool configured = false;

    void append(const nlohmann::json& line)
    {
        std::lock_guard lock(mutex);
        if (path.empty())
            return;
        std::error_code error;
        const fs::path file(path);
        fs::create_directories(file.parent_path(), error);
        // The size check runs before the write, so the file may pass maxBytes by one line. With
        // the 512 KiB default, a 524,300-byte file is renamed and the next line starts a fresh
        // file. A missing file sets `error`, so no rename is tried.
        if (auto size = fs::file_size(file, error); !error && size >= maxBytes) {
            fs::rename(file, fs::path(path + ".1"), error);
        }
        std::ofstream out(file, std::ios::app | std::ios::binary);
        if (!out)
            return;
        out << line.dump() << '\n';
        out.close();
        // Like the rest of the data root, the log is for the user alone.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    }
};

DesktopAnalyticsClient::DesktopAnalyticsClient(std::string logPath, std::uintmax_t maxBytes)
    : m(std::make_unique<State>())
{
    m->path = std::move(logPath);
    m->maxBytes = maxBytes;
}

DesktopAnalyticsClient::~DesktopAnalyticsClient() = default;

void DesktopAnalyticsClient::configure(const ServiceOptions&)
{
    std::lock_guard lock(m->mutex);
    m->configured = true;
}

bool DesktopAnalyticsClient::isConfigured() const
{
    std::lock_guard lock(m->mutex);
    return m->configured;
}

void DesktopAnalyticsClient::setLogPath(std::string logPath)
{
    std::lock_guard lock(m->mutex);
    m->path = std::move(logPath);
}

void DesktopAnalyticsClient::logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters)
{
    nlohmann::json line { { "ts", currentClock().unixMillis() }, { "event", name } };
    if (parameters) {
        // An array of pairs keeps the order the caller built.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [key, value] : *parameters)
            std::visit([&](const auto& v) { list.push_back(nlohmann::json::array({ key, v })); }, value);
        line["params"] = std::move(list);
    }
    m->append(line);
}

void DesktopAnalyticsClient::setUserProperty(const std::string& name, const std::string& value)
{
    m->append(nlohmann::json { { "ts", currentClock().unixMillis() }, { "user_property", name }, { "value", value } });
}

} // namespace platform
