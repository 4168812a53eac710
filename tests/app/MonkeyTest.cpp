// The monkey: the application wired as it runs, in an offscreen window on virtual time over a fresh
// data folder (so the seed database), fed random taps, drags, swipes, wheel turns, keys, text, back
// and close events from a seeded generator. The pickers are answered with files of a small set
// (packages, a word list, a category file, backups, pictures; now and then a cancel or a failure),
// the cloud folder is a local one, the learning cards are dragged and swiped as often as they are
// tapped, and a screen the monkey has been stuck on for a while is left (close, back, its primary
// button). A run passes when it ends without a crash or a sanitizer report, and, with --expect, when
// it reached what it names (a run that has not after its steps goes on, up to twice as many); a
// failure prints its seed, so the same run can be replayed. The end of a run lists the screens
// reached (with the steps spent on each, those pushed inside a tab included) and when it first
// reached the first start's end, an answered learning card, a finished import and a restore.
//
//   monkey_test [--seed N | --seed random] [--steps N] [--device NAME] [--verbose] [--screenshot FILE]
//               [--expect first-start,learning,import,restore]
//
// LEXAFY_MONKEY_SEED and LEXAFY_MONKEY_STEPS stand in for the flags.

#include "app/AppWiring.h"

#include "core/Environment.h"
#include "core/Localization.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Control.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/media/RecordingMedia.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CloudContainer.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/DesktopFilePicker.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/FakeAppleSignIn.h"
#include "platform/services/FakeGoogleSignIn.h"
#include "platform/services/RecordingLocalNotifications.h"
#include "platform/services/RecordingMailComposer.h"
#include "platform/services/RecordingShareSheet.h"
#include "platform/services/RecordingSystemActions.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "tests/support/fixtures/LearnerFiles.h"
#include "transfer/BackupRestore.h"
#include "transfer/BackupRestoreDialogController.h"
#include "ui/UiUtils.h"

#include <cxxabi.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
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

// The class's name without its namespaces ("VocabularyTab", "PickerDialogController<UiLanguage>").
std::string className(const ViewController& vc)
{
    const char* mangled = typeid(vc).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    static const std::string kString = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = out.find(kString); at != std::string::npos; at = out.find(kString, at))
        out.replace(at, kString.size(), "std::string");
    const size_t open = out.find('<');
    const size_t colons = out.rfind("::", open);
    return colons == std::string::npos ? out : out.substr(colons + 2);
}

// Sheets, alerts and dialogs that come and go over a screen.
bool isTransient(const ViewController& vc)
{
    if (dynamic_cast<const AlertController*>(&vc))
        return true;
    const std::string name = className(vc);
    return name.find("Dialog") != std::string::npos || name.find("ActionSheet") != std::string::npos;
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

// The pickers' stand-in. A request waits (nothing is drawn) until the monkey answers it at the end
// of the step that asked; a second request cancels the first, as a picker that closes would.
class MonkeyFilePicker final : public platform::FilePicker {
public:
    struct DocumentRequest {
        platform::DocumentPickerOptions options;
        std::function<void(platform::DocumentPickResult)> completion;
    };

    void pickDocument(ViewController&, platform::DocumentPickerOptions options,
        std::function<void(platform::DocumentPickResult)> completion) override
    {
        cancelWaiting();
        document = DocumentRequest { std::move(options), std::move(completion) };
    }
    void pickPhoto(ViewController&, std::function<void(platform::PhotoPickResult)> completion) override
    {
        cancelWaiting();
        photo = std::move(completion);
    }
    // As the desktop's: access lasts while the file can be opened for reading.
    bool startAccessing(const std::string& path) override { return ::access(path.c_str(), R_OK) == 0; }
    void stopAccessing(const std::string&) override { }

    // Answers on the main loop, never inside the call, as the pickers do.
    void answer(platform::DocumentPickResult result)
    {
        if (auto request = std::exchange(document, std::nullopt))
            platform::mainLoop().post([fn = std::move(request->completion), result = std::move(result)] { fn(result); });
    }
    void answer(platform::PhotoPickResult result)
    {
        if (auto fn = std::exchange(photo, nullptr))
            platform::mainLoop().post([fn = std::move(fn), result = std::move(result)] { fn(result); });
    }
    void cancelWaiting()
    {
        answer(platform::DocumentPickResult { platform::PickOutcome::Cancelled, {}, {} });
        answer(platform::PhotoPickResult { platform::PickOutcome::Cancelled, {}, {} });
    }

    std::optional<DocumentRequest> document;
    std::function<void(platform::PhotoPickResult)> photo;
};

// The analytics events go nowhere; the imports that went through are counted (the import screens
// send "import_<kind>_success").
class MonkeyAnalytics final : public platform::AnalyticsClient {
public:
    void configure(const platform::ServiceOptions&) override { }
    void logEvent(const std::string& name, const std::optional<platform::AnalyticsParameters>&) override
    {
        if (name.starts_with("import_") && name.ends_with("_success"))
            ++imports;
    }
    void setUserProperty(const std::string&, const std::string&) override { }

    std::atomic<int> imports { 0 };
};

// What a run is meant to reach, for --expect.
enum class Milestone { FirstStart, Learning, Import, Restore };
constexpr std::array<std::pair<Milestone, const char*>, 4> kMilestoneNames { { { Milestone::FirstStart, "first-start" },
    { Milestone::Learning, "learning" }, { Milestone::Import, "import" }, { Milestone::Restore, "restore" } } };

std::optional<std::set<Milestone>> parseMilestones(const std::string& text)
{
    std::set<Milestone> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        auto it = std::find_if(kMilestoneNames.begin(), kMilestoneNames.end(),
            [&](const auto& entry) { return name == entry.second; });
        if (it == kMilestoneNames.end())
            return std::nullopt;
        out.insert(it->first);
        start = end + 1;
    }
    return out;
}

class Monkey {
public:
    Monkey(Window& window, platform::DesktopAppLifecycle& lifecycle, MonkeyFilePicker& picker, const MonkeyAnalytics& analytics,
        std::vector<testdata::LearnerFile> files, uint64_t seed, bool verbose)
        : m_window(window)
        , m_lifecycle(lifecycle)
        , m_picker(picker)
        , m_analytics(analytics)
        , m_files(std::move(files))
        , m_rng(seed)
        , m_verbose(verbose)
        , m_image(window.bounds().size, 1)
    {
    }

    // Runs `steps` steps; while something of `expected` is not reached yet, goes on up to
    // `maxSteps`.
    void run(int steps, int maxSteps, const std::set<Milestone>& expected)
    {
        noteScreens();
        // A run that starts on the language step meets the first start's questions.
        const auto first = frontPath();
        m_inFirstStart = std::any_of(first.begin(), first.end(),
            [](ViewController* vc) { return className(*vc) == "ChooseLanguageViewController"; });
        auto missing = [&] {
            return std::any_of(expected.begin(), expected.end(), [&](Milestone m) { return !m_reached.count(m); });
        };
        for (m_step = 0; m_step < steps || (m_step < maxSteps && missing()); ++m_step) {
            step();
            noteScreens();
            if (m_analytics.imports > 0)
                reach(Milestone::Import);
            if (m_step % 20 == 19)
                m_window.renderFrame(m_image.painter(), 1, true);
        }
    }

    int stepsRun() const { return m_step; }

    // The screens reached, each with the number of steps it was on screen.
    const std::map<std::string, int>& screens() const { return m_screens; }
    // The milestones reached, with the step that first reached each.
    const std::map<Milestone, int>& reached() const { return m_reached; }
    void printCounts() const
    {
        std::fprintf(stderr,
            "monkey: %d card touches (%d taps, %d drags, %d swipes; %d cards answered), %d files picked, %d pickers cancelled or "
            "failed, %d escapes from a stuck screen, %d imports, %d restores\n",
            m_cardTaps + m_cardDrags + m_cardSwipes, m_cardTaps, m_cardDrags, m_cardSwipes, m_cardsAnswered, m_picked, m_unpicked,
            m_escapes, m_analytics.imports.load(), m_restores);
    }

private:
    // Steps on one screen after which the monkey leaves it, and the steps between further tries.
    static constexpr int kStuckSteps = 30;
    static constexpr int kStuckRetrySteps = 8;
    // Steps in one tab, whatever screens it went through, after which the monkey makes for another.
    static constexpr int kTabSteps = 80;

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T>
    T* pickOf(const std::vector<T*>& items)
    {
        return items.empty() ? nullptr : items[size_t(pick(int(items.size())))];
    }

    void reach(Milestone milestone) { m_reached.emplace(milestone, m_step); }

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
        View* v = pickOf(targets());
        if (!v)
            return tapPoint();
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
        View* v = pickOf(targets());
        Point p = v ? visibleCenter(*v) : anywhere();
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

    // The navigation stack of the screen in front: the presented one's, or the selected tab's.
    NavigationController* frontNavigation()
    {
        auto path = frontPath();
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (auto* navigation = dynamic_cast<NavigationController*>(*it))
                return navigation;
            if ((*it)->presentingViewController())
                return (*it)->navigationController();
        }
        return nullptr;
    }

    void back()
    {
        NavigationController* navigation = frontNavigation();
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

    // The buttons of the tab bar (the application's own on phones with a notch, the kit's elsewhere),
    // in the order of the tabs.
    std::vector<View*> tabButtons()
    {
        View* bar = findByClass(m_window, "CustomTabBar");
        if (!bar)
            bar = findByClass(m_window, "TabBar");
        std::vector<View*> buttons;
        for (View* v : bar ? targets(bar) : std::vector<View*> {})
            if (v != bar && dynamic_cast<Control*>(v))
                buttons.push_back(v);
        return buttons;
    }

    void tab()
    {
        View* v = pickOf(tabButtons());
        if (!v)
            return tapTarget();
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

    // ---- Learning cards: a drag or a swipe for every tap -------------------------------------------

    // The card on top of the learning stack, when one is on screen and not flying off.
    View* shownCard()
    {
        View* card = findByClass(m_window, "DraggableCardView");
        if (!card)
            return nullptr;
        const Rect r = card->convertTo(card->bounds(), nullptr).intersection(m_window.bounds());
        return r.width() >= 40 && r.height() >= 40 ? card : nullptr;
    }

    void cardAction(View& card)
    {
        const Rect r = card.convertTo(card.bounds(), nullptr).intersection(m_window.bounds());
        const Point center { r.midX(), r.midY() };
        const int roll = pick(4);
        if (roll < 2) {
            ++m_cardTaps;
            Point p = visibleCenter(card);
            log("tap card at %.0f,%.0f", p.x, p.y);
            tapAt(p);
            return;
        }
        // Eight ways off the card; a drag stops short and lets it spring back, a swipe goes past.
        const double angle = pick(8) * std::numbers::pi / 4 + uniform(-0.15, 0.15);
        const bool swipeAway = roll == 3;
        const double distance = (swipeAway ? uniform(0.7, 1.3) : uniform(0.05, 0.3)) * std::max(r.width(), r.height());
        Point from { center.x + uniform(-0.2, 0.2) * r.width(), center.y + uniform(-0.2, 0.2) * r.height() };
        Point to { from.x + std::cos(angle) * distance, from.y + std::sin(angle) * distance };
        platform::WeakPtr<View> held = card.weakPtr();
        if (swipeAway) {
            ++m_cardSwipes;
            log("swipe card %.0f,%.0f to %.0f,%.0f", from.x, from.y, to.x, to.y);
            dragAlong(from, to, 4 + pick(6), uniform(0.08, 0.4));
        } else {
            ++m_cardDrags;
            log("drag card %.0f,%.0f to %.0f,%.0f", from.x, from.y, to.x, to.y);
            dragAlong(from, to, 3 + pick(8), uniform(0.1, 1.0));
        }
        // A card that flew off has left the window once its animation ran.
        advance(1.0);
        platform::mainLoop().runUntilIdle();
        // Gone from a stack that is still there: answered, not carried off with its screen.
        if ((!held || !held->window()) && findByClass(m_window, "KolodaView")) {
            ++m_cardsAnswered;
            reach(Milestone::Learning);
        }
    }

    // ---- The restore sheet: a storage row for every other action ----------------------------------

    // The storage rows (iCloud, Google Drive, a file) of the restore sheet in front, if it is there.
    // A learner who opened it mostly says where the backup comes from; random taps alone mostly land
    // beside the sheet and close it.
    std::vector<View*> restoreSheetRows()
    {
        auto* sheet = dynamic_cast<BackupRestoreDialogController*>(topViewController(m_window));
        View* view = sheet ? sheet->viewIfLoaded() : nullptr;
        if (!view || sheet->action != BackupRestoreAction::restore)
            return {};
        std::vector<View*> rows;
        for (View* v : targets(view))
            if (std::strcmp(v->className(), "ButtonAdapterDelegateCell") == 0)
                rows.push_back(v);
        return rows;
    }

    // Reads the sheet until it has slid in (a touch on a sheet still moving misses its row), then
    // taps one of its storage rows.
    void restoreSheetAction()
    {
        advance(uniform(0.5, 1.0));
        auto rows = restoreSheetRows();
        if (rows.empty())
            return;
        // Mostly the last row, a file: the cloud holds a backup for two seeds in three only, and no
        // Google Drive is set up here.
        auto last = std::max_element(rows.begin(), rows.end(), [](View* a, View* b) {
            return a->convertTo(a->bounds(), nullptr).minY() < b->convertTo(b->bounds(), nullptr).minY();
        });
        View* row = chance(0.6) ? *last : pickOf(rows);
        Point p = visibleCenter(*row);
        log("tap restore sheet row at %.0f,%.0f", p.x, p.y);
        tapAt(p);
    }

    // ---- Pickers -------------------------------------------------------------------------------------

    std::vector<const testdata::LearnerFile*> filesMatching(const std::vector<std::string>& types)
    {
        std::vector<const testdata::LearnerFile*> out;
        for (const auto& file : m_files)
            if (std::any_of(types.begin(), types.end(), [&](const std::string& type) {
                    return platform::matchesContentType(file.path.filename().string(), type);
                }))
                out.push_back(&file);
        return out;
    }

    // Mostly a file the picker offers; now and then any file of the set, a cancel, or a file that
    // went before it could be read. A picker that offers every file is the restore's: there the
    // learner picks a backup nine times in ten, the whole one four times in five, so that a visit to
    // it mostly ends in a restore (a file taken at random from the set is the whole backup one time
    // in eight).
    const testdata::LearnerFile* chooseFile(const std::vector<std::string>& types, platform::PickOutcome& outcome)
    {
        outcome = platform::PickOutcome::Picked;
        if (chance(0.08)) {
            outcome = platform::PickOutcome::Cancelled;
            return nullptr;
        }
        if (chance(0.04)) {
            outcome = platform::PickOutcome::Failed;
            return nullptr;
        }
        auto offered = filesMatching(types);
        std::vector<const testdata::LearnerFile*> any;
        std::vector<const testdata::LearnerFile*> backups;
        for (const auto& file : m_files) {
            any.push_back(&file);
            if (file.kind.ends_with("backup"))
                backups.push_back(&file);
        }
        if (isRestorePicker(types) && !backups.empty() && chance(0.9)) {
            auto whole = std::find_if(backups.begin(), backups.end(), [](const auto* file) { return file->kind == "backup"; });
            return whole != backups.end() && chance(0.8) ? *whole : pickOf(backups);
        }
        const testdata::LearnerFile* file = pickOf(offered.empty() || chance(0.1) ? any : offered);
        if (!file)
            outcome = platform::PickOutcome::Cancelled;
        return file;
    }

    static bool isRestorePicker(const std::vector<std::string>& types)
    {
        return std::find(types.begin(), types.end(), "public.item") != types.end();
    }

    void notePick(const char* picker, const testdata::LearnerFile* file, platform::PickOutcome outcome)
    {
        if (file)
            log("pick %s: %s %s", picker, file->kind.c_str(), file->path.filename().c_str());
        else
            log("pick %s: %s", picker, outcome == platform::PickOutcome::Failed ? "failed" : "cancelled");
        (file ? m_picked : m_unpicked) += 1;
    }

    void answerPicker()
    {
        if (m_picker.document) {
            const auto options = m_picker.document->options;
            platform::PickOutcome outcome;
            const testdata::LearnerFile* file = chooseFile(options.contentTypes, outcome);
            platform::DocumentPickResult result { outcome, {}, {} };
            if (outcome == platform::PickOutcome::Failed)
                result.error = "The file is no longer there.";
            if (file) {
                result.path = file->path.string();
                if (options.mode == platform::DocumentPickerMode::Import) {
                    // As the desktop picker: a private copy the import may remove.
                    const auto inbox = platform::AppFolders::shared().tmp() / "Inbox";
                    const auto copy = platform::makePrivateCopy(file->path, inbox, &result.error);
                    result.outcome = copy.empty() ? platform::PickOutcome::Failed : platform::PickOutcome::Picked;
                    result.path = copy.string();
                }
            }
            notePick(isRestorePicker(options.contentTypes) ? "document to restore" : "document to import", file, outcome);
            m_picker.answer(std::move(result));
        }
        if (m_picker.photo) {
            platform::PickOutcome outcome;
            const testdata::LearnerFile* file = chooseFile({ "public.image" }, outcome);
            platform::PhotoPickResult result { outcome, {}, {} };
            if (outcome == platform::PickOutcome::Failed)
                result.error = "The file is no longer there.";
            if (file) {
                result.image = Image::load(file->path.string());
                if (!result.image) {
                    result.outcome = platform::PickOutcome::Failed;
                    result.error = "The file \"" + file->path.filename().string() + "\" is not an image.";
                }
            }
            notePick("photo", file, outcome);
            m_picker.answer(std::move(result));
        }
    }

    // ---- Leaving a screen the monkey is stuck on ---------------------------------------------------

    // The screen's primary button: its floating action button, else its largest enabled button.
    View* primaryButton(View& root)
    {
        for (const char* name : { "ActionFab", "CardBigButton" })
            if (View* fab = findByClass(root, name))
                return fab;
        View* best = nullptr;
        double bestArea = 0;
        for (View* v : targets(&root)) {
            auto* control = dynamic_cast<Control*>(v);
            if (!control || !control->isEnabled() || std::strstr(v->className(), "Button") == nullptr)
                continue;
            Rect r = v->convertTo(v->bounds(), nullptr).intersection(m_window.bounds());
            if (r.width() * r.height() > bestArea) {
                bestArea = r.width() * r.height();
                best = v;
            }
        }
        return best;
    }

    ViewController* frontScreen() const
    {
        const auto path = frontPath();
        return path.empty() ? nullptr : path.back();
    }

    View* frontPrimaryButton()
    {
        ViewController* front = frontScreen();
        View* view = front ? front->viewIfLoaded() : nullptr;
        return view ? primaryButton(*view) : nullptr;
    }

    // The button a learner presses to go on (Next, Import, the card's answer), where the screen has one.
    void tapPrimary()
    {
        View* button = frontPrimaryButton();
        if (!button)
            return tapTarget();
        Point p = visibleCenter(*button);
        log("tap primary %s at %.0f,%.0f", button->className(), p.x, p.y);
        tapAt(p);
    }

    // Leaves the screen in front as a learner would: closes what is presented, goes back, or presses
    // on with the primary button (which is how the first start and an import move forward); from
    // the root of a tab, to another tab.
    void escape()
    {
        ViewController* front = frontScreen();
        if (!front)
            return;
        ++m_escapes;
        NavigationController* navigation = frontNavigation();
        ViewController* top = topViewController(m_window);
        const bool presented = top && top->presentingViewController();
        const bool canGoBack = navigation && navigation->viewControllers().size() >= 2;
        View* button = frontPrimaryButton();
        const std::string name = className(*front);
        if (button && chance(0.5)) {
            log("stuck on %s: primary %s", name.c_str(), button->className());
            tapAt(visibleCenter(*button));
        } else if (presented) {
            log("stuck on %s: close", name.c_str());
            close();
        } else if (canGoBack) {
            log("stuck on %s: back", name.c_str());
            back();
        } else {
            log("stuck on %s: another tab", name.c_str());
            tab();
        }
    }

    // Out of whatever the tab presents, then to another tab.
    void leaveTab()
    {
        ++m_escapes;
        ViewController* top = topViewController(m_window);
        if (top && top->presentingViewController()) {
            log("long in this tab: close");
            close();
            return;
        }
        std::vector<View*> others = tabButtons();
        auto* tabs = dynamic_cast<TabBarController*>(rootViewController(m_window));
        if (tabs && others.size() == tabs->viewControllers().size() && tabs->selectedIndex() >= 0)
            others.erase(others.begin() + tabs->selectedIndex());
        if (View* button = pickOf(others)) {
            log("long in this tab: tab %s", button->className());
            tapAt(visibleCenter(*button));
        } else {
            log("long in this tab: back");
            back();
        }
    }

    void step()
    {
        struct Action {
            int weight;
            void (Monkey::*run)();
        };
        static const Action actions[] = {
            { 40, &Monkey::tapTarget }, { 6, &Monkey::tapPrimary }, { 6, &Monkey::tapPoint }, { 3, &Monkey::longPress },
            { 8, &Monkey::scrollDrag }, { 6, &Monkey::swipe }, { 3, &Monkey::swipeDown }, { 4, &Monkey::wheel }, { 5, &Monkey::key },
            { 6, &Monkey::text }, { 5, &Monkey::back }, { 5, &Monkey::close }, { 6, &Monkey::tab }, { 4, &Monkey::wait },
            { 1, &Monkey::lifecycle },
        };
        int total = 0;
        for (const auto& a : actions)
            total += a.weight;
        ViewController* front = topViewController(m_window);
        const auto topBefore = front ? front->weakPtr() : platform::WeakPtr<ViewController>();
        if (m_escapeWait > 0)
            --m_escapeWait;
        if (m_tabSteps >= kTabSteps && m_escapeWait == 0) {
            leaveTab();
            m_escapeWait = kStuckRetrySteps;
        } else if (m_stuckSteps >= kStuckSteps && m_escapeWait == 0) {
            escape();
            m_escapeWait = kStuckRetrySteps;
        } else if (View* card = shownCard(); card && chance(0.5)) {
            cardAction(*card);
        } else if (!restoreSheetRows().empty() && chance(0.5)) {
            restoreSheetAction();
        } else {
            int roll = pick(total);
            for (const auto& a : actions) {
                if (roll < a.weight) {
                    (this->*a.run)();
                    break;
                }
                roll -= a.weight;
            }
        }
        platform::mainLoop().runUntilIdle();
        answerPicker();
        platform::mainLoop().runUntilIdle();
        // A sheet or alert that just came up is often closed again while it still slides in.
        ViewController* top = topViewController(m_window);
        if (top != topBefore.get() && top && top->presentingViewController() && chance(0.3)) {
            noteAlert(*top);
            advance(chance(0.5) ? 0 : uniform(0.01, 0.3));
            close();
            platform::mainLoop().runUntilIdle();
        }
        settle();
    }

    // An alert is noted once, when it comes up (by the step that brought it, or by the step's time).
    void noteAlert(ViewController& vc)
    {
        auto* alert = dynamic_cast<const AlertController*>(&vc);
        if (!alert || alert == m_notedAlert.get())
            return;
        m_notedAlert = vc.weakPtr();
        log("alert \"%s\"", alert->message().c_str());
        if (alert->message() == localized("settings_restore_ok")) {
            ++m_restores;
            reach(Milestone::Restore);
        }
    }

    // The screens from the window's root to the one in front: into the selected tab, the top of each
    // navigation stack and what each presents.
    std::vector<ViewController*> frontPath() const
    {
        std::vector<ViewController*> path;
        for (ViewController* vc = rootViewController(m_window); vc && path.size() < 64;) {
            path.push_back(vc);
            if (auto* navigation = dynamic_cast<NavigationController*>(vc); navigation && navigation->topViewController())
                vc = navigation->topViewController();
            else if (auto* tabs = dynamic_cast<TabBarController*>(vc); tabs && tabs->selectedViewController())
                vc = tabs->selectedViewController();
            else
                vc = nullptr;
            if (!vc) {
                // What the chain presents hangs off one of its screens; the last one that does is in front.
                for (auto it = path.rbegin(); it != path.rend() && !vc; ++it)
                    if (ViewController* presented = (*it)->presentedViewController();
                        presented && std::find(path.begin(), path.end(), presented) == path.end())
                        vc = presented;
            }
        }
        return path;
    }

    // Counts a step on every screen shown: the front path and the children a screen of it shows
    // (the pages of a paged screen, say).
    void noteScreens()
    {
        if (ViewController* top = topViewController(m_window); top != m_top.get()) {
            m_top = top ? top->weakPtr() : platform::WeakPtr<ViewController>();
            if (top)
                noteAlert(*top);
        }
        const auto path = frontPath();
        std::set<ViewController*> counted;
        std::function<void(ViewController*)> count = [&](ViewController* vc) {
            if (!counted.insert(vc).second)
                return;
            const std::string name = className(*vc);
            // The first start is through once the tabs are up.
            if (name == "MainViewController" && m_inFirstStart)
                reach(Milestone::FirstStart);
            if (!dynamic_cast<NavigationController*>(vc) && !dynamic_cast<TabBarController*>(vc))
                ++m_screens[name];
            for (ViewController* child : vc->children())
                if (child->viewIfLoaded() && isShown(*child->viewIfLoaded(), m_window))
                    count(child);
        };
        for (ViewController* vc : path)
            count(vc);
        // How long each screen of the path has been the one in front (sheets and alerts over it
        // count as its own), from when it came onto the path; a screen that leaves starts anew.
        ViewController* base = nullptr;
        for (auto it = path.rbegin(); it != path.rend() && !base; ++it)
            if (!isTransient(**it))
                base = *it;
        // Screens are held weakly: a new screen built where a gone one stood is a new screen.
        std::vector<std::pair<platform::WeakPtr<ViewController>, int>> onPath;
        m_stuckSteps = 0;
        for (ViewController* vc : path) {
            if (isTransient(*vc) || dynamic_cast<NavigationController*>(vc) || dynamic_cast<TabBarController*>(vc))
                continue;
            auto it = std::find_if(m_onPath.begin(), m_onPath.end(), [vc](const auto& seen) { return seen.first.get() == vc; });
            if (it == m_onPath.end())
                log("on %s", className(*vc).c_str());
            const int steps = (it == m_onPath.end() ? 0 : it->second) + (vc == base ? 1 : 0);
            onPath.emplace_back(vc->weakPtr(), steps);
            if (vc == base)
                m_stuckSteps = steps;
        }
        ViewController* tab = nullptr;
        for (ViewController* vc : path)
            if (auto* tabs = dynamic_cast<TabBarController*>(vc); tabs && !tab)
                tab = tabs->selectedViewController();
        m_tabSteps = tab && tab == m_tab.get() ? m_tabSteps + 1 : 0;
        m_tab = tab ? tab->weakPtr() : platform::WeakPtr<ViewController>();
        m_onPath = std::move(onPath);
    }

    Window& m_window;
    platform::DesktopAppLifecycle& m_lifecycle;
    MonkeyFilePicker& m_picker;
    const MonkeyAnalytics& m_analytics;
    std::vector<testdata::LearnerFile> m_files;
    std::mt19937_64 m_rng;
    bool m_verbose;
    ImagePainter m_image;
    int m_step = 0;
    std::map<std::string, int> m_screens;
    std::map<Milestone, int> m_reached;
    bool m_inFirstStart = false;
    platform::WeakPtr<ViewController> m_top;
    platform::WeakPtr<ViewController> m_notedAlert;
    std::vector<std::pair<platform::WeakPtr<ViewController>, int>> m_onPath;
    int m_stuckSteps = 0; // how long the screen in front has been in front
    int m_escapeWait = 0;
    platform::WeakPtr<ViewController> m_tab;
    int m_tabSteps = 0;
    int m_escapes = 0;
    int m_cardTaps = 0;
    int m_cardDrags = 0;
    int m_cardSwipes = 0;
    int m_cardsAnswered = 0;
    int m_picked = 0;
    int m_unpicked = 0;
    int m_restores = 0;
};

uint64_t randomSeed()
{
    std::random_device device;
    return (uint64_t(device()) << 32 | device()) % 1'000'000'000'000ULL;
}

int usage()
{
    std::fprintf(stderr, "usage: monkey_test [--seed N | --seed random] [--steps N] [--device NAME] [--verbose] [--screenshot FILE]\n"
                         "                   [--expect first-start,learning,import,restore]\n");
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
    std::set<Milestone> expected;
    std::string expectText;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--steps" || arg == "--device" || arg == "--screenshot" || arg == "--expect") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--expect") {
                auto milestones = parseMilestones(value);
                if (!milestones)
                    return usage();
                expected = std::move(*milestones);
                expectText = " --expect " + value;
            } else if (arg == "--seed")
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
        "monkey: seed %llu; replay with: monkey_test --seed %llu --steps %d --device %s%s --verbose\n", (unsigned long long)seed,
        (unsigned long long)seed, steps, device.c_str(), expectText.c_str());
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
    // The database's RANDOM() (the words a card or a list draws) from the seed too.
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, int(seed % 0x7fffffff) + 1, static_cast<sqlite3*>(nullptr));

    // Nothing leaves the process: no browser, mail program, speech or sound. The pickers offer the
    // files of a small set; the cloud is a folder in the data folder.
    MonkeyAnalytics analytics;
    platform::RecordingLocalNotifications notifications;
    platform::RecordingSystemActions systemActions;
    platform::RecordingShareSheet shareSheet;
    platform::RecordingMailComposer mail;
    MonkeyFilePicker filePicker;
    platform::DesktopCloudContainer cloud(root / "cloud", &time.loop());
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
    // The files to pick, the backups copies of the database as it started. Depending on the seed,
    // the cloud holds no backup yet, the backup, or only its placeholder (the item arrives once its
    // download is asked for).
    auto files = testdata::writeLearnerFiles(root / "picker");
    const fs::path cloudDocuments =
        root / "cloud" / platform::cloudContainerIdentifier(BackupRestore::kBundleIdentifier) / "Documents";
    for (const auto& file : files) {
        if (file.kind != "backup" || seed / 3 % 3 == 0)
            continue;
        const fs::path item = cloudDocuments / BackupRestore::kBackupFileName;
        fs::create_directories(cloudDocuments);
        fs::copy_file(file.path, seed / 3 % 3 == 1 ? item : platform::placeholderPath(item));
    }
    int status = 0;
    {
        Monkey monkey(window, lifecycle, filePicker, analytics, std::move(files), seed, verbose);
        monkey.run(steps, expected.empty() ? steps : 2 * steps, expected);
        if (!screenshot.empty())
            window.snapshotToPng(screenshot);
        if (startupFailed) {
            std::fprintf(stderr, "monkey: the start-up failed\n");
            status = 1;
        }
        std::fprintf(stderr, "monkey: %zu screens reached (steps on each):", monkey.screens().size());
        for (const auto& [name, count] : monkey.screens())
            std::fprintf(stderr, " %s (%d)", name.c_str(), count);
        std::fprintf(stderr, "\n");
        monkey.printCounts();
        const auto& reached = monkey.reached();
        std::string reachedText;
        std::string missing;
        for (const auto& [milestone, name] : kMilestoneNames) {
            if (auto it = reached.find(milestone); it != reached.end())
                reachedText += (reachedText.empty() ? "" : ", ") + std::string(name) + " (step " + std::to_string(it->second) + ")";
            else if (expected.count(milestone))
                missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
        std::fprintf(stderr, "monkey: %d steps; reached: %s\n", monkey.stepsRun(),
            reachedText.empty() ? "none of first-start, learning, import, restore" : reachedText.c_str());
        if (!missing.empty()) {
            std::fprintf(stderr, "monkey: FAILED: the run did not reach %s in %d steps\n", missing.c_str(), monkey.stepsRun());
            status = 1;
        }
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
