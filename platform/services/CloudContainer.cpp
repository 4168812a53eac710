/*
 * Lets the process reach one cloud container and makes a local folder act as the cloud.
 * cloudContainer() prefers the pointer given to setCloudContainer, else builds one desktop
 * container from configure's folder or, without configure, the environment. startDownloading
 * copies a placeholder's bytes to the item on a worker, and waitForItem polls on the main loop
 * until the item appears or time runs out.
 */
#include "platform/services/CloudContainer.h"

#include "platform/base/RunLoop.h"
#include "platform/base/TaskQueue.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr Duration kPollInterval = milliseconds(250);

// Atomic with release on store and acquire on load, so a container installed on one thread is seen
// whole by callers on another.
std::atomic<CloudContainer*> g_container { nullptr };
std::mutex g_defaultMutex;
std::optional<std::filesystem::path> g_defaultFolder;
// Tells configure(nullopt), meaning no cloud, apart from no configure call at all, which falls
// back to the environment.
bool g_defaultConfigured = false;

} // namespace

std::string cloudContainerIdentifier(const std::string& bundleIdentifier)
{
    return "iCloud." + bundleIdentifier;
}

std::filesystem::path placeholderPath(const std::filesystem::path& item)
{
    return item.parent_path() / ("." + item.filename().string() + ".icloud");
}

std::optional<std::filesystem::path> itemPathOfPlaceholder(const std::filesystem::path& placeholder)
{
    const std::string name = placeholder.filename().string();
    const std::string suffix = ".icloud";
    // The name must be longer than the dot plus ".icloud" (8 characters), so "..icloud" is refused
    // rather than giving an empty item name.
    if (name.size() <= 1 + suffix.size() || name.front() != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    // Drops the leading dot and the suffix: ".notes.txt.icloud" (17 characters) keeps substr(1,
    // 9), "notes.txt".
    return placeholder.parent_path() / name.substr(1, name.size() - 1 - suffix.size());
}

std::optional<std::filesystem::path> cloudFolderFromArguments(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--cloud-dir" && i + 1 < argc)
            return std::filesystem::path(argv[i + 1]);
        if (argument.rfind("--cloud-dir=", 0) == 0)
            return std::filesystem::path(argument.substr(12));
    }
    if (const char* env = std::getenv("LEXAFY_CLOUD_DIR"); env && *env)
        return std::filesystem::path(env);
    return std::nullopt;
}

CloudContainer& cloudContainer()
{
    if (auto* container = g_container.load(std::memory_order_acquire))
        return *container;
    // Built once, under the mutex, and kept for the process, so a later configure has no effect;
    // with (0, nullptr) only the environment is read.
    static DesktopCloudContainer* desktop = [] {
        std::lock_guard lock(g_defaultMutex);
        return new DesktopCloudContainer(g_defaultConfigured ? g_defaultFolder : cloudFolderFromArguments(0, nullptr));
    }();
    return *desktop;
}

void setCloudContainer(CloudContainer* container)
{
    g_container.store(container, std::memory_order_release);
}

void DesktopCloudContainer::configure(std::optional<std::filesystem::path> folder)
{
    std::lock_guard lock(g_defaultMutex);
    g_defaultFolder = std::move(folder);
    g_defaultConfigured = true;
}

DesktopCloudContainer::DesktopCloudContainer(std::optional<std::filesystem::path> folder, Executor* worker)
    : m_folder(std::move(folder))
    , m_worker(worker)
{
}

std::optional<std::filesystem::path> DesktopCloudContainer::containerUrl(const std::string& identifier)
{
    if (!m_folder || identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." || identifier == "..")
        return std::nullopt;
    return *m_folder / identifier;
}

FileStatus DesktopCloudContainer::startDownloading(const std::filesystem::path& item)
{
    std::filesystem::path target = item;
    std::filesystem::path placeholder = placeholderPath(item);
    // Accepts the placeholder or the item: either way target ends as the item's path and
    // placeholder as its ".icloud" twin.
    if (auto fromPlaceholder = itemPathOfPlaceholder(item)) {
        target = *fromPlaceholder;
        placeholder = item;
    }
    if (files::exists(target))
        return FileStatus::success();
    if (!files::exists(placeholder))
        return FileStatus::failure("No cloud item at " + target.string());
    Executor& worker = m_worker ? *m_worker : BackgroundPool::shared();
    worker.post([placeholder, target] {
        // A copy under a hidden name first, then one rename: the item appears whole or not at all.
        const std::filesystem::path partial = target.parent_path() / ("." + target.filename().string() + ".download");
        // Failures come back through ec instead of throwing; the placeholder then stays and the
        // partial file goes, so a later call can retry.
        std::error_code ec;
        std::filesystem::copy_file(placeholder, partial, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec)
            std::filesystem::rename(partial, target, ec);
        if (!ec)
            std::filesystem::remove(placeholder, ec);
        else
            std::filesystem::remove(partial, ec);
    });
    // Success means the copy was queued, not done; waitForItem tells when the item has arrived.
    return FileStatus::success();
}

void DesktopCloudContainer::waitForItem(const std::filesystem::path& item, Duration limit, std::function<void(bool)> completion)
{
    // Posting first makes the completion run on the main loop, and never inside this call,
    // whatever thread calls it.
    RunLoop::main().post([item, limit, completion = std::move(completion)]() mutable {
        RunLoop& loop = RunLoop::main();
        if (files::exists(item)) {
            completion(true);
            return;
        }
        struct Wait {
            std::function<void(bool)> completion;
            Cancellable timer;
            TimePoint deadline {};
        };
        auto wait = std::make_shared<Wait>();
        wait->completion = std::move(completion);
        wait->deadline = loop.clock().monotonic() + limit;
        wait->timer = loop.repeat(kPollInterval, [wait, item, &loop] {
            if (!wait->completion)
                return;
            const bool arrived = files::exists(item);
            // Keeps polling while the item is missing and the deadline is ahead; a 1 s limit gives
            // about four 250 ms ticks before false.
            if (!arrived && loop.clock().monotonic() < wait->deadline)
                return;
            // Cancelled, moved out and cleared before the call, so a late tick finds no completion
            // and it runs once.
            wait->timer.cancel();
            auto fn = std::move(wait->completion);
            wait->completion = nullptr;
            fn(arrived);
        });
    });
}

} // namespace platform
