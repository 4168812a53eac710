#include "platform/services/SystemActions.h"

#include "platform/base/Log.h"

#include <atomic>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool isWebAddress(const std::string& url)
{
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

class DesktopSystemActions final : public SystemActions {
public:
    void openUrl(const std::string& url) override
    {
        if (!isWebAddress(url))
            return;
        // The address is one argument of the opener, never part of a shell command.
        std::thread([url] {
            std::string program = "xdg-open";
            char* argv[] = { program.data(), const_cast<char*>(url.c_str()), nullptr };
            pid_t pid = 0;
            if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
                int status = 0;
                waitpid(pid, &status, 0);
            }
        }).detach();
    }

    void requestReview() override { log("Rating requested"); }
};

std::atomic<SystemActions*> g_actions { nullptr };

} // namespace

SystemActions& systemActions()
{
    if (auto* actions = g_actions.load(std::memory_order_acquire))
        return *actions;
    static DesktopSystemActions* desktop = new DesktopSystemActions();
    return *desktop;
}

void setSystemActions(SystemActions* actions)
{
    g_actions.store(actions, std::memory_order_release);
}

} // namespace platform
