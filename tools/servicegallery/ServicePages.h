#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class TestDriver;
class ViewController;
}

// The services gallery's pages. Main thread.
namespace servicegallery {

struct ServicePage {
    std::string name; // "--page NAME"
    std::string title;
    // Opens the page's sheet above the backdrop and brings it into the state its picture shows.
    std::function<void(platform::kit::ViewController& backdrop, platform::kit::TestDriver& driver)> stage;
};

const std::vector<ServicePage>& servicePages();
// Speech, MP3 playback and the reminder's alert and banner.
std::vector<ServicePage> mediaPages();

// A plain screen with a title line that the sheets open above.
std::unique_ptr<platform::kit::ViewController> makeBackdrop(const std::string& title);

// The sample folders the pickers and the share sheet show, made on first use and removed at exit.
const std::filesystem::path& sampleFolder();

} // namespace servicegallery
