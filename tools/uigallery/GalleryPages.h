#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class TestDriver;
class ViewController;
}

// The gallery's pages. A source file adds its own with a static GalleryPageRegistration; the
// gallery lists them by name. Main thread.
namespace uigallery {

struct GalleryPage {
    std::string name; // "--page NAME"
    std::string title;
    // The page's screen.
    std::function<std::unique_ptr<platform::kit::ViewController>()> make;
    // Brings the page into the state its screenshot shows (opens a dialog, scrolls); optional.
    std::function<void(platform::kit::ViewController& screen, platform::kit::TestDriver& driver)> stage;
};

std::vector<GalleryPage>& galleryPages();

struct GalleryPageRegistration {
    explicit GalleryPageRegistration(GalleryPage page) { galleryPages().push_back(std::move(page)); }
};

// A plain screen in the theme's background with a title line, for pages to build on.
std::unique_ptr<platform::kit::ViewController> makeBackdrop(const std::string& title);

} // namespace uigallery
