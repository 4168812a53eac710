// The kit gallery: every kit element on one screen, in a desktop window or rendered to a PNG.
//
//   gallery [--device NAME] [--dark] [--screenshot FILE [--scale N]] [--window-shot FILE]

#include "tools/gallery/GalleryView.h"

#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Image.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace platform::kit;

namespace {

// Icons the gallery shows.
struct GalleryIcon {
    // The key looked up in, and added to, the shared icon map. `kind` and `value` become that
    // entry's single field, e.g. {"ic_close":{"material":"close"}}.
    const char* name;
    const char* kind; // "material" or "emoji"
    const char* value;
};
// Entries are written to the JSON object in this order, and a name the map already holds is left
// out.
constexpr GalleryIcon kGalleryIcons[] = {
    { "ic_close", "material", "close" },
    { "ic_settings", "material", "settings" },
    { "ic_check", "material", "check_circle" },
    { "ic_heart", "material", "favorite" },
    { "ic_book", "material", "menu_book" },
    { "ic_star", "material", "star" },
    { "ic_play", "material", "play_arrow" },
    { "ic_volume", "material", "volume_up" },
    { "ic_chevron", "material", "chevron_right" },
    { "ic_translate", "material", "translate" },
    { "ic_language", "material", "language" },
    { "ic_public", "material", "public" },
    { "cat_ic_animals", "emoji", "🐶" },
    { "cat_ic_food", "emoji", "🍎" },
    { "cat_ic_travel", "emoji", "🚆" },
    { "cat_ic_home", "emoji", "🏠" },
    { "cat_ic_sport", "emoji", "⚽" },
    { "cat_ic_music", "emoji", "🎵" },
};

// Adds the gallery's icons the bundle's icon map lacks; names it already has keep their entries.
void loadIcons()
{
    IconMap& shared = IconMap::shared();
    std::string json;
    for (const GalleryIcon& icon : kGalleryIcons) {
        if (shared.find(icon.name))
            continue;
        // The first missing icon opens the object with "{" and each later one is preceded by a
        // comma, so two missing icons give {"a":{...},"b":{...}}.
        json += json.empty() ? "{" : ",";
        json += std::string("\"") + icon.name + "\":{\"" + icon.kind + "\":\"" + icon.value + "\"}";
    }
    // When the map already has every name, nothing is written, so the object is closed and loaded
    // only when it holds at least one entry.
    if (!json.empty())
        shared.loadJson(json + "}");
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    std::string windowShot;
    // Claims --window-shot FILE as two arguments. A bare --window-shot at the end of the line
    // returns 0, so the shared parser treats it as unknown and prints the usage.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag != "--window-shot" || !value)
            return 0;
        windowShot = value;
        return 2;
    };
    if (auto status = gallery::parseGalleryOptions(argc, argv,
            "usage: gallery [--device NAME] [--dark] [--screenshot FILE [--scale N]] [--window-shot FILE]", options, own))
        return *status;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    loadIcons();
    // The view fills the window and follows its size through the autoresizing mask.
    auto* gallery = window.addSubview(std::make_unique<gallery::GalleryView>());
    gallery->setFrame(window.bounds());
    gallery->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Screenshot run: a first layout gives the intro frames to start from, and two virtual seconds
    // let the entrance animations finish before the picture is taken.
    if (auto* time = galleryWindow.virtualTime()) {
        window.layoutIfNeeded();
        gallery->playIntro();
        time->advanceSeconds(2);
        return gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    WindowHost host(window, "Lexafy Kit Gallery");
    host.show();
    gallery->playIntro();
    // The touches start at 1 s. Ten moves follow 30 ms apart, each 9,3 points further along, so
    // the card ends 90,30 away at 1.3 s. It is photographed at 1.8 s while still held, released at
    // that same offset, and the program quits at 2.6 s.
    if (!windowShot.empty()) {
        // A scripted look at the real window: drag the card part way, photograph, let go, quit.
        auto& loop = platform::mainLoop();
        // The card is found by its accessibility identifier, not by a pointer held by the view.
        View* card = window.viewWithAccessibilityIdentifier("card");
        Point start = card->center();
        loop.postAfter(platform::seconds(1.0), [&window, start] { window.sendTouch(TouchPhase::Began, start); });
        for (int i = 1; i <= 10; ++i)
            loop.postAfter(platform::seconds(1.0 + 0.03 * i), [&window, start, i] {
                window.sendTouch(TouchPhase::Moved, start + Point { 9.0 * i, 3.0 * i });
            });
        // `windowShot` and `host` are captured by reference; both live in main until exec returns.
        loop.postAfter(platform::seconds(1.8), [&host, &windowShot, &window, start] {
            bool ok = host.grabToPng(windowShot);
            // The frame count printed beside the result shows how many frames the window drew
            // before the shot.
            std::fprintf(stderr, "window shot %s: %s (%d frames)\n", windowShot.c_str(), ok ? "written" : "failed", window.frameCount());
            window.sendTouch(TouchPhase::Ended, start + Point { 90, 30 });
        });
        loop.postAfter(platform::seconds(2.6), [] { WindowHost::quit(); });
    }
    return host.exec();
}
