/*
 * Shared setup for the gallery programs: reading the command line into GalleryOptions, making the
 * application and window, showing a page, and writing the picture. parseGalleryOptions runs first
 * and fills in the device profile that GalleryWindow's constructor needs. The window is then built
 * and a page or view is put in it. In a screenshot run, time is advanced on the VirtualTime, and
 * writeGalleryScreenshot audits the texts on screen before saving the PNG. parseGalleryPage adds
 * --page and --list on top of the common parser through the same ExtraFlag hook that single-page
 * programs use.
 */
#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/rx/TestScheduler.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace platform::kit;

namespace gallery {

std::optional<int> parseGalleryOptions(int argc, char** argv, const char* usage, GalleryOptions& options,
    const ExtraFlag& extra)
{
    // Each known flag takes its value by pre-incrementing `i`. A flag that needs a value but is
    // last on the line does not match here; it falls through to `extra` and then to the usage
    // error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only looked at here: a value counts as used only in a branch that advances `i`.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--screenshot" && value) {
            options.screenshot = argv[++i];
        } else if (arg == "--scale" && value) {
            options.scale = std::atof(argv[++i]);
        } else if (arg == "--dark") {
            options.dark = true;
        } else if (arg == "--device" && value) {
            // Skipped because DeviceProfile::fromArguments reads the whole argv below; the
            // --device=NAME form is passed over for the same reason.
            ++i; // read with the profile below
        } else if (arg.starts_with("--device=")) {
        } else if (arg == "--help" || arg == "-h") {
            std::fprintf(stderr, "%s\n", usage);
            // Help prints the usage and stops with status 0; an unknown flag stops with 2.
            return 0;
        } else if (int used = extra ? extra(arg, value) : 0; used > 0) {
            // The loop's own ++i adds the last step. A flag with a value that returns 2 skips its
            // value, and a bare flag that returns 1 leaves `i` where it is.
            i += used - 1;
        } else {
            std::fprintf(stderr, "%s\n", usage);
            return 2;
        }
    }
    std::string error;
    // Runs only once the loop has finished, so --help or a bad flag stops before any device
    // lookup. On failure, `error` holds the message printed below.
    options.profile = DeviceProfile::fromArguments(argc, argv, &error);
    if (!options.profile) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return std::nullopt;
}

std::optional<int> parseGalleryPage(int argc, char** argv, const char* usage, GalleryOptions& options,
    const std::vector<PageName>& pages, std::size_t& pageIndex, const ExtraFlag& extra)
{
    std::string pageName;
    bool list = false;
    // Handles --page and --list first and passes every other flag on to the caller's `extra`.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--page" && value) {
            pageName = value;
            return 2;
        }
        if (flag == "--list") {
            list = true;
            return 1;
        }
        return extra ? extra(flag, value) : 0;
    };
    // A stop status from the common parser is handed back unchanged.
    if (auto status = parseGalleryOptions(argc, argv, usage, options, own))
        return status;
    // --list takes precedence over --page and exits with 0 even when the page list is empty,
    // before the no-pages check.
    if (list) {
        for (const auto& page : pages)
            std::printf("%s\t%s\n", page.name.c_str(), page.title.c_str());
        return 0;
    }
    if (pages.empty()) {
        std::fprintf(stderr, "the gallery has no pages\n");
        return 1;
    }
    // Set before the lookup so that, without --page, the first page is chosen. After an unknown
    // name it also stays 0, alongside status 2.
    pageIndex = 0;
    if (pageName.empty())
        return std::nullopt;
    // With duplicate names, the first match wins.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].name == pageName) {
            pageIndex = i;
            return std::nullopt;
        }
    }
    std::fprintf(stderr, "no page \"%s\" (try --list)\n", pageName.c_str());
    return 2;
}

GalleryWindow::GalleryWindow(int argc, char** argv, const GalleryOptions& options)
{
    const bool screenshot = !options.screenshot.empty();
    // Asks for Qt's offscreen platform only when nothing is set, so a value already in the
    // environment is kept. It has to come before Application::ensure creates the application.
    if (screenshot && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application::ensure(argc, argv);
    // Only a screenshot run gets a VirtualTime; virtualTime() stays null for a desktop window.
    if (screenshot)
        m_time.emplace();
    // Dereferences the profile, so parseGalleryOptions must have returned without a status first.
    m_window = std::make_unique<Window>(*options.profile);
    // --dark always wins. Otherwise a screenshot is light, so pictures do not depend on the
    // machine, and a desktop window takes the desktop's style.
    const UserInterfaceStyle unlessDark = screenshot ? UserInterfaceStyle::Light : WindowHost::desktopStyle();
    m_window->setSystemStyle(options.dark ? UserInterfaceStyle::Dark : unlessDark);
}

// The window goes before the virtual time its animations run on.
GalleryWindow::~GalleryWindow() { m_window.reset(); }

namespace {

// One text found during the walk, with its rectangle already cut to the clip of its ancestors.
struct ShownText {
    std::string text;
    Rect rect; // the drawn text, in window coordinates
};

std::string quoted(const std::string& text)
{
    // At most 60 characters and on one line, so each AUDIT message stays a single line.
    std::string out = text.substr(0, 60);
    for (char& c : out)
        if (c == '\n')
            c = ' ';
    return "\"" + out + "\"";
}

// With LEXAFY_GALLERY_AUDIT set, lists on stderr every text on screen that is cut short (a label
// that ends in an ellipsis, a button title wider than its button) and every pair of texts drawn
// over each other, so a walk through the pages needs no eye for the obvious faults.
void auditTexts(Window& window, const std::string& path)
{
    // Without the variable the whole walk is skipped, and a screenshot costs nothing extra.
    if (!std::getenv("LEXAFY_GALLERY_AUDIT"))
        return;
    std::vector<ShownText> shown;
    const Rect screen = window.bounds();
    // Depth-first in subview order, so a later sibling counts as drawn over earlier ones. The clip
    // narrows only through ancestors that clip to their bounds.
    std::function<void(View&, Rect)> walk = [&](View& view, Rect clip) {
        // Hidden or almost transparent views (alpha under 0.05) are skipped together with all of
        // their subviews.
        if (view.isHidden() || view.alpha() < 0.05)
            return;
        // Converting to a null view gives the frame in window coordinates, the same space as
        // `screen`.
        const Rect frame = view.convertTo(view.bounds(), nullptr);
        if (view.clipsToBounds())
            clip = clip.intersection(frame);
        const Rect visible = clip.intersection(frame);
        // An opaque view drawn later hides the texts under it; a dimming or blurring layer over the
        // whole window (an alert's backdrop, a coach mark) puts them behind it, out of the reading.
        const double alpha = view.backgroundColor().resolved(window.effectiveUserInterfaceStyle()).a;
        // Allows 1 point of slack, so a backdrop that is a fraction of a point short still counts
        // as covering the window.
        const bool overWholeWindow = visible.width() >= screen.width() - 1 && visible.height() >= screen.height() - 1;
        // An opaque view removes the earlier texts it overlaps. A translucent (alpha at least
        // 0.15) or blurring view covering the whole window removes them all. The window itself
        // does neither.
        if (alpha >= 0.99 && &view != &window)
            std::erase_if(shown, [&](const ShownText& t) { return t.rect.intersects(visible); });
        else if (&view != &window && overWholeWindow && (alpha >= 0.15 || dynamic_cast<BlurView*>(&view)))
            shown.clear();
        // Views with a visible area of 1 point or less are not checked, but their subviews are
        // still walked.
        if (visible.width() > 1 && visible.height() > 1) {
            if (auto* label = dynamic_cast<Label*>(&view); label && !label->text().empty()) {
                if (label->isTruncated())
                    std::fprintf(stderr, "AUDIT %s CUT %s\n", path.c_str(), quoted(label->text()).c_str());
                const Size used = label->layout().size();
                // Places the laid-out text inside the frame by alignment. For example, a 200-wide
                // frame with 120 points of centred text starts 40 points in. The text is centred
                // vertically, and its height is capped at the frame's.
                double x = frame.x();
                if (label->textAlignment() == TextAlignment::Center)
                    x += (frame.width() - used.width) / 2;
                else if (label->textAlignment() == TextAlignment::Right)
                    x += frame.width() - used.width;
                const double height = std::min(used.height, frame.height());
                const Rect text { x, frame.y() + (frame.height() - height) / 2, std::min(used.width, frame.width()), height };
                // Reported when the wrapped text needs more than 1 point more height than the
                // label has.
                if (used.height > frame.height() + 1)
                    std::fprintf(stderr, "AUDIT %s TALLER %s (%.0f in %.0f)\n", path.c_str(), quoted(label->text()).c_str(), used.height,
                        frame.height());
                shown.push_back({ label->text(), text.intersection(clip) });
            } else if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
                const auto edges = segments->segmentEdges();
                // Each title is measured in the semibold system font at the control's title size,
                // against the segment's width less 8 with half a point of slack. With edges 0 and
                // 100, a title 92.4 wide passes and one 92.6 wide is reported.
                const Font font = Font::system(segments->titleFontSize(), FontWeight::Semibold);
                for (size_t i = 0; i < segments->titles().size(); ++i) {
                    const double width = measureText(AttributedText(segments->titles()[i]), font, 0).width;
                    if (width > edges[i + 1] - edges[i] - 8 + 0.5)
                        std::fprintf(stderr, "AUDIT %s CUT %s (segment %.0f in %.0f)\n", path.c_str(), quoted(segments->titles()[i]).c_str(),
                            width, edges[i + 1] - edges[i] - 8);
                }
            } else if (auto* button = dynamic_cast<Button*>(&view); button && !button->currentTitle().empty()) {
                // The size the button fits for an empty size gives its natural width, which may
                // exceed the frame by up to 1 point.
                const Size fits = button->sizeThatFits({});
                if (fits.width > frame.width() + 1)
                    std::fprintf(stderr, "AUDIT %s CUT %s (button %.0f in %.0f)\n", path.c_str(), quoted(button->currentTitle()).c_str(),
                        fits.width, frame.width());
            }
        }
        for (const auto& child : view.subviews())
            walk(*child, clip);
    };
    walk(window, screen);
    // Compares every pair of texts still recorded. Texts removed by a covering view are not
    // compared, and overlaps of 2 points or less in either direction are ignored.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Rect both = shown[i].rect.intersection(shown[j].rect);
            if (both.width() > 2 && both.height() > 2)
                std::fprintf(stderr, "AUDIT %s OVERLAP %s / %s\n", path.c_str(), quoted(shown[i].text).c_str(), quoted(shown[j].text).c_str());
        }
}

} // namespace

int writeGalleryScreenshot(Window& window, const std::string& path, double scale)
{
    // The audit reads the same laid-out state the snapshot draws. Its findings go only to stderr
    // and never change the exit status.
    auditTexts(window, path);
    if (window.snapshotToPng(path, scale))
        return 0;
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return 1;
}

int showGalleryPage(GalleryWindow& galleryWindow, const GalleryOptions& options, const GalleryPage& page, const char* title)
{
    using namespace platform::kit;
    Window& window = galleryWindow.window();
    if (galleryWindow.virtualTime()) {
        // Held until the end of this branch, so it covers making the page, staging it and taking
        // the picture.
        rx::BackgroundOnMainLoop background;
        // `make` is called in only one of the two branches, so each run builds its page exactly
        // once.
        setRootViewController(window, page.make());
        TestDriver driver(window);
        window.layoutIfNeeded();
        driver.advance(0.5);
        // The staging step is optional; it receives the controller just set as root and the driver
        // over this window.
        if (page.stage)
            page.stage(*rootViewController(window), driver);
        // Together with the half second before staging, this makes two virtual seconds before the
        // picture.
        driver.advance(1.5);
        return writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    setRootViewController(window, page.make());
    TestDriver driver(window);
    WindowHost host(window, title);
    host.show();
    if (page.stage)
        platform::RunLoop::main().post([&] { page.stage(*rootViewController(window), driver); });
    return host.exec();
}

} // namespace gallery
