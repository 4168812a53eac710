#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/DeviceProfile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class TestDriver;
class ViewController;
class Window;
}

namespace gallery {

struct GalleryOptions {
    std::string screenshot; // empty: open a desktop window
    bool dark = false;
    double scale = 0;       // of the screenshot; 0 keeps the device's own
    std::optional<platform::kit::DeviceProfile> profile;
};

// A gallery's own flag: how many arguments it took (1 for a bare flag, 2 with its value), 0 when it
// does not know the flag. `value` is the next argument, or null at the end.
using ExtraFlag = std::function<int(const std::string& flag, const char* value)>;

// Reads --screenshot FILE, --scale N, --dark, --device NAME (or --device=NAME) and --help, and hands
// every other flag to `extra`. Returns the exit status when the program is to stop at once (help,
// an unknown flag, an unknown device).
std::optional<int> parseGalleryOptions(int argc, char** argv, const char* usage, GalleryOptions& options,
    const ExtraFlag& extra = {});

// A page's name (for --page) and title (for --list).
struct PageName {
    std::string name;
    std::string title;
};

// parseGalleryOptions with --page NAME and --list beside the gallery's own flags: --list prints every
// page's name and title. `pageIndex` is set to the page named, the first without --page. Returns the
// exit status when the program is to stop at once (a listing, no pages, an unknown page, or as
// parseGalleryOptions).
std::optional<int> parseGalleryPage(int argc, char** argv, const char* usage, GalleryOptions& options,
    const std::vector<PageName>& pages, std::size_t& pageIndex, const ExtraFlag& extra = {});

// The same over a gallery's own page list (anything with `name` and `title`): sets `page`.
template <class Page>
std::optional<int> parseGalleryPage(int argc, char** argv, const char* usage, GalleryOptions& options,
    const std::vector<Page>& pages, const Page*& page, const ExtraFlag& extra = {})
{
    std::vector<PageName> names;
    names.reserve(pages.size());
    for (const auto& p : pages)
        names.push_back({ p.name, p.title });
    std::size_t index = 0;
    if (auto status = parseGalleryPage(argc, argv, usage, options, names, index, extra))
        return status;
    page = &pages[index];
    return std::nullopt;
}

// The application and the window a gallery shows its pages in, light or dark as asked (without
// --dark a desktop window follows the desktop's style). A screenshot run draws offscreen on virtual
// time, so animations run to their end before the picture.
class GalleryWindow {
public:
    GalleryWindow(int argc, char** argv, const GalleryOptions& options);
    ~GalleryWindow();
    GalleryWindow(const GalleryWindow&) = delete;
    GalleryWindow& operator=(const GalleryWindow&) = delete;

    platform::kit::Window& window() { return *m_window; }
    // The virtual time of a screenshot run; null for a desktop window.
    platform::VirtualTime* virtualTime() { return m_time ? &*m_time : nullptr; }

private:
    std::optional<platform::VirtualTime> m_time;
    std::unique_ptr<platform::kit::Window> m_window;
};

// A page made of a root screen and an optional staging step (taps, typing) run over it.
struct GalleryPage {
    std::function<std::unique_ptr<platform::kit::ViewController>()> make;
    std::function<void(platform::kit::ViewController& root, platform::kit::TestDriver& driver)> stage;
};

// Shows `page` as the window's root. A screenshot run keeps background work on the virtual main loop
// (so the picture shows what the screen loaded): half a second, the staging step, a second and a
// half, then the picture. Otherwise a desktop window titled `title` opens and the staging step runs
// once it is up. Returns the exit status.
int showGalleryPage(GalleryWindow& galleryWindow, const GalleryOptions& options, const GalleryPage& page, const char* title);

// Writes the window's picture to `path`: 0, or 1 with a message.
int writeGalleryScreenshot(platform::kit::Window& window, const std::string& path, double scale = 0);

} // namespace gallery
