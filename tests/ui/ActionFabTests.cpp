/*
 * Tests the floating action button: looks per appearance, the enabled state, touch handling, title
 * and icon layout, placement by layout, and the two row adapters built on it. Each test builds a
 * key window from a device profile and adds buttons through `addFab`, which sets a frame, a title
 * and lays out. Virtual time drives animations, so they end on `advanceSeconds` and not on
 * wall-clock time. Touches go either through `window.sendTouch` for exact phases or through
 * `TestDriver::tap` for whole taps.
 */
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "ui/ActionFab.h"
#include "ui/ActionFabRows.h"

#include <functional>

#include <gtest/gtest.h>

using namespace platform::kit;
using Appearance = ActionFab::Appearance;

namespace {

class ActionFabTest : public ::testing::Test {
protected:
    ActionFabTest()
    {
        Application::ensure();
        window.makeKey();
    }
    // The default frame is 240 by 50, and layout is forced so the title view and its sizes are
    // ready for assertions.
    ActionFab* addFab(Rect frame = { 40, 300, 240, 50 })
    {
        auto* fab = window.addSubview(std::make_unique<ActionFab>());
        fab->setFrame(frame);
        fab->setTitle("Continue");
        window.layoutIfNeeded();
        return fab;
    }
    // Members are built in declaration order, so the virtual clock exists before the window and is
    // destroyed after it.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

TEST_F(ActionFabTest, NewButtonIsAccentWithASoftShadow)
{
    ActionFab* fab = addFab();
    EXPECT_EQ(fab->appearance(), Appearance::Accent);
    EXPECT_TRUE(fab->showShadow());
    // A new button is expected to have shadow opacity 0.1, radius 4 and offset (0, 2).
    EXPECT_DOUBLE_EQ(fab->shadow().opacity, 0.1);
    EXPECT_DOUBLE_EQ(fab->shadow().radius, 4);
    EXPECT_EQ(fab->shadow().offset, (Point { 0, 2 }));
    EXPECT_EQ(fab->backgroundColor(), ColorScheme::mainAccent());
    // The corner radius is 25, half of the 50-point height.
    EXPECT_DOUBLE_EQ(fab->cornerRadius(), 25);
}

TEST_F(ActionFabTest, EachAppearanceHasItsColoursCornersAndShadow)
{
    struct Case {
        Appearance appearance;
        Color rest;
        Color disabled;
        Color tint;
        double corner;
        double shadowOpacity;
    };
    // The clear looks are expected to keep a clear background in both states, with no corner and
    // no shadow. ForegroundSecondary differs from Foreground by its tint and a 10-point corner.
    const Case cases[] = {
        { Appearance::Accent, ColorScheme::mainAccent(), ColorScheme::mainAccentDisabled(), ColorScheme::mainWhite(), 25, 0.1 },
        { Appearance::Foreground, ColorScheme::mainForeForeground(), ColorScheme::mainForeForegroundPressed(),
            ColorScheme::textNormal(), 25, 0.1 },
        { Appearance::ForegroundSecondary, ColorScheme::mainForeForeground(), ColorScheme::mainForeForegroundPressed(),
            ColorScheme::mainAccentNotSelected(), 10, 0.1 },
        { Appearance::ClearAccent, ColorScheme::clear(), ColorScheme::clear(), ColorScheme::mainAccent(), 0, 0 },
        { Appearance::ClearNegative, ColorScheme::clear(), ColorScheme::clear(), ColorScheme::mainRed(), 0, 0 },
    };
    for (const Case& c : cases) {
        // Failures are labelled with the appearance's integer value.
        SCOPED_TRACE(int(c.appearance));
        ActionFab* fab = addFab();
        fab->setAppearance(c.appearance, true);
        window.layoutIfNeeded();
        EXPECT_EQ(fab->backgroundColor(), c.rest);
        EXPECT_EQ(fab->disabledBackgroundColor, c.disabled);
        EXPECT_EQ(fab->titleView()->textColor(), c.tint);
        EXPECT_DOUBLE_EQ(fab->cornerRadius(), c.corner);
        EXPECT_DOUBLE_EQ(fab->shadow().opacity, c.shadowOpacity);

        // Pressing scales all but the clear looks.
        window.sendTouch(TouchPhase::Began, fab->convertTo(fab->bounds().center(), nullptr));
        // The button is expected to scale while pressed exactly when its look is not clear.
        EXPECT_EQ(fab->transform().isIdentity(), ActionFab::isClear(c.appearance));
        window.sendTouch(TouchPhase::Ended, fab->convertTo(fab->bounds().center(), nullptr));
        // Half a second lets the release animation finish before the identity transform is
        // checked.
        time.advanceSeconds(0.5);
        EXPECT_TRUE(fab->transform().isIdentity());
        // Each case's button is removed so the next one is alone at the same frame and receives
        // the touches.
        fab->removeFromSuperview();
    }
}

TEST_F(ActionFabTest, DisabledButtonStaysDisabledThroughRebindStyleChangeAndIcon)
{
    struct Case {
        const char* what;
        std::function<void(ActionFab&)> change;
    };
    // Each case changes the button after disabling it; the disabled background and zero shadow
    // must survive the change.
    const Case cases[] = {
        { "rebind", [](ActionFab& f) { f.setAppearance(Appearance::Accent, true); } },
        { "style change", [this](ActionFab&) { window.setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark); } },
        { "icon", [](ActionFab& f) { f.setIcon("ic_add"); } },
        { "appearance applied again", [](ActionFab& f) { f.applyAppearance(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The style is reset each round because the "style change" case leaves the window dark.
        window.setOverrideUserInterfaceStyle(UserInterfaceStyle::Light);
        ActionFab* fab = addFab();
        fab->setEnabled(false);
        c.change(*fab);
        EXPECT_FALSE(fab->enabled());
        EXPECT_EQ(fab->backgroundColor(), ColorScheme::mainAccentDisabled());
        EXPECT_DOUBLE_EQ(fab->shadow().opacity, 0);
        fab->removeFromSuperview();
    }
}

TEST_F(ActionFabTest, DisabledButtonIgnoresTapsAndEnablingAnimatesBack)
{
    ActionFab* fab = addFab();
    int taps = 0;
    fab->listener = [&] { ++taps; };
    fab->setEnabled(false);
    driver.tap(*fab);
    EXPECT_EQ(taps, 0);
    // A tap on a disabled button must neither call the listener nor leave it pressed.
    EXPECT_FALSE(fab->pressed());

    // An animated enable switches the background at once, while the animation runs and is expected
    // to end within 0.31 seconds with the 0.1 shadow restored.
    fab->setEnabled(true, { .animated = true });
    EXPECT_EQ(fab->backgroundColor(), ColorScheme::mainAccent());
    EXPECT_TRUE(fab->isAnimating());
    time.advanceSeconds(0.31);
    EXPECT_FALSE(fab->isAnimating());
    EXPECT_DOUBLE_EQ(fab->shadow().opacity, 0.1);
    driver.tap(*fab);
    EXPECT_EQ(taps, 1);
}

TEST_F(ActionFabTest, SettingTheCurrentEnabledStateStartsNoAnimation)
{
    ActionFab* fab = addFab();
    // Letting a second pass settles anything started by `addFab`, so `isAnimating` reflects only
    // the call below.
    time.advanceSeconds(1);
    fab->setEnabled(true, { .animated = true });
    EXPECT_FALSE(fab->isAnimating());
}

TEST_F(ActionFabTest, SlidingOffTheButtonCancelsTheTap)
{
    ActionFab* fab = addFab();
    int taps = 0;
    fab->listener = [&] { ++taps; };
    Point inside = fab->convertTo(fab->bounds().center(), nullptr);
    window.sendTouch(TouchPhase::Began, inside);
    EXPECT_TRUE(fab->pressed());
    // Moving 200 points down leaves the 50-point-high button, so the press must clear. Ending
    // there gives no tap and the rest background.
    window.sendTouch(TouchPhase::Moved, inside + Point { 0, 200 });
    EXPECT_FALSE(fab->pressed());
    window.sendTouch(TouchPhase::Ended, inside + Point { 0, 200 });
    time.advanceSeconds(0.5);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(fab->backgroundColor(), ColorScheme::mainAccent());
}

TEST_F(ActionFabTest, TitleAndIconDecideSpacingAndLeftInset)
{
    ActionFab* fab = addFab();
    // With a title only, the left padding is 16 and the spacing 8. An icon drops the padding to 8,
    // and an empty title, once its animation ends, hides the title and sets the spacing to 0 and
    // the padding back to 16.
    EXPECT_DOUBLE_EQ(fab->paddingLeft(), 16);
    EXPECT_DOUBLE_EQ(fab->spacing(), 8);
    fab->setIcon("ic_add");
    EXPECT_DOUBLE_EQ(fab->paddingLeft(), 8);
    EXPECT_FALSE(fab->iconView()->isHidden());
    fab->setTitle("");
    time.advanceSeconds(0.5);
    EXPECT_TRUE(fab->titleView()->isHidden());
    EXPECT_DOUBLE_EQ(fab->spacing(), 0);
    EXPECT_DOUBLE_EQ(fab->paddingLeft(), 16);
}

TEST_F(ActionFabTest, FirstTitleIsShownAtOnceAndAReplacementCrossDissolves)
{
    // The button is built without `addFab` so "One" is its very first title, which must appear
    // without animation.
    auto* fab = window.addSubview(std::make_unique<ActionFab>());
    fab->setFrame({ 40, 300, 240, 50 });
    fab->setTitle("One");
    EXPECT_FALSE(fab->titleView()->isAnimating());
    fab->setTitle("Two");
    EXPECT_EQ(fab->titleView()->text(), "Two");
    // The text changes at once while the cross-dissolve runs, and it is expected to end within
    // 0.31 seconds.
    EXPECT_TRUE(fab->titleView()->isAnimating());
    time.advanceSeconds(0.31);
    EXPECT_FALSE(fab->titleView()->isAnimating());
}

TEST_F(ActionFabTest, LongTitlesTakeTheSmallerFont)
{
    // At 120 points wide the title must wrap to two or more lines and switch to the small bold
    // font.
    ActionFab* fab = addFab({ 40, 300, 120, 50 });
    fab->setTitle("A title far too long for one line of this narrow button");
    // Waiting out the title animation and laying out lets the line count be measured on the final
    // text.
    time.advanceSeconds(0.5);
    window.layoutIfNeeded();
    EXPECT_GE(fab->titleLineCount(*fab->titleView()), 2);
    EXPECT_EQ(fab->titleView()->font(), Fonts::smallBold());

    // A title of one line keeps the button's own font.
    ActionFab* wide = addFab({ 40, 400, 300, 50 });
    wide->setTitle("Import 8 words");
    time.advanceSeconds(0.5);
    window.layoutIfNeeded();
    EXPECT_EQ(wide->titleLineCount(*wide->titleView()), 1);
    EXPECT_EQ(wide->titleView()->font(), Fonts::boldButton());
}

TEST_F(ActionFabTest, AttachPlacesTheButtonByLayout)
{
    // The safe area comes from the notched phone profile, so the expected edges are measured from
    // it and not from the window bounds.
    Rect safe = window.safeAreaRect();
    auto* circle = window.addSubview(std::make_unique<ActionFab>());
    // The default circle is 60 by 60, with its edges 30 points from the trailing and 24 from the
    // bottom safe edge.
    circle->attach(window, ActionFab::Layout::Circle);
    EXPECT_EQ(circle->frame().size, (Size { 60, 60 }));
    EXPECT_DOUBLE_EQ(circle->frame().maxX(), safe.maxX() - 30);
    EXPECT_DOUBLE_EQ(circle->frame().maxY(), safe.maxY() - 24);

    auto* small = window.addSubview(std::make_unique<ActionFab>());
    // `attach` returns the bottom constraint; its constant is an offset from the safe bottom, so
    // -100 puts maxY at safe.maxY - 100.
    auto* bottom = small->attach(window, ActionFab::Layout::Circle, 44);
    EXPECT_EQ(small->frame().size, (Size { 44, 44 }));
    bottom->setConstant(-100);
    EXPECT_DOUBLE_EQ(small->frame().maxY(), safe.maxY() - 100);

    auto* centered = window.addSubview(std::make_unique<ActionFab>());
    centered->setTitle("Go");
    centered->attach(window, ActionFab::Layout::Centered);
    // A centred button is expected to be at least 200 wide and centred on the window.
    EXPECT_GE(centered->frame().width(), 200);
    EXPECT_DOUBLE_EQ(centered->frame().midX(), window.bounds().midX());

    auto* full = window.addSubview(std::make_unique<ActionFab>());
    // A full-width button keeps 32 points from each safe edge and is 50 high.
    full->attach(window, ActionFab::Layout::FullWidth);
    EXPECT_DOUBLE_EQ(full->frame().x(), safe.minX() + 32);
    EXPECT_DOUBLE_EQ(full->frame().maxX(), safe.maxX() - 32);
    EXPECT_DOUBLE_EQ(full->frame().height(), 50);
}

TEST_F(ActionFabTest, ACentredButtonIsAsWideAsItsIconAndTitleNeedOnAScreenSizedLater)
{
    // The vocabulary tab's button: placed on a screen not sized yet, then titled, then given its
    // icon; the screen takes its size afterwards.
    auto* screen = window.addSubview(std::make_unique<View>());
    auto* fab = screen->addSubview(std::make_unique<ActionFab>());
    // The attach comes before the title, the icon and the screen's size; after layout the width
    // must still be max(200, intrinsic width), with the title on one line in the button font.
    fab->attach(*screen, ActionFab::Layout::Centered);
    fab->setTitle("Добавить слово");
    fab->setIcon("ic_plus_bold");
    screen->setFrame(window.bounds());
    window.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(fab->frame().width(), std::max(200.0, fab->intrinsicContentSize().width));
    EXPECT_DOUBLE_EQ(fab->frame().midX(), window.bounds().midX());
    EXPECT_EQ(fab->titleLineCount(*fab->titleView()), 1);
    EXPECT_EQ(fab->titleView()->font(), Fonts::boldButton());
}

// Rows -------------------------------------------------------------------------------------------------------

class TwinListener : public TwinActionButtonsAdapterDelegateListener {
public:
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override { left.push_back(item.id); }
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override { right.push_back(item.id); }
    std::vector<std::string> left, right;
};

TEST_F(ActionFabTest, TwinButtonsRowReportsTapsAndAnimatesTheRightButtonOnlyInPlace)
{
    TwinListener listener;
    auto delegate = std::make_shared<TwinActionButtonsAdapterDelegate>(&listener);
    auto cellPtr = delegate->makeCell();
    // The window takes ownership of the cell; the cast back is needed to reach the cell's buttons
    // and width.
    auto* cell = static_cast<TwinActionButtonsAdapterDelegateCell*>(window.addSubview(std::move(cellPtr)));
    cell->setFrame({ 0, 100, 390, 66 });
    TwinActionButtonsAdapterDelegate::Item enabled("buttons", "Cancel", "Save");
    // This item has a clear-accent left button and an accent right button, and the last argument
    // disables it.
    TwinActionButtonsAdapterDelegate::Item disabled("buttons", "Cancel", "Save", Appearance::ClearAccent, Appearance::Accent, false);
    delegate->bind(*cell, enabled, false);
    window.layoutIfNeeded();
    // The right button fills from the left button's right edge to 16 points before the 390-point
    // edge; a left edge ending at 150 would give 390 - 150 - 16 = 224.
    EXPECT_DOUBLE_EQ(cell->rightButtonWidth, 390 - cell->leftButton->frame().maxX() - 16);

    driver.tap(*cell->rightButton);
    driver.tap(*cell->leftButton);
    EXPECT_EQ(listener.right, std::vector<std::string> { "buttons" });
    EXPECT_EQ(listener.left, std::vector<std::string> { "buttons" });

    // An animated bind to the disabled item must animate the right button and show the disabled
    // background; once it ends, a tap must not reach the listener.
    delegate->bind(*cell, disabled, true);
    EXPECT_TRUE(cell->rightButton->isAnimating());
    EXPECT_EQ(cell->rightButton->backgroundColor(), ColorScheme::mainAccentDisabled());
    time.advanceSeconds(0.31);
    driver.tap(*cell->rightButton);
    EXPECT_EQ(listener.right.size(), 1u);

    // After the delegate goes, taps do nothing.
    delegate->bind(*cell, enabled, false);
    // The cell is expected to keep no strong hold on the delegate, so after it is dropped a tap
    // reaches no listener.
    delegate.reset();
    driver.tap(*cell->rightButton);
    EXPECT_EQ(listener.right.size(), 1u);
}

TEST(ActionFabRowItemsTest, ContentComparisonCoversEveryShownField)
{
    using Twin = TwinActionButtonsAdapterDelegate::Item;
    // Changing the enabled flag, the right title or the left appearance each breaks equality with
    // `base`.
    Twin base("b", "L", "R", Appearance::ClearAccent, Appearance::Accent, true);
    EXPECT_TRUE(base.isContentTheSame(Twin("b", "L", "R", Appearance::ClearAccent, Appearance::Accent, true)));
    EXPECT_FALSE(base.isContentTheSame(Twin("b", "L", "R", Appearance::ClearAccent, Appearance::Accent, false)));
    EXPECT_FALSE(base.isContentTheSame(Twin("b", "L", "R2", Appearance::ClearAccent, Appearance::Accent, true)));
    EXPECT_FALSE(base.isContentTheSame(Twin("b", "L", "R", Appearance::Foreground, Appearance::Accent, true)));

    using One = ActionFabAdapterDelegate::Item;
    // For the single-button item, changing the fifth argument or the colour breaks equality, and
    // comparing it with a twin item gives false.
    One one("a", "T", Appearance::Accent, 0, 0, Color::white());
    EXPECT_TRUE(one.isContentTheSame(One("a", "T", Appearance::Accent, 0, 0, Color::white())));
    EXPECT_FALSE(one.isContentTheSame(One("a", "T", Appearance::Accent, 0, 4, Color::white())));
    EXPECT_FALSE(one.isContentTheSame(One("a", "T", Appearance::Accent, 0, 0, Color::black())));
    EXPECT_FALSE(one.isContentTheSame(base));
}

} // namespace
