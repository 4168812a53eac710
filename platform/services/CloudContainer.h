#pragma once

#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Executor;

// The cloud folder that follows the learner across devices. An item that is in the cloud but not
// yet on this device shows as a placeholder: ".NAME.icloud" beside where NAME will be.
class CloudContainer {
public:
    virtual ~CloudContainer() = default;

    // The container's folder for an identifier ("iCloud." + the bundle identifier), or none when
    // no cloud is set up. Thread-safe.
    virtual std::optional<std::filesystem::path> containerUrl(const std::string& identifier) = 0;
    // Asks for the item of a placeholder (or the item's own path) to be brought onto this device.
    // Thread-safe.
    virtual FileStatus startDownloading(const std::filesystem::path& item) = 0;
    // Calls `completion` on the main loop once `item` exists (true), or after `limit` on the run
    // loop's clock without it (false). Callable from any thread.
    virtual void waitForItem(const std::filesystem::path& item, Duration limit, std::function<void(bool arrived)> completion) = 0;
};

// The process's container: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
CloudContainer& cloudContainer();
void setCloudContainer(CloudContainer* container);

// "iCloud." + bundle identifier.
std::string cloudContainerIdentifier(const std::string& bundleIdentifier);
// ".NAME.icloud" beside NAME, and back (nullopt for a path that is no placeholder).
std::filesystem::path placeholderPath(const std::filesystem::path& item);
std::optional<std::filesystem::path> itemPathOfPlaceholder(const std::filesystem::path& placeholder);

// The desktop cloud folder: "--cloud-dir DIR" on the command line, else LEXAFY_CLOUD_DIR, else none.
std::optional<std::filesystem::path> cloudFolderFromArguments(int argc, const char* const* argv);

// A local folder stands in for the cloud: the container of an identifier is a sub-folder of it.
// A placeholder holds the item's bytes, as a sync program that has them cached would; starting the
// download puts them under the item's name (atomically) on a background thread. Without a folder
// there is no container.
class DesktopCloudContainer final : public CloudContainer {
public:
    // `worker` runs the downloads (the shared background pool when null; not owned).
    explicit DesktopCloudContainer(std::optional<std::filesystem::path> folder, Executor* worker = nullptr);
    std::optional<std::filesystem::path> containerUrl(const std::string& identifier) override;
    FileStatus startDownloading(const std::filesystem::path& item) override;
    void waitForItem(const std::filesystem::path& item, Duration limit, std::function<void(bool)> completion) override;

    // Lets the default container follow the command line (call once at start).
    static void configure(std::optional<std::filesystem::path> folder);

private:
    std::optional<std::filesystem::path> m_folder;
    Executor* m_worker = nullptr;
};

} // namespace platform
