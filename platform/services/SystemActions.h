#pragma once

#include <string>

namespace platform {

// Hand-offs to the rest of the desktop: opening a web address and asking for an in-app rating.
// Thread-safe.
class SystemActions {
public:
    virtual ~SystemActions() = default;

    // Opens an http or https address in the user's browser; other addresses are ignored.
    virtual void openUrl(const std::string& url) = 0;
    // Asks for the in-app rating prompt; whether anything is shown is the platform's decision.
    virtual void requestReview() = 0;
};

// The process's actions: the desktop ones unless a test installed others (not owned; nullptr
// restores the default).
SystemActions& systemActions();
void setSystemActions(SystemActions* actions);

} // namespace platform
