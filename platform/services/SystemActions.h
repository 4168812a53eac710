#pragma once

#include <functional>
#include <string>

namespace platform {

namespace kit {
class Window;
}

// Hand-offs to the rest of the desktop: opening an address and asking for an in-app rating.
// Thread-safe.
class SystemActions {
public:
    virtual ~SystemActions() = default;

    // What became of an address handed on: true once the desktop's opener took it, false when
    // nothing opens it (no opener, or the opener failed). Called on the main loop.
    using OpenUrlResult = std::function<void(bool opened)>;

    // True when openUrl would hand the address on: http and https while the desktop has an opener,
    // mailto and the bundle's declared schemes while the desktop names a handler for them.
    virtual bool canOpenUrl(const std::string& url) = 0;
    // Opens the address when canOpenUrl holds for it and tells `result` whether it was opened; the
    // caller says so to the learner when it was not.
    virtual void openUrl(const std::string& url, OpenUrlResult result) = 0;
    // Opens the address; one the desktop cannot open is reported with reportOpenUrlFailure.
    void openUrl(const std::string& url);
    // Whether the platform has an in-app rating prompt to ask for. The desktop has none: the caller
    // opens the store's review page instead.
    virtual bool canRequestReview() = 0;
    // Asks for the in-app rating prompt where canRequestReview holds; whether anything is shown is
    // the platform's decision.
    virtual void requestReview() = 0;
};

// The process's actions: the desktop ones unless a test installed others (not owned; nullptr
// restores the default).
SystemActions& systemActions();
void setSystemActions(SystemActions* actions);

// Tells the learner that an address could not be opened: runs the notice on the main loop. Any
// thread.
void reportOpenUrlFailure(const std::string& url);
// The notice: by default an alert over the key window's top screen that says the link could not be
// opened and shows its address. An empty function restores the default.
using OpenUrlFailureNotice = std::function<void(const std::string& url)>;
void setOpenUrlFailureNotice(OpenUrlFailureNotice notice);
// The "Cannot open the link" alert saying `message`, over the top screen of `window` (the key window
// when null); false when there is no screen to show it on. Main thread.
bool showLinkFailedAlert(kit::Window* window, const std::string& message);

} // namespace platform
