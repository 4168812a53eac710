/*
 * Checks how screens tie a presenter to their view's lifetime, and how the shared progress
 * overlay, the table view that ignores programmatic scrolls and the keyboard helper behave, all
 * under a driver that moves time on by hand. ListPresenter counts attaches and detaches and keeps
 * a never-ending subscription whose disposal flips a shared flag, so a test can see when the work
 * bound to an attachment stops. ListScreen attaches that presenter once its view loads. Fixtures
 * build a phone-sized window and, for the overlay tests, make it key and hide the shared overlay
 * afterwards.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "ui/CustomNavigationController.h"
#include "ui/KeyboardScrollHelper.h"
#include "ui/MvpTableController.h"
#include "ui/ProgressHud.h"
#include "ui/ProgressViews.h"
#include "ui/StatusDialogController.h"
#include "ui/RowDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform::kit;

namespace {

// The view side of the MVP pair: the presenter's only call on it is showTitle, which lets a test
// see that attach reached the view.
class ListView {
public:
    virtual ~ListView() = default;
    virtual void showTitle(const std::string& title) = 0;
};

// Counts attaches and detaches and keeps one subscription running while attached.
class ListPresenter : public Presenter<ListView> {
public:
    int attaches = 0, detaches = 0;
    // Whether a subscription made by `watch` is still running.
    struct SubscriptionProbe {
        bool inBag = true;
    };
    // Replaced on every attach, so it always points at the subscription made by the latest
    // attachment; earlier probes stay with whoever copied them.
    std::shared_ptr<SubscriptionProbe> subscriptionAlive;
    // The base attach runs first, so the subscription made by watch belongs to this attachment;
    // PresenterTest shows it ends at the next attach or at detach.
    void attach(ListView& v) override
    {
        Presenter::attach(v);
        ++attaches;
        subscriptionAlive = watch();
        v.showTitle("attached");
    }
    // The observable never emits, so the probe's flag only flips when the subscription is
    // disposed; the handler ignores values. Called with no view attached, the subscription lasts
    // as long as the presenter.
    std::shared_ptr<SubscriptionProbe> watch()
    {
        auto probe = std::make_shared<SubscriptionProbe>();
        observe(rx::Observable<int>::never().doOnDispose([probe] { probe->inBag = false; }), [](int) { });
        return probe;
    }
    void detach() override
    {
        // Counted before the base detach, so the count also rises for a detach with nothing
        // attached.
        ++detaches;
        Presenter::detach();
    }
};

// Also the ListView itself, so attachPresenter hands the presenter this screen to call showTitle
// on.
class ListScreen : public MvpTableController<ListView, ListPresenter>, public ListView {
public:
    explicit ListScreen(ListPresenter& p) : presenter(p) { }
    void viewDidLoad() override
    {
        MvpTableController::viewDidLoad();
        // After the base viewDidLoad, so the table and adapter are set up before the presenter's
        // first call reaches the view.
        attachPresenter(presenter);
    }
    void showTitle(const std::string& t) override { shownTitle = t; }
    // Counts requests: the push test expects one, made while the screen is built and not repeated
    // when the view loads.
    std::vector<DiffAdapterDelegatePtr> delegates() override
    {
        ++delegateRequests;
        return {};
    }
    // A reference to the fixture's presenter, which must outlive the screen.
    ListPresenter& presenter;
    std::string shownTitle;
    int delegateRequests = 0;
};

class ScreenBaseTest : public ::testing::Test {
protected:
    ScreenBaseTest() { Application::ensure(); }
    // Installs a plain ViewController as root on first use only, so tests can present from it or
    // just make sure the window has one.
    ViewController& root()
    {
        if (!rootViewController(window))
            setRootViewController(window, std::make_unique<ViewController>());
        return *rootViewController(window);
    }
    // Declared first, so it is constructed before, and destroyed after, the window and driver
    // declared below it.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    TestDriver driver { window };
    ListPresenter presenter; // outlives the screens in these tests
};

} // namespace

TEST(PresenterTest, WorkStartedWhileAttachedEndsAtTheNextAttachOrTheDetach)
{
    struct Fake : ListView {
        void showTitle(const std::string&) override { }
    } view;
    ListPresenter presenter;
    auto early = presenter.watch(); // no view: bound to the presenter itself

    presenter.attach(view);
    auto first = presenter.subscriptionAlive;
    // A second attach without a detach must end the first attachment's work and start fresh work.
    presenter.attach(view); // again: the old attachment's work ends
    EXPECT_FALSE(first->inBag);
    EXPECT_TRUE(presenter.subscriptionAlive->inBag);

    presenter.detach();
    EXPECT_EQ(presenter.view(), nullptr);
    EXPECT_FALSE(presenter.subscriptionAlive->inBag);
    EXPECT_TRUE(early->inBag) << "work started with no view attached runs while the presenter lives";
    // A second detach, with nothing attached, must not fail.
    presenter.detach(); // harmless

    auto destroyed = std::make_unique<ListPresenter>();
    auto unattached = destroyed->watch();
    destroyed->attach(view);
    auto alive = destroyed->subscriptionAlive;
    // Destroying the presenter while attached ends both the attachment's work and the work started
    // before any view.
    destroyed.reset(); // while attached
    EXPECT_FALSE(alive->inBag);
    EXPECT_FALSE(unattached->inBag) << "the presenter's own work ends with it";
}

TEST_F(ScreenBaseTest, PushedScreenAttachesOnLoadAndDetachesWhenPopped)
{
    auto nav = std::make_unique<CustomNavigationController>(std::make_unique<ViewController>());
    auto* navigation = nav.get();
    setRootViewController(window, std::move(nav));
    auto screen = std::make_unique<ListScreen>(presenter);
    // The adapter and its delegates exist from construction, before any view, but have no data
    // source until the view loads.
    EXPECT_EQ(screen->adapter().dataSource(), nullptr) << "the adapter exists before the view, unattached";
    EXPECT_EQ(screen->delegateRequests, 1);
    auto* s = screen.get();
    navigation->pushViewController(std::move(screen), true);
    driver.advance(1);
    EXPECT_EQ(presenter.attaches, 1);
    EXPECT_EQ(s->shownTitle, "attached");
    EXPECT_EQ(s->attachedPresenter(), &presenter);
    EXPECT_EQ(s->adapter().tableView(), &s->tableView());
    EXPECT_EQ(s->delegateRequests, 1);
    EXPECT_FALSE(s->isPresentedInPageSheet());

    // Popping must both detach and dispose of the attachment's subscription.
    navigation->popViewController(true);
    driver.advance(1);
    EXPECT_EQ(presenter.detaches, 1);
    EXPECT_FALSE(presenter.subscriptionAlive->inBag);
}

TEST_F(ScreenBaseTest, PageSheetDetachesWhenDismissedButNotWhenCovered)
{
    auto nav = std::make_unique<CustomNavigationController>(std::make_unique<ListScreen>(presenter));
    nav->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    auto* navigation = nav.get();
    root().present(std::move(nav), true);
    driver.advance(1);
    auto* screen = dynamic_cast<ListScreen*>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isPresentedInPageSheet());
    EXPECT_EQ(presenter.attaches, 1);

    // A full-screen cover hides the page sheet, but only dismissing the sheet itself may detach,
    // so the count stays 0 until the second dismiss.
    auto cover = std::make_unique<ViewController>();
    cover->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    navigation->present(std::move(cover), true);
    driver.advance(1);
    navigation->dismiss(true); // the cover goes
    driver.advance(1);
    EXPECT_EQ(presenter.detaches, 0);

    navigation->dismiss(true);
    driver.advance(1);
    EXPECT_EQ(presenter.detaches, 1);
}

TEST_F(ScreenBaseTest, FullScreenModalDetachesWhenDismissed)
{
    auto screen = std::make_unique<ListScreen>(presenter);
    screen->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    root().present(std::move(screen), true);
    driver.advance(1);
    EXPECT_EQ(presenter.attaches, 1);
    root().dismiss(true);
    driver.advance(1);
    EXPECT_EQ(presenter.detaches, 1);
    EXPECT_FALSE(presenter.subscriptionAlive->inBag);
}

TEST_F(ScreenBaseTest, ProgrammaticScrollsDoNothingWhileDisabled)
{
    // The flag starts true: with a 100-point frame over 1000 points of content, neither the
    // setContentOffset to 200 nor the scroll towards y 800 may move the offset from 0.
    TableViewWithoutProgrammaticalScrolling table;
    table.setFrame({ 0, 0, 300, 100 });
    table.setContentSize({ 300, 1000 });
    table.setContentOffset({ 0, 200 }, false);
    table.scrollRectToVisible({ 0, 800, 10, 10 }, false);
    EXPECT_EQ(table.contentOffset().y, 0);
    table.programmaticalScrollDisabled = false;
    table.setContentOffset({ 0, 200 }, false);
    EXPECT_EQ(table.contentOffset().y, 200);
}

class StatusDialogTest : public ScreenBaseTest {
protected:
    // The overlay tests need a key window; the destructor hides the shared overlay so a visible
    // one cannot leak into the next test.
    StatusDialogTest() { window.makeKey(); }
    ~StatusDialogTest() override { ProgressHud::shared().hide(false); }
};

TEST_F(StatusDialogTest, QuickWorkShowsNothingAndGivesTouchesBack)
{
    StatusDialogController status;
    status.showProgress();
    // Touches are blocked at once, during the grace period before the overlay shows.
    EXPECT_FALSE(window.isUserInteractionEnabled());
    EXPECT_TRUE(status.waitingToShowProgress());
    driver.advance(0.1);
    // Hidden at 0.1 s, inside the grace period: touches come back at once and the overlay never
    // appears, even 0.6 s after the start.
    status.hideProgress();
    EXPECT_TRUE(window.isUserInteractionEnabled());
    driver.advance(0.5);
    EXPECT_FALSE(ProgressHud::shared().isVisible());
    EXPECT_TRUE(window.isUserInteractionEnabled());
}

TEST_F(StatusDialogTest, LongWorkShowsTheOverlayAfterTheGracePeriod)
{
    StatusDialogController status;
    View& progress = status.showProgress();
    EXPECT_EQ(progress.frame().size, (Size { 120, 120 }));
    // 0.29 s is still inside the grace period and 0.31 s is past it, so the overlay appears
    // between the two; once it shows, touches are given back to the window.
    driver.advance(0.29);
    EXPECT_FALSE(ProgressHud::shared().isVisible());
    EXPECT_FALSE(window.isUserInteractionEnabled());
    driver.advance(0.02);
    EXPECT_TRUE(ProgressHud::shared().isVisible());
    EXPECT_EQ(ProgressHud::shared().contentView(), &progress);
    EXPECT_TRUE(window.isUserInteractionEnabled());
    EXPECT_FALSE(status.waitingToShowProgress());
}

TEST_F(StatusDialogTest, SecondShowWithinTheGracePeriodShowsOnlyTheFirst)
{
    StatusDialogController status;
    View& first = status.showProgress();
    driver.advance(0.1);
    // The second call at 0.1 s must not restart the timer or swap the content: at 0.35 s and 0.55
    // s the overlay still holds the first view.
    status.showProgress();
    driver.advance(0.25);
    EXPECT_EQ(ProgressHud::shared().contentView(), &first);
    driver.advance(0.2);
    EXPECT_EQ(ProgressHud::shared().contentView(), &first);
}

TEST_F(StatusDialogTest, ScreenClosedBeforeTheOverlayGivesTouchesBack)
{
    auto status = std::make_unique<StatusDialogController>();
    status->showProgress();
    EXPECT_FALSE(window.isUserInteractionEnabled());
    // Destroying the controller during the grace period must give touches back and cancel the
    // pending overlay.
    status.reset();
    EXPECT_TRUE(window.isUserInteractionEnabled());
    driver.advance(1);
    EXPECT_FALSE(ProgressHud::shared().isVisible());
}

// The overlay shows the round progress view that showProgress hands back, with the percentage the
// caller reports on it.
TEST_F(StatusDialogTest, TheOverlayShowsTheRoundProgressWithItsPercentage)
{
    StatusDialogController status;
    auto* progress = dynamic_cast<CircularProgressView*>(&status.showProgress());
    ASSERT_NE(progress, nullptr);
    driver.advance(0.31);
    ASSERT_TRUE(ProgressHud::shared().isVisible());
    EXPECT_EQ(ProgressHud::shared().contentView(), progress);
    progress->applyProgress(0.42);
    EXPECT_EQ(progress->progressLabel().text(), "42 %");
}

// The overlay's box takes the style's colour: on it the figure and the track ring must stand out
// in light and in dark (in dark both once took the box's own colour and vanished).
TEST_F(StatusDialogTest, TheFigureAndTheTrackReadOnTheOverlayInLightAndDark)
{
    // Relative luminance from gamma-decoded sRGB channels, and from it a contrast ratio from 1
    // (same colour) to 21 (black on white: 1.05 / 0.05).
    const auto luminance = [](const Rgba& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const auto contrast = [&](const Rgba& a, const Rgba& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    root();
    for (const auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        window.setSystemStyle(style);
        StatusDialogController status;
        auto& progress = status.showProgress();
        driver.advance(0.31);
        ASSERT_TRUE(ProgressHud::shared().isVisible());
        progress.applyProgress(0.25); // the ring filled from the top to the right; the left is track
        window.layoutIfNeeded();
        constexpr double scale = 2;
        // Snapshot at scale 2, so the helper below maps a point in the progress view to window
        // points and doubles it to reach the pixel.
        const Image image = window.snapshot(scale);
        const auto at = [&](Point p) {
            const Point q = progress.convertTo(p, nullptr);
            return image.pixel(int(q.x * scale), int(q.y * scale));
        };
        // The view is 120 points square with a 20-point padding: the ring's middle is 36 points
        // from the centre.
        const Rgba box = at({ 60, 10 });
        EXPECT_GT(contrast(at({ 24, 60 }), box), 1.3) << "track";
        // Starts at 1, the ratio of identical colours, so the maximum over samples is never below
        // it.
        double figure = 1;
        // Scans the centre area at half-point steps, 81 by 33 samples, and keeps the strongest
        // contrast, since some pixel of the figure should stand out even if most samples hit the
        // background.
        for (double x = 40; x <= 80; x += 0.5)
            for (double y = 52; y <= 68; y += 0.5)
                figure = std::max(figure, contrast(at({ x, y }), box));
        EXPECT_GT(figure, 3.0) << "figure";
        status.endProgress();
        driver.advance(1);
    }
}

// However a job longer than the grace period ends, the overlay it showed goes, and touches reach
// the screen again.
TEST_F(StatusDialogTest, EveryEndOfALongJobTakesItsOverlayAway)
{
    int taps = 0;
    auto* button = root().view().addSubview(std::make_unique<Button>("Weiter"));
    button->setFrame({ 20, 200, 200, 44 });
    button->onTap([&] { ++taps; });
    window.layoutIfNeeded();
    using End = std::function<void(std::unique_ptr<StatusDialogController>&, std::function<void()>)>;
    // Each way a long job can end, with whether the completion is expected: the last case destroys
    // the controller, and it is given no completion, so it never completes.
    const struct {
        const char* name;
        End end;
        bool completes;
    } cases[] = {
        { "hidden", [](auto& status, auto done) { status->endProgress(done); }, true },
        { "success flashed", [](auto& status, auto done) { status->endProgressWithResult(true, 0.3, done); }, true },
        { "failure flashed", [](auto& status, auto done) { status->endProgressWithResult(false, 0.8, done); }, true },
        { "screen gone", [](auto& status, auto) { status.reset(); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto status = std::make_unique<StatusDialogController>();
        status->showProgress();
        // 0.5 s is past the grace period, so the overlay is already up before each ending.
        driver.advance(0.5);
        ASSERT_TRUE(ProgressHud::shared().isVisible());
        bool completed = false;
        c.end(status, [&] { completed = true; });
        // 1.5 s outlasts the longest flash of 0.8 s, so the overlay must be gone by then.
        driver.advance(1.5);
        EXPECT_FALSE(ProgressHud::shared().isVisible());
        EXPECT_EQ(completed, c.completes);
        const int before = taps;
        // A real tap through the driver shows touches reach the screen again, not just that the
        // flag was reset.
        ASSERT_TRUE(driver.tap(*button));
        driver.advance(0.5);
        EXPECT_EQ(taps, before + 1);
    }
}

TEST_F(ScreenBaseTest, KeyboardHelperScrollsTheFocusedRowOnce)
{
    // 40 rows of 60 points make 2400 points of content in a 600-point table, so row r30 starts at
    // y 1800.
    TableViewWithoutProgrammaticalScrolling* table = window.addSubview(std::make_unique<TableViewWithoutProgrammaticalScrolling>());
    table->setFrame({ 0, 0, 375, 600 });
    table->rowHeight = 60;
    struct Row : ListItem {
        using ListItem::ListItem;
    };
    struct Cell : CustomizedTableViewCell { };
    struct Rows : RowDelegate<Rows, Cell> {
        using Item = Row;
        std::string identifier() const override { return "Rows"; }
        void bindItem(Cell&, const Item&, bool) { }
    };
    DiffAdapter adapter({ std::make_shared<Rows>() });
    adapter.attach(*table, nullptr);
    std::vector<ListItemPtr> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(makeItem<Row>("r" + std::to_string(i)));
    adapter.dataSource()->update({ SectionItem(rows, "s") }, false);
    window.layoutIfNeeded();

    KeyboardScrollHelper helper;
    helper.attach(*table, adapter, window);
    helper.lastFocusedTextItemId = "r30";
    // A 291-point keyboard leaves 309 points of the table visible; showing row r30 (1800 to 1860)
    // above it needs an offset near 1551, hence well past 1000.
    setKeyboardHeight(window, 291);
    window.showKeyboard();
    // The bottom inset matches the keyboard height, so the last rows can scroll clear of it.
    EXPECT_EQ(table->contentInset().bottom, window.keyboardFrame().height());
    driver.advance(1);
    double offset = table->contentOffset().y;
    EXPECT_GT(offset, 1000);
    helper.lastFocusedTextItemId = "r2";
    // A second keyboardWillShow with another focused row must leave the offset where the first
    // scroll put it.
    helper.keyboardWillShow(window.keyboardFrame()); // moving to another field: no second scroll
    driver.advance(1);
    EXPECT_EQ(table->contentOffset().y, offset);
    window.hideKeyboard();
    // Hiding the keyboard takes the inset away again and marks the keyboard as gone in the helper.
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_FALSE(helper.keyboardVisible());
}
