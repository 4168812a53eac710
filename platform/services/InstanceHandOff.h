#pragma once

#include "platform/services/AppLifecycle.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// One running instance per data root. The first start claims the root and listens on a Unix socket
// only its user can reach; a later start on the same root finds it, passes its quick action or file
// (or, with neither, just that it was started: the running window comes forward) over the socket
// and exits.
//
//     auto handOff = InstanceHandOff::claim(dataRoot);
//     if (handOff && !handOff->isPrimary())
//         return handOff->send(items) ? 0 : 1;
//     if (handOff)
//         handOff->setReceiver([](const LaunchItems& items) { desktopAppLifecycle().receiveHandOff(items); });
//
// Messages are checked on arrival: exactly one quick-action id, one absolute path shorter than
// 4 KiB or a plain start (no items), from a peer of the same user; anything else is dropped. The receiver runs on the main loop.
// Destroying the primary stops listening and removes the socket.
class InstanceHandOff {
public:
    static constexpr size_t kMaximumPathBytes = 4096;

    // Nothing (with the reason logged) when the socket folder is unusable.
    static std::unique_ptr<InstanceHandOff> claim(const std::filesystem::path& dataRoot);
    // The private folder for the sockets: $XDG_RUNTIME_DIR, else /tmp/lexafy-<uid> (created 0700, and
    // refused when another user owns it or others may enter it).
    static std::optional<std::filesystem::path> socketFolder();

    ~InstanceHandOff();
    InstanceHandOff(const InstanceHandOff&) = delete;
    InstanceHandOff& operator=(const InstanceHandOff&) = delete;

    bool isPrimary() const;
    // From a later start: true once the running instance took the items. A quick action goes before
    // a file; with neither the running instance is told of the start alone.
    bool send(const LaunchItems& items);
    void setReceiver(std::function<void(const LaunchItems&)> receiver);

    // The message a later start sends, and what a received one means (nothing when it is not
    // exactly one valid item or a plain start).
    static std::optional<std::string> encode(const LaunchItems& items);
    static std::optional<LaunchItems> decode(const std::string& message);

    struct Impl;

private:
    explicit InstanceHandOff(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace platform
