/*
 * Tests the bottom sheet at two levels: the pure SheetGeometry helpers, the DimmedView alpha
 * clamp, and a TestDialog shown in a virtual-time window. SheetGeometry turns height specs into y
 * positions, picks where a released drag goes and works out the dim alpha. The SheetTest fixture
 * makes a key "phone-notch" window with a plain root controller. present() lets a caller set up
 * the dialog before presentPanModal takes it, then advances the driver one second so the
 * presentation settles. TestDialog fills its list through one TextItemDelegate, so the sheet's
 * height follows its row count. Each TEST_F sends input through TestDriver and reads the result
 * back from the presentation controller.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/services/DeviceFlags.h"
#include "ui/BaseBottomDialog.h"
#include "ui/BaseMvpBottomDialog.h"
#include "ui/PanModalPresentationController.h"
#include "ui/RowDelegate.h"
#include "ui/SheetGeometry.h"

#include <gtest/gtest.h>

using namespace platform::kit;
using SheetGeometry::Release;

TEST(SheetGeometryTest, HeightsBecomePositions)
{
    // The expectations below show what each value does: 735 is the container less the top spacing,
    // 34 is the bottom inset that content heights stand on, 65 is the top spacing that caps the
    // sheet, and 200 is the intrinsic height.
    SheetGeometry::Metrics m { 800 - 65, 34, 65, 200 }; // container 800, topSpacing 44 + 21
    // A content height is measured up from the bottom inset: 800 - 300 - 34 = 466. The
    // IgnoringSafeArea variant on the next line leaves the inset out, which gives 500.
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::contentHeight(300), m), 800 - 300 - 34);
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::contentHeightIgnoringSafeArea(300), m), 800 - 300);
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::maxHeight(), m), 65);
    // The top inset is added below the top spacing: 65 + 40 = 105.
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::maxHeightWithTopInset(40), m), 105);
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::intrinsicHeight(), m), 800 - 200 - 34);
    // Taller than the container: both forms on the topSpacing line.
    EXPECT_EQ(SheetGeometry::longFormYPosition(PanModalHeight::contentHeight(5000), m), 65);
    // The short-form spec comes first and the long-form spec second.
    EXPECT_EQ(SheetGeometry::shortFormYPosition(PanModalHeight::contentHeight(5000), PanModalHeight::contentHeight(5000), m), 65);
    // The short form is never above the long form; a screen reader opens at the long form.
    EXPECT_EQ(SheetGeometry::shortFormYPosition(PanModalHeight::maxHeight(), PanModalHeight::contentHeight(300), m), 800 - 334);
    // With the fourth argument true, the short form takes the long form's 65 instead of 800 - 100
    // - 34.
    EXPECT_EQ(SheetGeometry::shortFormYPosition(PanModalHeight::contentHeight(100), PanModalHeight::maxHeight(), m, true), 65);

    // Specs compare as values, so the two content variants differ even at the same height.
    EXPECT_NE(PanModalHeight::contentHeight(100), PanModalHeight::contentHeightIgnoringSafeArea(100));
    EXPECT_EQ(PanModalHeight::maxHeight(), PanModalHeight::maxHeight());
}

// The tests fix the argument order of releaseTarget as velocity, top, short y, long y, container
// height and dismissible. Positive velocity points down.
TEST(SheetGeometryTest, ReleaseTargets)
{
    // short form at 500, long form at 200, container 800.
    struct Case {
        const char* name;
        double velocity, top;
        bool dismissible;
        Release expected;
    };
    // The fling threshold is strict, so 300 is slow and 301 is a fling. A downward fling dismisses
    // only from below the short form (top past 500) and only when dismissible. A slow release goes
    // to the nearest of 200, 500 and 800. Ties go to short between long and short (350), and to
    // dismiss between short and bottom (650).
    const Case cases[] = {
        { "exactly 300 down is slow: back to short", 300, 520, true, Release::shortForm },
        { "301 down is a fling: dismiss", 301, 520, true, Release::dismiss },
        { "fling up: long form", -301, 520, true, Release::longForm },
        { "fling down near the long form, above short: short", 400, 300, true, Release::shortForm },
        { "fling down below short, not dismissible: short", 400, 600, false, Release::shortForm },
        { "slow, halfway short-long: short wins the tie", 0, 350, true, Release::shortForm },
        { "slow, halfway bottom-short: dismiss (bottom first)", 0, 650, true, Release::dismiss },
        { "slow, low, not dismissible: short", 0, 760, false, Release::shortForm },
        { "slow near the long form", 0, 220, true, Release::longForm },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetGeometry::releaseTarget(c.velocity, c.top, 500, 200, 800, c.dismissible), c.expected);
    }
    // dimAlpha stays 1 at or above the short form (450 < 500). Below it the alpha falls by
    // distance over the container height: at 600 it is 1 - 100/800 = 0.875.
    EXPECT_EQ(SheetGeometry::dimAlpha(450, 500, 800), 1);
    EXPECT_DOUBLE_EQ(SheetGeometry::dimAlpha(600, 500, 800), 1 - 100.0 / 800);
}

TEST(DimmedViewTest, PercentIsClamped)
{
    Application::ensure();
    // The dim starts at alpha 0. The percent kind is clamped into [0, 1], so 1.4 gives 1 and -0.2
    // gives 0. The max kind gives 1 whatever its value is.
    DimmedView dim(Color::black());
    EXPECT_EQ(dim.alpha(), 0);
    dim.setDimState({ DimmedView::Kind::percent, 1.4 });
    EXPECT_EQ(dim.alpha(), 1);
    dim.setDimState({ DimmedView::Kind::percent, -0.2 });
    EXPECT_EQ(dim.alpha(), 0);
    dim.setDimState({ DimmedView::Kind::max, 0 });
    EXPECT_EQ(dim.alpha(), 1);
}

namespace {

struct TextItem : ListItem {
    TextItem(std::string id, std::string text) : ListItem(std::move(id)), text(std::move(text)) { }
    std::string text;
    // Content is the same only for another TextItem with an equal id and equal text, so editing a
    // row's text counts as a content change.
    bool isContentTheSame(const ListItem& o) const override
    {
        auto* other = sameItemClass<TextItem>(o);
        return other && other->id == id && other->text == text;
    }
};

struct TextCell : CustomizedTableViewCell {
    // The identifier string matches TextItemDelegate::identifier(), which ties cell and delegate
    // together.
    TextCell() : CustomizedTableViewCell("TextItemDelegate") { }
};

struct TextItemDelegate : RowDelegate<TextItemDelegate, TextCell> {
    using Item = TextItem;
    std::string identifier() const override { return "TextItemDelegate"; }
    void bindItem(TextCell& cell, const TextItem& item, bool) { cell.textLabel().setText(item.text); }
};

class TestDialog : public BaseBottomDialog {
public:
    // viewDidLoad reads rows, so it must be changed in present()'s configure callback, before
    // presentation.
    int rows = 3;
    int dismissCalls = 0;
    std::vector<DiffAdapterDelegatePtr> delegates() override { return { std::make_shared<TextItemDelegate>() }; }
    void viewDidLoad() override
    {
        BaseBottomDialog::viewDidLoad();
        fill(rows);
    }
    // fill replaces every section with one section "rows" whose ids run r0 to r(n-1). A later call
    // with a larger n is how the sheet is made to grow.
    void fill(int n)
    {
        std::vector<ListItemPtr> items;
        for (int i = 0; i < n; ++i)
            items.push_back(makeItem<TextItem>("r" + std::to_string(i), "Row " + std::to_string(i)));
        dialogDelegate().setSections({ SectionItem(items, "rows") });
    }
    // Counts each sheetDidDismiss call.
    void sheetDidDismiss() override { ++dismissCalls; }
};

class SheetTest : public ::testing::Test {
protected:
    SheetTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
    }
    // configure runs before presentPanModal, so any field that viewDidLoad reads takes effect. The
    // raw pointer is taken before ownership moves into the presentation.
    TestDialog& present(std::function<void(TestDialog&)> configure = {})
    {
        auto dialog = std::make_unique<TestDialog>();
        if (configure)
            configure(*dialog);
        TestDialog* d = dialog.get();
        presentPanModal(*rootViewController(window), std::move(dialog));
        driver.advance(1);
        return *d;
    }
    PanModalPresentationController& controller(TestDialog& d) { return *d.panPresentationController(); }
    // The y of the pan container's frame is the sheet's top edge. A smaller value means a taller
    // sheet.
    double cardTop(TestDialog& d) { return controller(d).panContainerView().frame().y(); }
    bool isShown() { return rootViewController(window)->presentedViewController() != nullptr; }

    // Members are built in declaration order, so virtual time exists before the window and driver
    // that animate under it.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

} // namespace

// Checks that the card stands the table's content height above the bottom safe inset, as in the
// contentHeight geometry case. It also checks that presenting adds one selection tick, that the
// dim is at full alpha and that the handle is a centred 40×4 bar.
TEST_F(SheetTest, DialogIsAsTallAsItsContentWithAHandle)
{
    int ticks = platform::deviceFlags().selectionTicks();
    TestDialog& d = present();
    ASSERT_TRUE(d.isPresentedAsSheet());
    double content = d.dialogDelegate().tableView().contentSize().height;
    EXPECT_GT(content, 0);
    double bottomInset = window.windowSafeAreaInsets().bottom;
    EXPECT_DOUBLE_EQ(cardTop(d), window.bounds().height() - content - bottomInset);
    EXPECT_EQ(platform::deviceFlags().selectionTicks(), ticks + 1);
    EXPECT_EQ(controller(d).backgroundView().alpha(), 1);
    Rect handle = d.dialogDelegate().indicatorView().frame();
    // The half width is cut to an integer before the handle's half width is taken off. With a
    // width of 375 this gives 187 - 20 = 167.
    EXPECT_EQ(handle.x(), double(int(window.bounds().width()) / 2) - 20);
    EXPECT_EQ(handle.size, (Size { 40, 4 }));
}

// A tap on the dim and Escape from the keyboard close the sheet alike, unless it may not go.
TEST_F(SheetTest, TapOnTheDimOrEscapeDismissesUnlessNotAllowed)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        { "tap on the dim", [this] { driver.tap({ 100, 100 }); } },
        { "Escape", [this] { window.sendKey("Escape"); } },
    };
    // Each way runs twice: first against a sheet with allowDismiss false, which must stay up, and
    // then against a default sheet, which must close.
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        present([](TestDialog& d) { d.allowDismiss = false; });
        close();
        driver.advance(1);
        EXPECT_TRUE(isShown());
        // The undismissible sheet is removed directly, so the next present starts with nothing
        // presented.
        rootViewController(window)->dismiss(false);
        driver.advance(1);

        present();
        close();
        driver.advance(1);
        EXPECT_FALSE(isShown());
    }
}

TEST_F(SheetTest, FlingDismissesAndASlowShortDragReturns)
{
    TestDialog& d = present();
    double rest = cardTop(d);
    Point start { 180, rest + 60 };
    // A short, slow drag stays under the fling threshold and ends much nearer rest than the
    // bottom, so the card snaps back exactly to rest.
    driver.drag({ start, { 180, rest + 100 } }, 10, 1.0); // slow and short
    driver.advance(1);
    EXPECT_TRUE(isShown());
    EXPECT_DOUBLE_EQ(cardTop(d), rest);

    // The same start with a much smaller last argument (0.1 rather than 1.0) is the fast drag: a
    // downward fling that closes a dismissible sheet.
    driver.drag({ start, { 180, rest + 120 } }, 5, 0.1); // fast
    driver.advance(1);
    EXPECT_FALSE(isShown());
}

TEST_F(SheetTest, NotDismissibleDragFallsBackToTheForm)
{
    TestDialog& d = present([](TestDialog& dialog) { dialog.allowDismiss = false; });
    double rest = cardTop(d);
    // Even a fast 190-point drag down returns to rest, because a sheet that may not close falls
    // back to its form, as in the "not dismissible" release cases.
    driver.drag({ { 180, rest + 60 }, { 180, rest + 250 } }, 5, 0.1);
    driver.advance(1);
    EXPECT_TRUE(isShown());
    EXPECT_DOUBLE_EQ(cardTop(d), rest);
}

// The keyboard padding is the keyboard height less the bottom safe inset, because the inset is
// already under the sheet. The card rises by that padding but no higher than topSpacing, and the
// table loses the same height. Hiding the keyboard undoes both.
TEST_F(SheetTest, KeyboardLiftsTheDialog)
{
    TestDialog& d = present();
    double rest = cardTop(d);
    double tableHeight = d.dialogDelegate().tableView().frame().height();
    // The height is set before the keyboard is shown. The test then reads the real frame height
    // back as k instead of assuming 291.
    setKeyboardHeight(window, 291);
    window.showKeyboard();
    driver.advance(1);
    double k = window.keyboardFrame().height();
    double s = d.bottomSafeInset();
    EXPECT_DOUBLE_EQ(d.dialogDelegate().keyboardPadding(), k - s);
    EXPECT_DOUBLE_EQ(cardTop(d), std::max(rest - (k - s), d.topSpacing()));
    EXPECT_DOUBLE_EQ(d.dialogDelegate().tableView().frame().height(), tableHeight - (k - s));
    window.hideKeyboard();
    driver.advance(1);
    EXPECT_EQ(d.dialogDelegate().keyboardPadding(), 0);
    EXPECT_DOUBLE_EQ(cardTop(d), rest);
}

// A new row count does not move the card at once. After 0.2 s it is still at rest, and by 1.7 s in
// all it has risen, so it is taller.
TEST_F(SheetTest, NewRowsResizeTheSheetAfterADelay)
{
    TestDialog& d = present();
    double rest = cardTop(d);
    d.fill(5);
    driver.advance(0.2);
    EXPECT_DOUBLE_EQ(cardTop(d), rest);
    driver.advance(1.5);
    EXPECT_LT(cardTop(d), rest);
}

TEST_F(SheetTest, DelayedDismissalIgnoresTouchesAndRunsTheAction)
{
    TestDialog& d = present();
    bool ran = false;
    // A delayed dismissal disables touches at once and runs the action after more than 0.1 s but
    // within 0.3 s. The sheet is gone a second later.
    d.dialogDelegate().dismissWithAction([&] { ran = true; }, { .delayed = true });
    EXPECT_FALSE(d.view().isUserInteractionEnabled());
    driver.advance(0.1);
    EXPECT_FALSE(ran);
    driver.advance(0.2);
    EXPECT_TRUE(ran);
    driver.advance(1);
    EXPECT_FALSE(isShown());
}

// The MVP dialog attaches its presenter in viewDidLoad, and closing by a dim tap detaches it
// exactly once.
TEST_F(SheetTest, PresenterDialogAttachesAndDetachesWithTheSheet)
{
    struct DialogView {
        virtual ~DialogView() = default;
    };
    struct DialogPresenter : Presenter<DialogView> {
        int detaches = 0;
        void detach() override
        {
            ++detaches;
            // Chains to the base so Presenter's own detach work still runs after the count.
            Presenter::detach();
        }
    };
    // Dialog is also a DialogView, so it can serve as its own presenter's view. The presenter is
    // held by reference and lives on the test's stack.
    struct Dialog : BaseMvpBottomDialog<DialogView, DialogPresenter>, DialogView {
        DialogPresenter& presenter;
        explicit Dialog(DialogPresenter& p) : presenter(p) { }
        void viewDidLoad() override
        {
            BaseMvpBottomDialog::viewDidLoad();
            attachPresenter(presenter);
        }
    };
    DialogPresenter presenter;
    auto dialog = std::make_unique<Dialog>(presenter);
    Dialog* d = dialog.get();
    presentPanModal(*rootViewController(window), std::move(dialog));
    driver.advance(1);
    EXPECT_TRUE(presenter.isAttached());
    EXPECT_TRUE(d->isPresentedAsSheet());
    EXPECT_NE(d->dialogDelegate().adapter(), nullptr);
    driver.tap({ 100, 100 });
    driver.advance(1);
    EXPECT_FALSE(isShown());
    EXPECT_EQ(presenter.detaches, 1);
}
