#pragma once

#include "ui/BaseController.h"

#include <string>

namespace platform::kit {
class TextView;
}

// The about screen: the application's name and version, the terms and privacy links and the
// support address, in one block of text. Links open in the browser (http, https, mailto only).
// Made and shown by the menu. Main thread.
class AboutViewController : public BaseController {
public:
    platform::kit::TextView* textView = nullptr;

    // The about text as HTML, its pieces escaped.
    static std::string aboutHtml();

    void viewDidLoad() override;
};
