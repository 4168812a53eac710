#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::kit {
class AlertController;
class View;
class ViewController;
}

// The standard error alert: the localised "error" title, a message and one localised OK button.
// The caller presents it. Main thread.
class AlertFactory {
public:
    using Handler = std::function<void()>;

    static std::unique_ptr<platform::kit::AlertController> errorAlert(const platform::kit::ViewController& presenter,
        const platform::kit::View& sourceView, const std::string& errorDescription, Handler handler);
    static std::unique_ptr<platform::kit::AlertController> messageAlert(const platform::kit::ViewController& presenter,
        const platform::kit::View& sourceView, const std::string& message, Handler handler);
};
