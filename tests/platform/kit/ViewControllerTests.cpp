/*
 * Tests the view-controller layer by driving a real window through a TestDriver and checking the
 * exact order of the lifecycle callbacks each transition produces. Recorded controllers append
 * "Name.event" strings to one log owned by the fixture. Each test clears that log, triggers a root
 * swap, push, pop, tab switch, presentation or containment change, and compares the log before and
 * after advancing time. Animated transitions finish only when driver.advance moves the clock
 * forward, so many expectations are split around an advance call. Later tests check navigation bar
 * layout, default appearance, sheet shapes, drag-to-dismiss and popovers across several device
 * profiles.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Presentation.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace platform::kit;

namespace {

using Log = std::vector<std::string>;

// Writes its callbacks into a shared log as "Name.event".
class Recorded : public ViewController {
public:
    // The title is the name, so tests can look a controller up by title and the back button reads
    // "‹ name".
    Recorded(std::string name, Log& log) : m_name(std::move(name)), m_log(log) { setTitle(m_name); }
    void viewDidLoad() override { m_log.push_back(m_name + ".didLoad"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override
    {
        // The suffixes tell apart, in a single log entry, a controller leaving its stack from one
        // being dismissed. For example, tapping back yields "B.willDisappear(moving)", while a
        // dismissal yields "B.willDisappear(dismissed)".
        m_log.push_back(m_name + ".willDisappear" + (isMovingFromParent() ? "(moving)" : "") + (isBeingDismissed() ? "(dismissed)" : ""));
    }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }
    // One override records both attach and detach. A null parent logs didMoveToNil, which tests
    // use to see that a controller has left a navigation stack.
    void didMoveToParent(ViewController* p) override { m_log.push_back(m_name + (p ? ".didMoveToParent" : ".didMoveToNil")); }

private:
    std::string m_name;
    // This is the fixture's log, shared by every controller that make builds, so the callbacks
    // from all controllers interleave in one sequence.
    Log& m_log;
};

class ViewControllerTest : public ::testing::Test {
protected:
    ViewControllerTest() { Application::ensure(); }
    // Every controller built here writes into the fixture's single log.
    std::unique_ptr<Recorded> make(const std::string& name) { return std::make_unique<Recorded>(name, log); }
    // Animations run on virtual time, so they end only when a test advances it through the driver.
    platform::VirtualTime time;
    // The custom presentation test below relies on this profile giving a container of 390 by 844,
    // as its expected frames show.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Log log;
};

TEST_F(ViewControllerTest, RootSwapCallsAppearanceInOrder)
{
    setRootViewController(window, make("A"));
    // With nothing on screen yet, the first root loads and appears at once, with no disappearing
    // side.
    EXPECT_EQ(log, (Log { "A.didLoad", "A.willAppear", "A.didAppear" }));
    log.clear();
    bool done = false;
    // This swap is animated with a completion, so only the "will" callbacks fire now; done stays
    // false until time moves.
    setRootViewController(window, make("B"), true, [&] { done = true; });
    EXPECT_EQ(log, (Log { "A.willDisappear", "B.didLoad", "B.willAppear" }));
    // Half a second lets the animated swap finish, which runs both "did" callbacks and the
    // completion.
    driver.advance(0.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(log, (Log { "A.willDisappear", "B.didLoad", "B.willAppear", "A.didDisappear", "B.didAppear" }));
}

TEST_F(ViewControllerTest, PushAndPopSlideWithCallbacksInOrder)
{
    auto nav = std::make_unique<NavigationController>(make("A"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    log.clear();
    n->pushViewController(make("B"), true);
    // B loads before A is told it will disappear. B's didMoveToParent is held back until the slide
    // ends.
    EXPECT_EQ(log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear" }));
    // The navigation controller reports transitioning for as long as the slide runs.
    EXPECT_TRUE(n->isTransitioning());
    driver.advance(0.5);
    EXPECT_EQ(log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear", "B.didMoveToParent" }));
    EXPECT_EQ(n->topViewController()->title(), "B");
    // Once the push has ended, the top view's container fills exactly the navigation controller's
    // content frame.
    EXPECT_EQ(n->topViewController()->viewIfLoaded()->superview()->frame(), n->contentFrame());
    // The back button is labelled with the title of the controller below the top, here A.
    EXPECT_TRUE(driver.findText("‹ A") != nullptr);

    log.clear();
    // "nav.back" is the back button's accessibility identifier; tap returns true when it hits the
    // view.
    EXPECT_TRUE(driver.tap(*driver.find("nav.back")));
    driver.advance(0.5);
    // A pop marks B as moving from its parent, and B's detach (didMoveToNil) comes last, after A
    // has appeared.
    EXPECT_EQ(log, (Log { "B.willDisappear(moving)", "A.willAppear", "B.didDisappear", "A.didAppear", "B.didMoveToNil" }));
    EXPECT_EQ(n->viewControllers().size(), 1u);
    // With only the root left there is nothing to pop, so the call returns false.
    EXPECT_FALSE(n->popViewController(true));
}

// Going back to the root while a push slides must not free the controller the push is leaving
// (it is below the top by then); the stack goes back once the push has ended.
TEST_F(ViewControllerTest, PopToRootDuringAPushGoesBackOnceThePushHasEnded)
{
    // The three depths make the controller the push slides away the third, second or first (root)
    // entry in turn.
    const std::vector<std::vector<std::string>> stacksBelowThePush { { "A", "B", "C" }, { "A", "B" }, { "A" } };
    for (const auto& below : stacksBelowThePush) {
        SCOPED_TRACE(std::to_string(below.size()) + " below the push");
        // Each case builds a fresh navigation controller; setting it as root replaces the one from
        // the previous case.
        auto nav = std::make_unique<NavigationController>(make(below.front()));
        NavigationController* n = nav.get();
        setRootViewController(window, std::move(nav));
        // Unanimated pushes build the lower stack at once, without any transition.
        for (size_t i = 1; i < below.size(); ++i)
            n->pushViewController(make(below[i]), false);
        log.clear();
        n->pushViewController(make("Top"), true);
        ASSERT_TRUE(n->isTransitioning());
        // Pop to root is asked for while the push is still sliding, which is the situation under
        // test.
        n->popToRootViewController(true);
        driver.advance(0.5);
        // Top appearing exactly once shows the push neither restarted nor was cut short. Likewise,
        // below.back() is the controller the push covered, and it must disappear once.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Top.didAppear"), 1) << "the push ends as it began";
        EXPECT_EQ(std::count(log.begin(), log.end(), below.back() + ".didDisappear"), 1);
        // The second advance lets the deferred return to the root play out.
        driver.advance(0.5);
        ASSERT_EQ(n->viewControllers().size(), 1u);
        EXPECT_EQ(n->topViewController()->title(), "A");
        EXPECT_FALSE(n->isTransitioning());
        EXPECT_EQ(n->topViewController()->viewIfLoaded()->superview()->frame(), n->contentFrame());
        // Top is detached after everything else, so its didMoveToNil is the last entry.
        EXPECT_EQ(log.back(), "Top.didMoveToNil");
        // Remaining animations are drained before the next case replaces the root.
        driver.advance(1);
    }
}

// The stack changed while a push or pop slides: the screens the slide moves outlive it (the sanitizers
// catch a freed one), the slide ends as it began, and the stack ends as asked.
TEST_F(ViewControllerTest, AStackChangedWhileItSlidesEndsAsAskedOnceTheSlideHasEnded)
{
    using Change = std::function<void(NavigationController&)>;
    // setTo returns a Change that builds fresh Recorded controllers from the names and replaces
    // the whole stack. The names are copied in because the Change runs after setTo has returned.
    auto setTo = [this](std::vector<std::string> names, bool animated) {
        return Change([this, names, animated](NavigationController& n) {
            std::vector<std::unique_ptr<ViewController>> stack;
            for (const auto& name : names)
                stack.push_back(make(name));
            n.setViewControllers(std::move(stack), animated);
        });
    };
    struct Case {
        std::string name;
        bool pop; // the slide is a pop from B to A, else a push of C over A, B
        Change change;
        // The titles the stack must hold once every slide has ended.
        std::vector<std::string> stack;
    };
    const std::vector<Case> cases {
        { "plain set during a push", false, setTo({ "X", "Y" }, false), { "X", "Y" } },
        { "animated set during a push", false, setTo({ "X", "Y" }, true), { "X", "Y" } },
        { "plain set during a pop", true, setTo({ "X", "Y" }, false), { "X", "Y" } },
        { "animated set during a pop", true, setTo({ "X", "Y" }, true), { "X", "Y" } },
        { "the screen a push slides away taken out", false,
            [](NavigationController& n) { (void)n.removeViewController(n.viewControllers().at(1)); }, { "A", "C" } },
        { "a set, then back to the root", false,
            [&](NavigationController& n) {
                // An animated set followed at once by a plain pop to root must leave only the
                // set's root, X.
                setTo({ "X", "Y" }, true)(n);
                n.popToRootViewController(false);
            },
            { "X" } },
        { "back to the root, then a set", false,
            [&](NavigationController& n) {
                // A pop to root followed by a plain set: the later set decides the final stack.
                n.popToRootViewController(true);
                setTo({ "X", "Y" }, false)(n);
            },
            { "X", "Y" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nav = std::make_unique<NavigationController>(make("A"));
        NavigationController* n = nav.get();
        setRootViewController(window, std::move(nav));
        // B is pushed without animation, so every case starts from a settled A, B stack.
        n->pushViewController(make("B"), false);
        log.clear();
        // A pop slides from B to A; otherwise C is pushed over A and B. Either way B is the one
        // sliding out.
        if (c.pop)
            ASSERT_TRUE(n->popViewController(true));
        else
            n->pushViewController(make("C"), true);
        ASSERT_TRUE(n->isTransitioning());
        // The change lands while the slide runs, which the next lines check.
        c.change(*n);
        driver.advance(0.5);
        const std::string arriving = c.pop ? "A" : "C";
        const std::string leaving = "B";
        EXPECT_EQ(std::count(log.begin(), log.end(), arriving + ".didAppear"), 1) << "the slide ends as it began";
        EXPECT_EQ(std::count(log.begin(), log.end(), leaving + ".didDisappear"), 1);
        // A further second lets any change queued behind the slide finish, including an animated
        // one.
        driver.advance(1);
        std::vector<std::string> titles;
        for (ViewController* vc : n->viewControllers())
            titles.push_back(vc->title());
        EXPECT_EQ(titles, c.stack);
        EXPECT_FALSE(n->isTransitioning());
        View* shown = n->topViewController()->viewIfLoaded();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->superview(), nullptr);
        EXPECT_EQ(shown->superview()->frame(), n->contentFrame());
        // Screens that slid away or were replaced must not be left behind in the content view.
        EXPECT_EQ(shown->superview()->subviews().size(), 1u) << "only the top screen stays in the content";
        // The top view fills its container's bounds.
        EXPECT_EQ(shown->frame(), shown->superview()->bounds());
        // Clearing the root tears the navigation controller down, and the advance drains its
        // animations so the next case starts empty.
        setRootViewController(window, nullptr);
        driver.advance(1);
    }
}

TEST_F(ViewControllerTest, TabSwitchCallsAppearanceAndDelegate)
{
    auto tabs = std::make_unique<TabBarController>();
    TabBarController* t = tabs.get();
    std::vector<std::unique_ptr<ViewController>> vcs;
    vcs.push_back(make("A"));
    vcs.push_back(make("B"));
    // The last field is the identifier driver.find looks up; the third is the text that appears as
    // the badge, checked below.
    vcs[0]->setTabBarItem({ "First", std::nullopt, "", "tab.a" });
    vcs[1]->setTabBarItem({ "Second", std::nullopt, "!", "tab.b" });
    t->setViewControllers(std::move(vcs));
    std::vector<std::string> selected;
    // didSelect receives the newly selected controller once a tap has changed the tab.
    t->didSelect = [&](ViewController& vc) { selected.push_back(vc.title()); };
    setRootViewController(window, std::move(tabs));
    log.clear();
    EXPECT_TRUE(driver.tap(*driver.find("tab.b")));
    // B loads only on its first selection. All five callbacks arrive without any advance, so the
    // switch completes at once.
    EXPECT_EQ(log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(selected, (std::vector<std::string> { "B" }));
    EXPECT_EQ(t->selectedIndex(), 1);
    EXPECT_NE(driver.findText("!"), nullptr); // the badge
    // With shouldSelect refusing every controller, a tap on the first tab leaves the selection at
    // index 1.
    t->shouldSelect = [](ViewController&) { return false; };
    driver.tap(*driver.find("tab.a"));
    EXPECT_EQ(t->selectedIndex(), 1);
}

TEST_F(ViewControllerTest, FullScreenPresentAndDismiss)
{
    auto root = make("A");
    Recorded* a = root.get();
    setRootViewController(window, std::move(root));
    log.clear();
    bool presented = false, dismissed = false;
    a->present(make("B"), true, [&] { presented = true; });
    // A full-screen presentation covers A, so A is told it will disappear.
    EXPECT_EQ(log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear" }));
    // isBeingPresented is true only while the presentation is still running.
    EXPECT_TRUE(a->presentedViewController()->isBeingPresented());
    driver.advance(0.5);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log.back(), "B.didAppear");
    ViewController* b = a->presentedViewController();
    EXPECT_EQ(b->presentingViewController(), a);
    // The window's top controller follows the chain of presented controllers down to B.
    EXPECT_EQ(topViewController(window), b);
    log.clear();
    b->dismiss(true, [&] { dismissed = true; });
    // B is being dismissed, so its willDisappear carries the "(dismissed)" suffix and A starts to
    // reappear.
    EXPECT_EQ(log, (Log { "B.willDisappear(dismissed)", "A.willAppear" }));
    driver.advance(0.5);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(log, (Log { "B.willDisappear(dismissed)", "A.willAppear", "B.didDisappear", "A.didAppear" }));
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

// Counts the two presentation-delegate callbacks, so tests can check how many times a swipe
// dismissed a sheet or was refused.
struct SheetDelegate : AdaptivePresentationDelegate {
    int didDismiss = 0;
    int attempts = 0;
    void presentationControllerDidDismiss(ViewController&) override { ++didDismiss; }
    void presentationControllerDidAttemptToDismiss(ViewController&) override { ++attempts; }
};

TEST_F(ViewControllerTest, PageSheetSwipesDownWithItsCallback)
{
    auto root = make("A");
    Recorded* a = root.get();
    setRootViewController(window, std::move(root));
    auto sheet = make("B");
    sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    SheetDelegate delegate;
    sheet->presentationDelegate = &delegate;
    a->present(std::move(sheet), true);
    driver.advance(0.5);
    // The presenter stays on screen under a page sheet.
    EXPECT_EQ(log.back(), "B.didAppear");
    // A page sheet does not fully cover its presenter, so A stays visible.
    EXPECT_TRUE(a->isVisible());
    View& card = *a->presentedViewController()->presentationController()->containerView();
    (void)card;

    // A short drag springs back.
    driver.drag({ { 200, 300 }, { 200, 360 }, { 200, 360 } }, 10, 1.0);
    driver.advance(1);
    EXPECT_NE(a->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.didDismiss, 0);

    // A modal sheet refuses and says so.
    a->presentedViewController()->isModalInPresentation = true;
    // The drag is longer than the one that dismisses below, so only the flag keeps the sheet up.
    driver.drag({ { 200, 300 }, { 200, 700 } }, 10, 0.5);
    driver.advance(1);
    EXPECT_NE(a->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.attempts, 1);

    a->presentedViewController()->isModalInPresentation = false;
    log.clear();
    driver.drag({ { 200, 300 }, { 200, 650 } }, 10, 0.5);
    driver.advance(1);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.didDismiss, 1);
    // Only B's callbacks appear, because A never left the screen under the page sheet and so gets
    // no willAppear.
    EXPECT_EQ(log, (Log { "B.willDisappear(dismissed)", "B.didDisappear" }));
}

// A bottom sheet: a custom presentation with its own frame, dimming and animators.
struct BottomSheet : TransitioningDelegate {
    // The fixture's log, so the presentation hooks interleave with the controllers' own callbacks
    // in one sequence.
    Log& log;
    explicit BottomSheet(Log& l) : log(l) { }

    struct Controller : PresentationController {
        Log& log;
        Controller(ViewController& p, ViewController* by, Log& l) : PresentationController(p, by), log(l) { }
        // The frame is the bottom 300 points at full width. On a 390 by 844 container this gives
        // (0, 544, 390, 300), which is what the test expects.
        Rect frameOfPresentedViewInContainerView() const override
        {
            Rect b = containerView()->bounds();
            return { 0, b.height() - 300, b.width(), 300 };
        }
        // The dimming view is owned by the container view; this pointer is kept so the test can
        // read its alpha afterwards.
        View* dim = nullptr;
        void presentationTransitionWillBegin() override
        {
            log.push_back("pc.presentWillBegin");
            // The dim view starts transparent over the whole container, so it can fade in along
            // with the presentation.
            auto d = std::make_unique<View>(containerView()->bounds());
            d->setBackgroundColor(Color::black());
            d->setAlpha(0);
            dim = containerView()->addSubview(std::move(d));
            View* v = dim;
            // The alongside animation fades the dim view to 0.4. Its completion logs
            // "alongside.done", which the test expects before presentDidEnd.
            animateAlongsideTransition([v] { v->setAlpha(0.4); }, [this](bool) { log.push_back("alongside.done"); });
        }
        // c says whether the transition completed; the test expects "1".
        void presentationTransitionDidEnd(bool c) override { log.push_back(std::string("pc.presentDidEnd ") + (c ? "1" : "0")); }
        void dismissalTransitionWillBegin() override { log.push_back("pc.dismissWillBegin"); }
        void dismissalTransitionDidEnd(bool) override { log.push_back("pc.dismissDidEnd"); }
    };
    // One animator serves both directions, chosen by presenting: a present animates the To
    // controller and a dismiss animates the From one.
    struct Animator : AnimatedTransitioning {
        Log& log;
        bool presenting;
        Animator(Log& l, bool p) : log(l), presenting(p) { }
        // 0.2 seconds, well inside the half second the test advances.
        double transitionDuration(const TransitionContext*) const override { return 0.2; }
        void animateTransition(TransitionContext& ctx) override
        {
            log.push_back(presenting ? "animate.present" : "animate.dismiss");
            ViewController& moving = ctx.viewController(presenting ? TransitionContext::Key::To : TransitionContext::Key::From);
            View* v = ctx.view(presenting ? TransitionContext::Key::To : TransitionContext::Key::From);
            // The final frame the context reports is logged. When presenting it equals the
            // presentation controller's frame; when dismissing the test expects y at the
            // container's height, 844.
            Rect final = ctx.finalFrame(moving);
            log.push_back("final " + toString(final));
            // The transition ends only when the animator calls completeTransition, which here
            // happens when the fade finishes. For that, the context's address is captured for the
            // completion.
            TransitionContext* c = &ctx;
            bool in = presenting;
            animate(0.2, [v, in] { v->setAlpha(in ? 1 : 0); }, [c](bool) { c->completeTransition(true); });
        }
        void animationEnded(bool) override { log.push_back("animationEnded"); }
    };
    // The framework asks for these factories because B uses the Custom style with this delegate.
    std::unique_ptr<PresentationController> presentationController(ViewController& p, ViewController* by) override
    {
        return std::make_unique<Controller>(p, by, log);
    }
    std::unique_ptr<AnimatedTransitioning> animationControllerForPresented(ViewController&, ViewController&) override
    {
        return std::make_unique<Animator>(log, true);
    }
    std::unique_ptr<AnimatedTransitioning> animationControllerForDismissed(ViewController&) override
    {
        return std::make_unique<Animator>(log, false);
    }
};

TEST_F(ViewControllerTest, CustomPresentationRunsItsHooksInOrder)
{
    auto root = make("A");
    Recorded* a = root.get();
    setRootViewController(window, std::move(root));
    log.clear();
    BottomSheet sheet(log);
    auto b = make("B");
    b->modalPresentationStyle = ModalPresentationStyle::Custom;
    b->transitioningDelegate = &sheet;
    bool shown = false;
    a->present(std::move(b), true, [&] { shown = true; });
    driver.advance(0.5);
    EXPECT_TRUE(shown);
    // Order: the presentation controller begins, B appears, then the animator starts. The
    // alongside fade ends before presentDidEnd, and animationEnded comes after B.didAppear.
    EXPECT_EQ(log, (Log { "B.didLoad", "pc.presentWillBegin", "B.willAppear", "animate.present", "final (0, 544, 390, 300)",
                       "alongside.done", "pc.presentDidEnd 1", "B.didAppear", "animationEnded" }));
    auto* controller = static_cast<BottomSheet::Controller*>(a->presentedViewController()->presentationController());
    EXPECT_DOUBLE_EQ(controller->dim->alpha(), 0.4);
    // Outside a running transition, animateAlongsideTransition refuses and returns false.
    EXPECT_FALSE(controller->animateAlongsideTransition([] { }));
    // After the presentation, B's view keeps the presentation controller's frame.
    EXPECT_EQ(a->presentedViewController()->viewIfLoaded()->frame(), (Rect { 0, 544, 390, 300 }));
    log.clear();
    a->dismiss(true);
    driver.advance(0.5);
    // On dismissal, the presentation controller begins before B's willDisappear, and
    // B.didDisappear comes after dismissDidEnd.
    EXPECT_EQ(log, (Log { "pc.dismissWillBegin", "B.willDisappear(dismissed)", "animate.dismiss", "final (0, 844, 390, 300)",
                       "animationEnded", "pc.dismissDidEnd", "B.didDisappear" }));
}

TEST_F(ViewControllerTest, ChildContainmentAndNestedPresenters)
{
    auto root = make("A");
    Recorded* a = root.get();
    setRootViewController(window, std::move(root));
    log.clear();
    ViewController* child = a->embedChild(make("C"));
    // Embedding a child sends didMoveToParent before didAppear, unlike a navigation push where it
    // comes last.
    EXPECT_EQ(log, (Log { "C.didLoad", "C.willAppear", "C.didMoveToParent", "C.didAppear" }));
    EXPECT_EQ(child->parent(), a);
    // A child presents through its root.
    child->present(make("B"), false);
    EXPECT_EQ(a->presentedViewController()->title(), "B");
    EXPECT_EQ(child->presentedViewController()->title(), "B");
    // Dismissing from A clears the presentation started by the child.
    a->dismiss(false);
    log.clear();
    // unembed hands ownership of the child back, after its disappear and detach callbacks.
    auto back = child->unembed();
    EXPECT_EQ(log, (Log { "C.willDisappear", "C.didDisappear", "C.didMoveToNil" }));
    EXPECT_EQ(back->parent(), nullptr);
}

// A sheet whose content is a long list: dragging down scrolls the list until it is at its top,
// then the sheet follows.
class ListSheet final : public ViewController {
public:
    // Null until loadView runs, which happens when the sheet is presented.
    ScrollView* list = nullptr;
    void loadView() override
    {
        auto s = std::make_unique<ScrollView>();
        // Content far taller than the screen, so the list can scroll.
        s->setContentSize({ 390, 3000 });
        // Insets are never adjusted, so the offsets the test sets and reads are not shifted by the
        // safe area.
        s->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        list = s.get();
        setView(std::move(s));
    }
};

// A sheet that runs off the phone's bottom edge rounds its top; one floating in a tablet's middle rounds
// every corner.
TEST(PageSheetShapeTest, RoundsTheCornersThatShow)
{
    // The corners the card must round, and whether it floats clear of the window's bottom edge.
    struct Case {
        const char* device;
        uint8_t corners;
        bool centred;
    };
    Application::ensure();
    platform::VirtualTime time;
    // A phone sheet rounds only its top two corners; a tablet sheet floats and rounds all of them.
    for (const Case& c : { Case { "phone-notch", uint8_t(TopLeft | TopRight), false }, Case { "tablet", uint8_t(AllCorners), true } }) {
        SCOPED_TRACE(c.device);
        Window window { *DeviceProfile::named(c.device) };
        TestDriver driver { window };
        setRootViewController(window, std::make_unique<ViewController>());
        auto sheet = std::make_unique<ViewController>();
        sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        ViewController* s = sheet.get();
        rootViewController(window)->present(std::move(sheet), true);
        driver.advance(0.5);
        // The sheet's view sits inside the card, so the card is its superview.
        View* card = s->view().superview();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->maskedCorners(), c.corners);
        const Rect frame = card->frame();
        // Centred means the card's bottom lies more than one point above the window's bottom.
        EXPECT_EQ(frame.origin.y + frame.height() < window.bounds().height() - 1, c.centred);
        setRootViewController(window, nullptr);
        driver.advance(1);
    }
}

// A navigation bar reaches under the status bar where its screen does: at the window's top, not in
// a sheet that starts below it, whose content would otherwise lose that band at the bottom.
TEST(NavigationBarHeightTest, ReachesUnderTheStatusBarOnlyAtTheWindowsTop)
{
    Application::ensure();
    platform::VirtualTime time;
    for (const char* device : { "phone-small", "phone-notch", "tablet" }) {
        SCOPED_TRACE(device);
        Window window { *DeviceProfile::named(device) };
        TestDriver driver { window };
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        NavigationController* fullScreen = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
        // At the window's top, the bar's height is the safe-area top plus the standard bar height.
        EXPECT_EQ(fullScreen->navigationBar().frame().height(), window.windowSafeAreaInsets().top + NavigationBar::kHeight);

        auto sheet = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        NavigationController* inSheet = sheet.get();
        fullScreen->present(std::move(sheet), true);
        driver.advance(0.5);
        // In window coordinates the sheet starts below the safe area, so its bar has no status bar
        // to reach under.
        EXPECT_GT(inSheet->view().convertTo(inSheet->view().bounds(), nullptr).minY(), window.windowSafeAreaInsets().top);
        EXPECT_EQ(inSheet->navigationBar().frame().height(), NavigationBar::kHeight);
        // Inside the sheet, content begins right under a bar of the plain height.
        EXPECT_EQ(inSheet->contentFrame().minY(), NavigationBar::kHeight);
        setRootViewController(window, nullptr);
        driver.advance(1);
    }
}

TEST_F(ViewControllerTest, PageSheetWithAListDismissesOnlyFromItsTop)
{
    setRootViewController(window, make("A"));
    auto sheet = std::make_unique<ListSheet>();
    sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    ListSheet* s = sheet.get();
    SheetDelegate delegate;
    sheet->presentationDelegate = &delegate;
    rootViewController(window)->present(std::move(sheet), true);
    driver.advance(0.5);
    // The list is scrolled 200 points down before the drag.
    s->list->setContentOffset({ 0, 200 });
    // Scrolled down: the drag scrolls the list back, the sheet stays.
    driver.drag({ { 200, 300 }, { 200, 450 }, { 200, 450 } }, 15, 1.0);
    driver.advance(2);
    EXPECT_NE(rootViewController(window)->presentedViewController(), nullptr);
    EXPECT_NEAR(s->list->contentOffset().y, 50, 15);
    // With the list back at its top, the next drag moves the sheet and dismisses it.
    s->list->setContentOffset({ 0, 0 });
    driver.drag({ { 200, 300 }, { 200, 700 } }, 15, 0.5);
    driver.advance(2);
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.didDismiss, 1);
}

TEST_F(ViewControllerTest, NavigationStackReplacementTitleViewAndHiddenBar)
{
    auto nav = std::make_unique<NavigationController>(make("A"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    n->pushViewController(make("B"), false);
    log.clear();
    std::vector<std::unique_ptr<ViewController>> stack;
    stack.push_back(make("C"));
    stack.push_back(make("D"));
    n->setViewControllers(std::move(stack), false);
    EXPECT_EQ(n->viewControllers().size(), 2u);
    EXPECT_EQ(n->topViewController()->title(), "D");
    // A is detached at once, and C and D are attached. Only D, the new top, loads. B then
    // transitions out and is detached last. C never loads here.
    EXPECT_EQ(log, (Log { "A.didMoveToNil", "C.didMoveToParent", "D.didMoveToParent", "D.didLoad", "B.willDisappear", "D.willAppear",
                       "B.didDisappear", "D.didAppear", "B.didMoveToNil" }));

    auto title = std::make_unique<Label>("Custom");
    title->setAccessibilityIdentifier("title.custom");
    n->topViewController()->navigationItem().setTitleView(std::move(title));
    window.layoutIfNeeded();
    EXPECT_NE(driver.find("title.custom"), nullptr);
    // The back button now names C, the controller below D.
    EXPECT_EQ(driver.findText("‹ C") != nullptr, true);

    Rect withBar = n->contentFrame();
    n->setNavigationBarHidden(true);
    // With the bar hidden, the content takes the whole view.
    EXPECT_EQ(n->contentFrame(), n->view().bounds());
    EXPECT_LT(withBar.height(), n->contentFrame().height());

    // Removing a controller below the top changes the back button without a transition.
    auto removed = n->removeViewController(n->viewControllers().front());
    // A non-null result means the root controller was taken out, leaving only D.
    ASSERT_TRUE(removed);
    EXPECT_EQ(n->viewControllers().size(), 1u);
}

// A wide bar button leaves too little centred room: the title moves off centre instead of being cut.
TEST_F(ViewControllerTest, ATitleWiderThanItsCentredRoomUsesTheRoomBesideTheButtons)
{
    auto nav = std::make_unique<NavigationController>(make("A"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    n->pushViewController(make("Редактирование"), false);
    // A long right button narrows the room left beside the back button.
    n->topViewController()->navigationItem().setRightItems({ BarButtonItem { .title = "Kaydet ve kapat" } });
    window.layoutIfNeeded();

    auto* back = driver.find("nav.back");
    auto* right = driver.findText("Kaydet ve kapat");
    auto* title = dynamic_cast<Label*>(driver.findText("Редактирование"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(title, nullptr);
    const double barWidth = n->navigationBar().bounds().width();
    // The left edge of the free room is the back button's right edge plus an 8-point gap.
    const double left = back->frame().maxX() + 8;
    const double natural = title->sizeThatFits({}).width;
    // The centred room is the bar width minus twice the wider side. For example, a 390 bar with
    // left at 100 and the button at 250 has sides of 100 and 140, leaving 390 - 280 = 110.
    ASSERT_GT(natural, barWidth - 2 * std::max(left, barWidth - right->frame().x())) << "the centred room must be too narrow here";
    ASSERT_LE(natural, right->frame().x() - left) << "the room between the buttons must hold the title here";
    // Half a point of tolerance lets the laid-out width round slightly below the measured one.
    EXPECT_GE(title->frame().width(), natural - 0.5);
    EXPECT_GE(title->frame().x(), back->frame().maxX());
    EXPECT_LE(title->frame().maxX(), right->frame().x());
}

// Too wide even for the room between the buttons, a title wraps onto two smaller lines and keeps
// every word; a short title goes back to one line at the bar's size.
TEST_F(ViewControllerTest, ATitleWiderThanTheRoomBesideTheButtonsWrapsOntoTwoLines)
{
    auto nav = std::make_unique<NavigationController>(make("A"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    n->pushViewController(make("Редактирование категории слов"), false);
    n->topViewController()->navigationItem().setRightItems({ BarButtonItem { .title = "Сохранить изменения" } });
    window.layoutIfNeeded();

    auto* back = driver.find("nav.back");
    auto* right = driver.findText("Сохранить изменения");
    auto* title = dynamic_cast<Label*>(driver.findText("Редактирование категории слов"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(title, nullptr);
    // The size chosen by the bar, compared below against the plain size of 17.
    const double size = title->font().size;
    Label oneLine("Редактирование категории слов");
    // A copy measured on one line at 17 proves the title cannot fit without wrapping.
    oneLine.setFont(title->font().withSize(17));
    ASSERT_GT(oneLine.sizeThatFits({}).width, right->frame().x() - back->frame().maxX()) << "the title must not fit beside the buttons here";
    EXPECT_FALSE(title->isTruncated());
    EXPECT_EQ(title->numberOfLines(), 2);
    EXPECT_LT(size, 17);
    EXPECT_GE(title->frame().x(), back->frame().maxX());
    EXPECT_LE(title->frame().maxX(), right->frame().x());

    n->topViewController()->navigationItem().setTitle("Короткий");
    window.layoutIfNeeded();
    EXPECT_EQ(title->numberOfLines(), 1);
    // A title that fits goes back to one line at the full size.
    EXPECT_EQ(title->font().size, 17);
}

TEST_F(ViewControllerTest, BarsMadeAfterTheDefaultLookIsSetTakeIt)
{
    // This bar is built before the default changes, and is checked at the end to show it keeps its
    // earlier look.
    NavigationBar before;
    // Restore saves the default on construction, before it is changed, and puts it back when the
    // test leaves, even through a failed ASSERT, so later tests see the old look.
    struct Restore {
        NavigationBarAppearance saved = NavigationBar::defaultAppearance();
        ~Restore() { NavigationBar::setDefaultAppearance(saved); }
    } restore;
    const Color accent = Color::hex(0x118866);
    const Color text = Color::dynamic(Color::hex(0x222222), Color::hex(0xEEEEEE));
    NavigationBarAppearance look;
    look.tintColor = accent;
    look.titleColor = text;
    look.backIndicatorImage = Image::blank({ 12, 20 });
    // A clear back title colour leaves the back button with its image alone.
    look.backButtonTitleColor = Color::clear();
    NavigationBar::setDefaultAppearance(look);

    auto nav = std::make_unique<NavigationController>(make("A"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    n->pushViewController(make("B"), false);
    window.layoutIfNeeded();

    auto* back = dynamic_cast<Button*>(driver.find("nav.back"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isHidden());
    EXPECT_EQ(back->currentTitle(), "") << "a clear back title shows the chevron alone";
    EXPECT_FALSE(back->currentImage().isNull());
    EXPECT_EQ(back->currentImage().renderingMode(), RenderingMode::Template) << "the chevron draws in the tint";
    EXPECT_EQ(back->tintColor(), accent);
    auto* title = dynamic_cast<Label*>(driver.findText("B"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textColor(), text);

    n->topViewController()->navigationItem().setRightItems({ BarButtonItem { .title = "Done" } });
    // The button can be found straight after setRightItems, without another layout pass.
    auto* done = driver.findText("Done");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->tintColor(), accent) << "bar buttons take the tint too";

    EXPECT_NE(before.tintColor(), accent) << "a bar made earlier keeps its look";
    EXPECT_TRUE(before.appearance().backIndicatorImage.isNull());
}

TEST_F(ViewControllerTest, LargeTitlesTakeAStripBelowTheButtons)
{
    struct Restore {
        NavigationBarAppearance saved = NavigationBar::defaultAppearance();
        ~Restore() { NavigationBar::setDefaultAppearance(saved); }
    } restore;
    NavigationBarAppearance look;
    look.largeTitleFont = Font::system(30, FontWeight::Heavy);
    // The baseline offset lifts the large title by 5 points, which is checked below.
    look.largeTitleBaselineOffset = 5;
    NavigationBar::setDefaultAppearance(look);

    auto nav = std::make_unique<NavigationController>(make("Words"));
    NavigationController* n = nav.get();
    setRootViewController(window, std::move(nav));
    window.layoutIfNeeded();
    const double safeTop = window.windowSafeAreaInsets().top;
    EXPECT_EQ(n->contentFrame().minY(), safeTop + NavigationBar::kHeight);

    NavigationBar& bar = n->navigationBar();
    bar.setPrefersLargeTitles(true);
    window.layoutIfNeeded();
    EXPECT_TRUE(bar.showsLargeTitle());
    // The tall bar stacks the safe-area top, the standard bar and the large-title strip.
    const double tall = safeTop + NavigationBar::kHeight + NavigationBar::kLargeTitleHeight;
    EXPECT_EQ(bar.frame().height(), tall);
    EXPECT_EQ(n->contentFrame().minY(), tall) << "the content moves down below the strip";
    std::vector<Label*> shown;
    // findAllText also returns hidden labels, so only the visible ones are kept.
    for (View* v : driver.findAllText("Words"))
        if (!v->isHidden())
            shown.push_back(dynamic_cast<Label*>(v));
    ASSERT_EQ(shown.size(), 1u) << "the large title replaces the small one";
    ASSERT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[0]->font(), *look.largeTitleFont);
    EXPECT_EQ(shown[0]->frame().minY(), safeTop + NavigationBar::kHeight - 5) << "lifted by the baseline offset";

    // A screen without a title keeps the small bar; going back brings the strip again.
    n->pushViewController(make(""), false);
    window.layoutIfNeeded();
    EXPECT_FALSE(bar.showsLargeTitle());
    EXPECT_EQ(bar.frame().height(), safeTop + NavigationBar::kHeight);
    n->popViewController(false);
    window.layoutIfNeeded();
    EXPECT_EQ(bar.frame().height(), tall);

    bar.setPrefersLargeTitles(false);
    window.layoutIfNeeded();
    EXPECT_EQ(n->contentFrame().minY(), safeTop + NavigationBar::kHeight);
}

TEST_F(ViewControllerTest, PopoverOnTabletsDismissesOnATapOutside)
{
    // A separate tablet window and driver; the fixture's phone window is not used here.
    Window tablet { *DeviceProfile::named("tablet") };
    TestDriver tabletDriver { tablet };
    setRootViewController(tablet, make("A"));
    auto pop = make("P");
    pop->modalPresentationStyle = ModalPresentationStyle::Popover;
    pop->preferredContentSize = { 320, 240 };
    pop->popoverSourcePoint = Point { 410, 590 };
    SheetDelegate delegate;
    pop->presentationDelegate = &delegate;
    ViewController* root = rootViewController(tablet);
    root->present(std::move(pop), true);
    tabletDriver.advance(0.5);
    ViewController* p = root->presentedViewController();
    ASSERT_NE(p, nullptr);
    // The popover is centred on its source point: 410 - 320/2 = 250 and 590 - 240/2 = 470.
    EXPECT_EQ(p->viewIfLoaded()->frame(), (Rect { 250, 470, 320, 240 }));
    tabletDriver.tap({ 410, 590 }); // inside: stays
    tabletDriver.advance(0.5);
    EXPECT_NE(root->presentedViewController(), nullptr);
    // A tap far outside the popover dismisses it, and the delegate hears of it once.
    tabletDriver.tap({ 50, 50 });
    tabletDriver.advance(0.5);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.didDismiss, 1);
}

} // namespace
