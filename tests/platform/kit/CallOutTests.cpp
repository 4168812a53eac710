// The kit calls out (responders, appearance callbacks, completions, destructors) while it changes
// its view tree and presentation stack; what the callee does there must not corrupt the change.

#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::kit;

namespace {

using Log = std::vector<std::string>;

// A View that reports the name it was built with as its accessibility text, so names() can read a
// parent's children back in order.
class Named : public View {
public:
    explicit Named(std::string name) : m_name(std::move(name)) { }
    std::string accessibilityText() const override { return m_name; }

private:
    std::string m_name;
};

// Runs `onResign` once when it loses the focus (as a text field hides the keyboard, whose
// observers lay the screen out again).
class Responder final : public Named {
public:
    using Named::Named;
    std::function<void()> onResign;
    bool canBecomeFirstResponder() const override { return true; }
    void didResignFirstResponder() override
    {
        // The hook is moved into a local before it is called. The call then runs from that local,
        // so reassigning or destroying onResign from inside the hook does not touch the function
        // being run.
        if (auto hook = std::move(onResign))
            hook();
    }
};

// Returns the accessibility texts of the direct subviews, in subview order, so one comparison
// checks both which children remain and their order.
std::vector<std::string> names(const View& parent)
{
    std::vector<std::string> out;
    for (auto& s : parent.subviews())
        out.push_back(s->accessibilityText());
    return out;
}

// Removing a view ends the focus of a field inside it. The field's resignation then runs a hook
// that changes the tree while the removal is under way. Each case checks the parent's children
// afterwards and whether the removal handed the view back. In every case the view must end
// detached, out of the window and no longer holding focus.
TEST(ViewCallOutTest, RemovingAViewWhoseResponderChangesTheSiblingsTakesOutThatView)
{
    struct Case {
        const char* name;
        // What the focused view's resignation does to the tree: parent, the view being removed.
        std::function<void(View& parent, View& removed, Window& window, std::unique_ptr<View>& kept)> hook;
        std::vector<std::string> parentAfter;
        // False only when the hook's own removal took the view into kept, so the outer removal
        // returns something other than the view.
        bool returned; // the removal hands the view back (false: the hook took it)
    };
    const Case cases[] = {
        { "a view inserted in front", [](View& parent, View&, Window&, auto&) { parent.insertSubview(std::make_unique<Named>("new"), 0); },
            { "new", "a", "b" }, true },
        { "a sibling before it removed", [](View& parent, View&, Window&, auto&) { parent.subviews().front()->removeFromSuperview(); },
            { "b" }, true },
        { "the view itself removed", [](View&, View& removed, Window&, auto& kept) { kept = removed.removeFromSuperview(); },
            { "a", "b" }, false },
        { "the view moved to the window", [](View&, View& removed, Window& window, auto&) { window.addSubview(removed.removeFromSuperview()); },
            { "a", "b" }, true },
    };
    Application::ensure();
    platform::VirtualTime time;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so no tree or focus carries over between cases.
        Window window;
        View* parent = window.addSubview(std::make_unique<Named>("parent"));
        parent->addSubview(std::make_unique<Named>("a"));
        View* removed = parent->addSubview(std::make_unique<Named>("removed"));
        parent->addSubview(std::make_unique<Named>("b"));
        auto* field = removed->addSubview(std::make_unique<Responder>("field"));
        // Focus is required first: only a focused field resigns during the removal and so runs the
        // hook.
        ASSERT_TRUE(field->becomeFirstResponder());
        // Holds the view when the hook itself removes it, so removed stays valid for the checks at
        // the end of the iteration.
        std::unique_ptr<View> kept;
        field->onResign = [&] { c.hook(*parent, *removed, window, kept); };

        // Taking the focused field's ancestor out of the window ends its focus, which runs the
        // hook in the middle of this call.
        std::unique_ptr<View> out = removed->removeFromSuperview();

        EXPECT_EQ(names(*parent), c.parentAfter);
        EXPECT_EQ(out.get() == removed, c.returned);
        EXPECT_EQ(removed->superview(), nullptr);
        EXPECT_EQ(removed->window(), nullptr);
        EXPECT_EQ(window.firstResponder(), nullptr);
        // Even when the hook moves the view onto the window, the outer removal still takes it out:
        // the window ends holding only "parent".
        EXPECT_EQ(names(window), (std::vector<std::string> { "parent" }));
    }
}

// Writes its appearance callbacks into a log; `onDidAppear` runs once.
class Screen final : public ViewController {
public:
    Screen(std::string name, Log& log) : m_name(std::move(name)), m_log(log) { }
    std::function<void()> onDidAppear;
    void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
    // The appearance is logged before the hook runs, so the log shows didAppear before anything
    // the hook causes.
    void viewDidAppear(bool) override
    {
        m_log.push_back(m_name + ".didAppear");
        if (auto hook = std::move(onDidAppear))
            hook();
    }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }

private:
    std::string m_name;
    // A reference into the fixture's log, shared by every Screen made through make().
    Log& m_log;
};

class PresentationCallOutTest : public ::testing::Test {
protected:
    PresentationCallOutTest() { Application::ensure(); }
    std::unique_ptr<Screen> make(const std::string& name) { return std::make_unique<Screen>(name, log); }
    // Walks the whole tree under the window and counts views whose class name is
    // "PresentationContainerView", to show whether a presentation's container was left behind.
    size_t containers() const
    {
        size_t n = 0;
        // A std::function rather than a plain lambda, so the walk can call itself on each subview.
        std::function<void(const View&)> walk = [&](const View& v) {
            n += std::string(v.className()) == "PresentationContainerView";
            for (auto& s : v.subviews())
                walk(*s);
        };
        walk(window);
        return n;
    }
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Log log;
};

TEST_F(PresentationCallOutTest, ASheetDismissedWhileItSlidesInEndsItsPresentationFirst)
{
    struct Case {
        ModalPresentationStyle style;
        bool animatedDismissal;
        bool fromPresenter;
    };
    // Page sheets run through all four mixes of an animated or immediate dismissal, started by the
    // sheet or by its presenter. Full-screen runs through the two opposite mixes.
    const Case cases[] = {
        { ModalPresentationStyle::PageSheet, false, false },
        { ModalPresentationStyle::PageSheet, true, false },
        { ModalPresentationStyle::PageSheet, false, true },
        { ModalPresentationStyle::PageSheet, true, true },
        { ModalPresentationStyle::FullScreen, false, false },
        { ModalPresentationStyle::FullScreen, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.style)) + (c.animatedDismissal ? " animated" : " at once") + (c.fromPresenter ? " by the presenter" : ""));
        auto root = make("A");
        Screen* a = root.get();
        setRootViewController(window, std::move(root));
        // Lets the root controller finish appearing before the sheet is presented.
        driver.advance(0.1);
        auto sheet = make("B");
        sheet->modalPresentationStyle = c.style;
        int presented = 0, dismissed = 0;
        a->present(std::move(sheet), true, [&] { ++presented; });
        driver.advance(0.1); // a third of the slide
        // B.willAppear was logged before this clear, so the expected log starts at B.didAppear,
        // the end of the interrupted presentation.
        log.clear();
        ViewController* b = a->presentedViewController();
        (c.fromPresenter ? static_cast<ViewController*>(a) : b)->dismiss(c.animatedDismissal, [&] { ++dismissed; });
        // A full second is long enough for both the remaining slide-in and an animated dismissal
        // to finish.
        driver.advance(1);

        // Each completion runs exactly once, even though the dismissal cut the presentation short.
        EXPECT_EQ(presented, 1);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(containers(), 0u);
        // The presentation ends before the dismissal begins, each with its pair of callbacks.
        Log expected { "B.didAppear", "B.willDisappear", "B.didDisappear" };
        if (c.style == ModalPresentationStyle::FullScreen)
            expected = { "A.didDisappear", "B.didAppear", "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" };
        EXPECT_EQ(log, expected);
        // Clearing the root ends the case, so the next iteration starts from a new root. The
        // callbacks this triggers are then cleared from the log.
        setRootViewController(window, nullptr);
        log.clear();
    }
}

TEST_F(PresentationCallOutTest, APresenterThatPresentsAgainWhenADismissalEndsKeepsTheNewOne)
{
    for (bool animated : { false, true }) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        auto root = make("A");
        Screen* a = root.get();
        setRootViewController(window, std::move(root));
        a->present(make("B"), false);
        driver.advance(0.5);
        // When B's dismissal brings A back, A presents C from inside its own didAppear. Because
        // the hook is moved out before it runs, it fires once.
        a->onDidAppear = [&] { a->present(make("C"), false); };
        a->presentedViewController()->dismiss(animated);
        driver.advance(1);

        ViewController* c = a->presentedViewController();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->presentingViewController(), a);
        EXPECT_EQ(topViewController(window), c);
        EXPECT_EQ(c->view().window(), &window);
        // Exactly one container is left: C's. B's must be gone, even though C was presented while
        // B's dismissal was ending.
        EXPECT_EQ(containers(), 1u);
        setRootViewController(window, nullptr);
        log.clear();
    }
}

} // namespace

namespace {

// A window that a static owns goes at exit, after the statics made later than it; its views stop
// (and, as responders resign, start) animating then.
void tearDownAnimatingWindowAtExit()
{
    Application::ensure();
    // time is declared before window, so the window is destroyed first, while time still exists.
    struct Owner {
        platform::VirtualTime time;
        Window window;
    };
    // A function-local static is built on the first call and destroyed at exit, in reverse order
    // of construction.
    static Owner owner; // made before anything has animated
    View* view = owner.window.addSubview(std::make_unique<View>(Rect { 0, 0, 50, 50 }));
    auto* field = owner.window.addSubview(std::make_unique<Responder>("field"));
    field->becomeFirstResponder();
    // Losing focus during teardown starts a new animation on view while the window is being
    // destroyed.
    field->onResign = [view] { animate(0.3, [view] { view->setAlpha(1); }); };
    animate(0.3, [view] { view->setAlpha(0.5); });
    // std::exit runs the static destructors without returning, so the window is torn down while
    // the animation started above is still running.
    std::exit(0);
}

TEST(AnimationAtExitDeathTest, AWindowTornDownByAStaticAtExitAnimatesSafely)
{
    // A fresh process, so the window comes before the animation engine's own state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" death-test style re-runs the test binary in the child, so the child's
    // statics start fresh. The test passes if the child exits with code 0, whatever it prints.
    EXPECT_EXIT(tearDownAnimatingWindowAtExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
