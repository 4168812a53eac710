#pragma once

#include <string>

namespace platform {

// Hand-offs to the rest of the desktop: opening an address and asking for an in-app rating.
// Thread-safe.
class SystemActions {
public:
    virtual ~SystemActions() = default;

    // True when openUrl would hand the address on: http and https while the desktop has an opener,
    // mailto and the bundle's declared schemes while the desktop names a handler for them.
    virtual bool canOpenUrl(const std::string& url) = 0;
    // Opens the address when canOpenUrl holds for it; any other address is ignored.
    virtual void openUrl(const std::string& url) = 0;
    // Asks for the in-app rating prompt; whether anything is shown is the platform's decision.
    virtual void requestReview() = 0;
};

// The process's actions: the desktop ones unless a test installed others (not owned; nullptr
// restores the default).
SystemActions& systemActions();
void setSystemActions(SystemActions* actions);

} // namespace platform
