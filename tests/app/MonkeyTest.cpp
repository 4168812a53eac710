// The monkey: the application wired as it runs, in an offscreen window on virtual time over a fresh
// data folder (so the seed database), fed random taps, drags, swipes, wheel turns, keys, text, back
// and close events from a seeded generator. A run passes when it ends without a crash or a
// sanitizer report; a failure prints its seed, so the same run can be replayed.
//
//   monkey_test [--seed N | --seed random] [--steps N] [--device NAME] [--verbose] [--screenshot FILE]
//
// LEXAFY_MONKEY_SEED and LEXAFY_MONKEY_STEPS stand in for the flags.

#include "app/AppWiring.h"

#include "core/Environment.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Control.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/media/RecordingMedia.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/FakeAppleSignIn.h"
#include "platform/services/FakeGoogleSignIn.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "platform/services/RecordingCloudContainer.h"
#include "platform/services/RecordingFilePicker.h"
#include "platform/services/RecordingLocalNotifications.h"
#include "platform/services/RecordingMailComposer.h"
#include "platform/services/RecordingShareSheet.h"
#include "platform/services/RecordingSystemActions.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "ui/UiUtils.h"

#include <cxxabi.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace platform::kit;
namespace fs = std::filesystem;

namespace {

// What a failure prints: the seed and the last steps, from fixed buffers (a crash may have broken
// the heap).
struct Journal {
    char replay[256] = {};
    static constexpr size_t kLines = 24;
    std::array<std::array<char, 160>, kLines> lines {};
    size_t next = 0;

    void note(const char* text)
    {
        std::snprintf(lines[next % kLines].data(), lines[0].size(), "%s", text);
        ++next;
    }
    void print() const
    {
        auto out = [](const char* s) { (void)!::write(2, s, std::strlen(s)); };
        out("\nmonkey: FAILED. The last steps:\n");
        size_t first = next > kLines ? next - kLines : 0;
        for (size_t i = first; i < next; ++i) {
            out("  ");
            out(lines[i % kLines].data());
            out("\n");
        }
        out(replay);
    }
};

Journal g_journal;

#if defined(__SANITIZE_ADDRESS__)
void onDeath() { g_journal.print(); }
#endif

void onSignal(int signal)
{
    g_journal.print();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string className(const ViewController& vc)
{
    const char* mangled = typeid(vc).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

bool isShown(const View& v, const Window& window)
{
    for (const View* x = &v; x; x = x->superview()) {
        if (x->isHidden() || x->alpha() <= 0.01 || !x->isUserInteractionEnabled())
            return false;
        if (x == &window)
            return true;
    }
    return false;
}

class Monkey {
public:
    Monkey(Window& window, platform::DesktopAppLifecycle& lifecycle, uint64_t seed, bool verbose)
        : m_window(window)
        , m_lifecycle(lifecycle)
        , m_rng(seed)
        , m_verbose(verbose)
        , m_image(window.bounds().size, 1)
    {
    }

    void run(int steps)
    {
        for (m_step = 0; m_step < steps; ++m_step) {
            step();
            noteScreen();
            if (m_step % 20 == 19)
                m_window.renderFrame(m_image.painter(), 1, true);
        }
    }

    const std::set<std::string>& screens() const { return m_screens; }

private:
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return uniform(0, 1) < p; }

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[160];
        int head = std::snprintf(text, sizeof text, "%5d ", m_step);
        va_list args;
        va_start(args, format);
        std::vsnprintf(text + head, sizeof text - size_t(head), format, args);
        va_end(args);
        g_journal.note(text);
        if (m_verbose)
            std::fprintf(stderr, "%s\n", text);
    }

    Size size() const { return m_window.bounds().size; }
    Point anywhere() { return { uniform(1, size().width - 1), uniform(1, size().height - 1) }; }

    // Moves the clock on, often by less than an animation takes, so input lands on moving screens.
    void settle()
    {
        double t = chance(0.3) ? 0 : chance(0.8) ? uniform(0.01, 0.5) : uniform(0.5, 3);
        advance(t);
    }

    void advance(double seconds)
    {
        platform::mainLoop().advance(platform::seconds(seconds));
        m_window.layoutIfNeeded();
    }

    void touch(TouchPhase phase, Point p)
    {
        m_window.sendTouch(phase, p);
        m_window.layoutIfNeeded();
    }

    void tapAt(Point p, double hold = 0.05)
    {
        touch(TouchPhase::Began, p);
        advance(hold);
        touch(TouchPhase::Ended, p);
    }

    void dragAlong(Point from, Point to, int steps, double duration)
    {
        touch(TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            advance(duration / steps);
            touch(TouchPhase::Moved, from + (to - from) * (double(i) / steps));
        }
        if (chance(0.05))
            touch(TouchPhase::Cancelled, to);
        else
            touch(TouchPhase::Ended, to);
    }

    // Views a finger would aim at: controls, cells and whatever has a gesture recogniser.
    std::vector<View*> targets(View* within = nullptr)
    {
        std::vector<View*> out;
        Rect screen = m_window.bounds();
        std::function<void(View*)> walk = [&](View* v) {
            if (v->isHidden() || v->alpha() <= 0.01 || !v->isUserInteractionEnabled())
                return;
            bool aimed = !v->gestureRecognizers().empty() || dynamic_cast<Control*>(v) != nullptr
                || std::strstr(v->className(), "Cell") != nullptr;
            if (aimed && v != &m_window) {
                Rect r = v->convertTo(v->bounds(), nullptr).intersection(screen);
                if (r.width() >= 2 && r.height() >= 2)
                    out.push_back(v);
            }
            for (auto& s : v->subviews())
                walk(s.get());
        };
        walk(within ? within : &m_window);
        return out;
    }

    Point visibleCenter(const View& v)
    {
        Rect r = v.convertTo(v.bounds(), nullptr).intersection(m_window.bounds());
        return { r.minX() + r.width() * uniform(0.3, 0.7), r.minY() + r.height() * uniform(0.3, 0.7) };
    }

    View* findByClass(View& root, const char* name)
    {
        if (std::strcmp(root.className(), name) == 0 && isShown(root, m_window))
            return &root;
        for (auto& s : root.subviews())
            if (View* v = findByClass(*s, name))
                return v;
        return nullptr;
    }

    void tapTarget()
    {
        auto all = targets();
        if (all.empty())
            return tapPoint();
        View* v = all[size_t(pick(int(all.size())))];
        Point p = visibleCenter(*v);
        log("tap %s at %.0f,%.0f", v->className(), p.x, p.y);
        tapAt(p);
    }

    void tapPoint()
    {
        Point p = anywhere();
        log("tap at %.0f,%.0f", p.x, p.y);
        tapAt(p);
    }

    void longPress()
    {
        auto all = targets();
        Point p = all.empty() ? anywhere() : visibleCenter(*all[size_t(pick(int(all.size())))]);
        double hold = uniform(0.6, 1.5);
        log("press at %.0f,%.0f for %.1f s", p.x, p.y, hold);
        tapAt(p, hold);
    }

    void scrollDrag()
    {
        Point from = anywhere();
        Point to { from.x + uniform(-20, 20), std::clamp(from.y + uniform(-500, 500), 0.0, size().height) };
        int steps = 2 + pick(12);
        double duration = uniform(0.05, 0.8);
        log("drag %.0f,%.0f to %.0f,%.0f in %.2f s", from.x, from.y, to.x, to.y, duration);
        dragAlong(from, to, steps, duration);
    }

    void swipe()
    {
        Point from = anywhere();
        double dx = (chance(0.5) ? 1 : -1) * uniform(80, size().width * 0.9);
        Point to { std::clamp(from.x + dx, 0.0, size().width), from.y + uniform(-30, 30) };
        log("swipe %.0f,%.0f to %.0f,%.0f", from.x, from.y, to.x, to.y);
        dragAlong(from, to, 3 + pick(4), uniform(0.05, 0.2));
    }

    void swipeDown()
    {
        Point from { uniform(40, size().width - 40), uniform(40, 200) };
        Point to { from.x, from.y + uniform(200, size().height * 0.8) };
        log("swipe down from %.0f,%.0f", from.x, from.y);
        dragAlong(from, to, 5 + pick(6), uniform(0.1, 0.5));
    }

    void wheel()
    {
        Point p = anywhere();
        Point delta { chance(0.2) ? uniform(-80, 80) : 0, uniform(-400, 400) };
        log("wheel at %.0f,%.0f by %.0f,%.0f", p.x, p.y, delta.x, delta.y);
        m_window.sendScroll(p, delta);
        m_window.layoutIfNeeded();
    }

    void key()
    {
        static const char* const keys[] = { "Return", "Escape", "Backspace", "Tab", "Shift+Tab", "Delete", "Left", "Right", "Up", "Down",
            "Shift+Left", "Shift+Right", "Home", "End", "Ctrl+A", "Ctrl+C", "Ctrl+X", "Ctrl+V" };
        const char* k = keys[pick(int(std::size(keys)))];
        log("key %s", k);
        if (std::strcmp(k, "Backspace") == 0)
            m_window.sendKey("Backspace");
        else
            m_window.sendKey(k);
        m_window.layoutIfNeeded();
    }

    void text()
    {
        static const char* const words[] = { "Haus", "ä", "ß", "Straße", "часы", "время", "ü", " ", "12", "0", "999999",
            "e", "Çok", "ğ", "a,b", "\"q\"", "%", "'", "Ж", "🙂", "x\xCC\x88", "long text that goes on and on and on" };
        int n = 1 + pick(3);
        std::string typed;
        for (int i = 0; i < n; ++i)
            typed += words[pick(int(std::size(words)))];
        log("type \"%s\"", typed.c_str());
        m_window.sendText(typed);
        m_window.layoutIfNeeded();
    }

    void back()
    {
        ViewController* top = topViewController(m_window);
        NavigationController* navigation = dynamic_cast<NavigationController*>(top);
        if (!navigation && top)
            navigation = top->navigationController();
        if (!navigation || navigation->viewControllers().size() < 2) {
            // An edge swipe, as a learner would go back.
            Point from { 2, uniform(150, size().height - 150) };
            log("edge swipe");
            dragAlong(from, { uniform(120, size().width), from.y }, 6, uniform(0.1, 0.4));
            return;
        }
        bool animated = chance(0.8);
        log("back (%s)", animated ? "animated" : "at once");
        navigation->popViewController(animated);
    }

    void close()
    {
        ViewController* top = topViewController(m_window);
        if (!top || !top->presentingViewController()) {
            log("close: nothing presented");
            return;
        }
        bool animated = chance(0.7);
        log("close %s (%s)", className(*top).c_str(), animated ? "animated" : "at once");
        top->dismiss(animated);
    }

    void tab()
    {
        View* bar = findByClass(m_window, "CustomTabBar");
        if (!bar)
            return tapTarget();
        auto buttons = targets(bar);
        if (buttons.empty())
            return;
        View* v = buttons[size_t(pick(int(buttons.size())))];
        log("tab %s", v->className());
        tapAt(visibleCenter(*v));
    }

    void wait()
    {
        double t = chance(0.9) ? uniform(0.3, 3) : uniform(10, 120);
        log("wait %.1f s", t);
        advance(t);
    }

    void lifecycle()
    {
        log("minimise and restore");
        m_lifecycle.windowStateChanged(platform::WindowState::Minimized);
        advance(uniform(0.1, 5));
        m_lifecycle.windowStateChanged(platform::WindowState::Restored);
        m_lifecycle.windowStateChanged(platform::WindowState::Activated);
    }

    void step()
    {
        struct Action {
            int weight;
            void (Monkey::*run)();
        };
        static const Action actions[] = {
            { 40, &Monkey::tapTarget }, { 6, &Monkey::tapPoint }, { 3, &Monkey::longPress }, { 8, &Monkey::scrollDrag },
            { 6, &Monkey::swipe }, { 3, &Monkey::swipeDown }, { 4, &Monkey::wheel }, { 5, &Monkey::key },
            { 6, &Monkey::text }, { 5, &Monkey::back }, { 5, &Monkey::close }, { 6, &Monkey::tab }, { 4, &Monkey::wait },
            { 1, &Monkey::lifecycle },
        };
        int total = 0;
        for (const auto& a : actions)
            total += a.weight;
        ViewController* topBefore = topViewController(m_window);
        int roll = pick(total);
        for (const auto& a : actions) {
            if (roll < a.weight) {
                (this->*a.run)();
                break;
            }
            roll -= a.weight;
        }
        platform::mainLoop().runUntilIdle();
        // A sheet or alert that just came up is often closed again while it still slides in.
        ViewController* top = topViewController(m_window);
        if (top != topBefore && top && top->presentingViewController() && chance(0.3)) {
            advance(chance(0.5) ? 0 : uniform(0.01, 0.3));
            close();
            platform::mainLoop().runUntilIdle();
        }
        settle();
    }

    void noteScreen()
    {
        ViewController* top = topViewController(m_window);
        for (ViewController* vc = top; vc;) {
            m_screens.insert(className(*vc));
            auto* navigation = dynamic_cast<NavigationController*>(vc);
            vc = navigation ? navigation->topViewController() : nullptr;
        }
    }

    Window& m_window;
    platform::DesktopAppLifecycle& m_lifecycle;
    std::mt19937_64 m_rng;
    bool m_verbose;
    ImagePainter m_image;
    int m_step = 0;
    std::set<std::string> m_screens;
};

uint64_t randomSeed()
{
    std::random_device device;
    return (uint64_t(device()) << 32 | device()) % 1'000'000'000'000ULL;
}

int usage()
{
    std::fprintf(stderr, "usage: monkey_test [--seed N | --seed random] [--steps N] [--device NAME] [--verbose] [--screenshot FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string seedText = std::getenv("LEXAFY_MONKEY_SEED") ? std::getenv("LEXAFY_MONKEY_SEED") : "1";
    int steps = std::getenv("LEXAFY_MONKEY_STEPS") ? std::atoi(std::getenv("LEXAFY_MONKEY_STEPS")) : 400;
    std::string device;
    std::string screenshot;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--steps" || arg == "--device" || arg == "--screenshot") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--seed")
                seedText = value;
            else if (arg == "--steps")
                steps = std::atoi(value.c_str());
            else if (arg == "--device")
                device = value;
            else
                screenshot = value;
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            return usage();
        }
    }
    uint64_t seed = 0;
    if (seedText == "random") {
        seed = randomSeed();
    } else {
        char* end = nullptr;
        seed = std::strtoull(seedText.c_str(), &end, 10);
        if (!end || *end)
            return usage();
    }
    // The device follows the seed unless one is named.
    static const char* const devices[] = { "phone", "phone-notch", "phone-small", "tablet" };
    if (device.empty())
        device = devices[seed % std::size(devices)];
    auto profile = DeviceProfile::named(device);
    if (!profile)
        return usage();
    std::snprintf(g_journal.replay, sizeof g_journal.replay,
        "monkey: seed %llu; replay with: monkey_test --seed %llu --steps %d --device %s\n", (unsigned long long)seed,
        (unsigned long long)seed, steps, device.c_str());
    std::fprintf(stderr, "monkey: seed %llu, %d steps on %s\n", (unsigned long long)seed, steps, device.c_str());
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(onDeath);
#endif
    for (int s : { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL })
        std::signal(s, onSignal);

    // A fresh data folder: the start-up installs the seed database there.
    const fs::path root = fs::temp_directory_path() / ("lexafy-monkey-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::AppFolders::configure(root);
    platform::configureDesktopServices(root.string());
    Application::ensure(argc, argv);
    // Most runs start as a learner who chose a native language before; every fifth meets the
    // first start's questions.
    static const char* const languages[] = { "RUS", "ENG", "TUR" };
    if (seed % 5 != 4)
        platform::PreferenceStore::standard().setString("native_language", languages[seed / 5 % std::size(languages)]);

    // Virtual time; work meant for other threads runs on the main loop, so a seed replays exactly.
    platform::VirtualTime time(1777975200.0);
    time.loop().bindToCurrentThread();
    rx::BackgroundOnMainLoop background;
    platform::SeededRandom random(seed);
    platform::setRandomSource(&random);

    // Nothing leaves the process: no browser, mail program, speech or sound, no files picked.
    platform::RecordingAnalyticsClient analytics;
    platform::RecordingLocalNotifications notifications;
    platform::RecordingSystemActions systemActions;
    platform::RecordingShareSheet shareSheet;
    platform::RecordingMailComposer mail;
    platform::RecordingFilePicker filePicker;
    platform::RecordingCloudContainer cloud;
    platform::FakeGoogleSignIn google;
    platform::FakeAppleSignIn apple;
    platform::media::RecordingSpeechSynthesizer speech;
    platform::media::RecordingMp3PlayerFactory mp3;
    platform::media::RecordingAudioSession audioSession;
    platform::setAnalyticsClient(&analytics);
    platform::setLocalNotifications(&notifications);
    platform::setSystemActions(&systemActions);
    platform::setShareSheet(&shareSheet);
    platform::setMailComposer(&mail);
    platform::setFilePicker(&filePicker);
    platform::setCloudContainer(&cloud);
    platform::setGoogleSignIn(&google);
    platform::setAppleSignIn(&apple);
    platform::media::setSpeechSynthesizer(&speech);
    platform::media::setMp3PlayerFactory(&mp3);
    platform::media::setAudioSession(&audioSession);

    // As main() wires the application.
    Environment::setNativeScreenSize(int(profile->pixelSize().width), int(profile->pixelSize().height));
    app::wireServices();
    bool startupFailed = false;
    shellOpeners().startupFailureAcknowledged = [&] { startupFailed = true; };
    // The window and its scene go as the program ends, the way statics go at exit: after every
    // static made later than them (the kit's and the screens' own), so the teardown calls out into
    // a process that is ending. The data folder goes after them.
    static fs::path dataFolder = root;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dataFolder, ec);
    });
    struct Session {
        std::optional<AppDelegate> appDelegate;
        std::optional<Window> window;
        std::optional<SceneDelegate> scene;
    };
    static Session session;
    session.appDelegate.emplace();
    session.appDelegate->onLaunch();
    Window& window = session.window.emplace(*profile);
    window.makeKey();
    window.setSystemStyle(seed % 2 ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
    UiUtils::setupNavigationBarAppearance();
    auto& lifecycle = platform::desktopAppLifecycle();
    lifecycle.setLaunchItems({});
    session.scene.emplace(&window).configureScene({}, lifecycle);
    lifecycle.windowStateChanged(platform::WindowState::Shown);
    for (int i = 0; i < 100; ++i) {
        time.advanceSeconds(0.1);
        window.layoutIfNeeded();
    }
    int status = 0;
    {
        Monkey monkey(window, lifecycle, seed, verbose);
        monkey.run(steps);
        if (!screenshot.empty())
            window.snapshotToPng(screenshot);
        if (startupFailed) {
            std::fprintf(stderr, "monkey: the start-up failed\n");
            status = 1;
        }
        std::fprintf(stderr, "monkey: %zu screens seen:", monkey.screens().size());
        for (const auto& name : monkey.screens())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
    }
    time.runUntilIdle();
    g_journal.note("teardown at exit");
    if (status == 0)
        std::fprintf(stderr, "monkey: seed %llu passed its steps; the teardown follows\n", (unsigned long long)seed);
    else
        std::fprintf(stderr, "%s", g_journal.replay);
    // The doubles above stay alive: exit() leaves main's locals in place.
    std::exit(status);
}
