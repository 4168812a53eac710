/*
 * Tests for list rows built by adapter delegates: a delegate makes a cell, binds an item to it,
 * and reports user actions on that cell to a listener. A first table checks which item fields
 * count as content for list diffing. Then each row kind is bound into a window, and its views,
 * margins and callbacks are checked, often by calling the cell's handlers directly. Static
 * helpers, such as link filtering and slider stop arithmetic, are checked as tables without a
 * window. Tests that replace the shared link opener save it first and assign it back at their end.
 */
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Label.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/Slider.h"
#include "platform/kit/Switch.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/ButtonRows.h"
#include "ui/ChipsRow.h"
#include "ui/LayoutRows.h"
#include "ui/OptionRows.h"
#include "ui/ProgressViews.h"
#include "ui/TextEntryRows.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::kit;

namespace {

// Members are built in declaration order: in-memory preferences, then virtual time, then the
// window and driver. The window therefore exists only while both are in place.
class RowsTest : public ::testing::Test {
protected:
    RowsTest()
    {
        Application::ensure();
        window.makeKey();
    }
    // A fresh cell of `delegate`'s kind on screen, 390 wide.
    template <class CellT>
    CellT* cellOf(DiffAdapterDelegate& delegate, double height = 80)
    {
        // The cast trusts the caller to name the cell type that this delegate's makeCell returns.
        // A mismatched CellT is undefined behaviour, not a test failure.
        auto* cell = static_cast<CellT*>(window.addSubview(delegate.makeCell()));
        // Each call adds another cell at the same frame, 390 wide, starting at y 120, with the
        // height the caller asks for.
        cell->setFrame({ 0, 120, 390, height });
        return cell;
    }
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

// Content comparison ---------------------------------------------------------------------------------------

struct ComparisonCase {
    // A label for SCOPED_TRACE that names the field under test.
    const char* what;
    ListItemPtr a;
    ListItemPtr b;
    // The expected result, checked in both directions of the comparison.
    bool same;
};

TEST_F(RowsTest, ItemsCompareTheFieldsTheirRowsShow)
{
    Font f = Font::system(14);
    auto img = Image::blank({ 4, 4 });
    // Builds a chip with no images whose third argument is false, the flag that makes a chip
    // removable elsewhere in this file. Only the title and payload vary.
    auto chip = [](std::string t, std::any payload = {}) {
        return std::make_shared<const ChipsAdapterDelegate::Chip>(std::move(t), std::vector<Image> {}, false, std::move(payload));
    };
    // Within a pair the items differ in a single field, or in its type for the title/text pair. A
    // true entry means that field is ignored by the content check.
    const ComparisonCase cases[] = {
        { "text: divider flag is not content", makeItem<TextAdapterDelegate::Item>("t", f, "x"),
            makeItem<TextAdapterDelegate::Item>("t", f, "x", std::nullopt, std::nullopt, TextAdapterDelegate::CellBackground::clear(),
                TextAlignment::Left, 16, 16, true),
            true },
        { "text: custom backgrounds of other colours", makeItem<TextAdapterDelegate::Item>("t", f, "x", std::nullopt, std::nullopt,
                                                            TextAdapterDelegate::CellBackground::custom(Color::white())),
            makeItem<TextAdapterDelegate::Item>("t", f, "x", std::nullopt, std::nullopt,
                TextAdapterDelegate::CellBackground::custom(Color::black())),
            false },
        { "title vs text with the same id", makeItem<TitleAdapterDelegate::Item>("t", "x"), makeItem<TextAdapterDelegate::Item>("t", f, "x"),
            false },
        { "powered-by: payload is not content", makeItem<PoweredByAdapterDelegate::Item>("p", "src", std::string("a")),
            makeItem<PoweredByAdapterDelegate::Item>("p", "src", std::string("b")), true },
        { "button: subtitle colour",
            makeItem<ButtonAdapterDelegate::Item>("b", "T", ButtonRowOptions { .subtitle = "s", .subtitleColor = Color::white() }),
            makeItem<ButtonAdapterDelegate::Item>("b", "T", ButtonRowOptions { .subtitle = "s" }), false },
        { "action sheet: payload and bold title are not content",
            makeItem<ActionSheetButtonAdapterDelegate::Item>("a", "T", Color::black(), "ic_add", ContentMode::Center, std::nullopt,
                std::nullopt, std::any(1), false),
            makeItem<ActionSheetButtonAdapterDelegate::Item>("a", "T", Color::black(), "ic_add", ContentMode::Center, std::nullopt,
                std::nullopt, std::any(2), true),
            true },
        { "option: checked moves the mark", makeItem<SelectionOptionAdapterDelegate::Item>("o", "T", std::nullopt, true),
            makeItem<SelectionOptionAdapterDelegate::Item>("o", "T", std::nullopt, false), false },
        { "loading rows with one id", makeItem<LoadingAdapterDelegate::Item>(), makeItem<LoadingAdapterDelegate::Item>(), true },
        { "spacer height", makeItem<SpaceAdapterDelegate::Item>("s", 16, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false),
            makeItem<SpaceAdapterDelegate::Item>("s", 8, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false), false },
        { "image: the same picture object", makeItem<ImageAdapterDelegate::Item>("i", img, std::nullopt, 10, 10, 0, ContentMode::Center, Color::white()),
            makeItem<ImageAdapterDelegate::Item>("i", img, std::nullopt, 10, 10, 0, ContentMode::Center, Color::white()), true },
        { "switch: payload and divider are not content",
            makeItem<SwitchAdapterDelegate::Item>("s", "T", true, std::nullopt, false, true, std::any(1)),
            makeItem<SwitchAdapterDelegate::Item>("s", "T", true, std::nullopt, false, false, std::any(2)), true },
        { "switch: accessibility id", makeItem<SwitchAdapterDelegate::Item>("s", "T", true, std::string("a")),
            makeItem<SwitchAdapterDelegate::Item>("s", "T", true), false },
        { "checkbox: payload is not content", makeItem<CheckBoxAdapterDelegate::Item>("c", "T", true, std::any(1)),
            makeItem<CheckBoxAdapterDelegate::Item>("c", "T", true, std::any(2)), true },
        { "stepper: maximum is not content", makeItem<NumberStepperAdapterDelegate::Item>("n", "T", 3, 1, 999),
            makeItem<NumberStepperAdapterDelegate::Item>("n", "T", 3, 1, 50), true },
        { "slider: stops", makeItem<SliderAdapterDelegate::Item>("s", "T", 0, std::vector<SliderAdapterDelegate::Value> { { "A", 1 } }),
            makeItem<SliderAdapterDelegate::Item>("s", "T", 0, std::vector<SliderAdapterDelegate::Value> { { "A", 2 } }), false },
        { "time: enabled", makeItem<TimePickerAdapterDelegate::Item>("t", "T", "22:00", true),
            makeItem<TimePickerAdapterDelegate::Item>("t", "T", "22:00", false), false },
        { "text field: length limit", makeItem<TextFieldAdapterDelegate::Item>("f", "1", "h"),
            makeItem<TextFieldAdapterDelegate::Item>("f", "1", "h", TextFieldAdapterDelegate::Item::Style::regular, std::nullopt, 3), false },
        { "chips: payload is not content", makeItem<ChipsAdapterDelegate::Item>("c", std::vector { chip("a", 1) }),
            makeItem<ChipsAdapterDelegate::Item>("c", std::vector { chip("a", 2) }), true },
        { "chips: another title", makeItem<ChipsAdapterDelegate::Item>("c", std::vector { chip("a") }),
            makeItem<ChipsAdapterDelegate::Item>("c", std::vector { chip("b") }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing both ways requires a symmetric result. For example, a title item and a text
        // item with the same id and text must be unequal whichever side is asked.
        EXPECT_EQ(c.a->isContentTheSame(*c.b), c.same);
        EXPECT_EQ(c.b->isContentTheSame(*c.a), c.same);
    }
}

// Text rows -------------------------------------------------------------------------------------------------

TEST_F(RowsTest, LinksOpenOnlyForWebAndMailAddresses)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // Only http and https, in any letter case, and mailto open, and only with something after the
    // colon. Other schemes, a bare scheme and an address with no scheme are all refused.
    const Case cases[] = {
        { "https://lexafy.app/faq", true },
        { "http://example.org", true },
        { "HTTPS://EXAMPLE.ORG", true },
        { "mailto:help@lexafy.app", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "tel:+491234", false },
        { "data:text/html,hi", false },
        { "https:", false },
        { "mailto:", false },
        { "lexafy.app", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextHtmlAdapterDelegate::isOpenableLink(c.url), c.opens) << c.url;
}

TEST_F(RowsTest, HtmlRowDropsLinksItMayNotOpenAndStylesTheRest)
{
    std::vector<std::string> opened;
    // linkOpener returns an assignable reference, so the replacement affects every delegate until
    // the saved opener is put back.
    auto saved = TextHtmlAdapterDelegate::linkOpener();
    TextHtmlAdapterDelegate::linkOpener() = [&](const std::string& url) { opened.push_back(url); };
    TextHtmlAdapterDelegate delegate;
    auto* cell = cellOf<TextHtmlAdapterDelegateCell>(delegate);
    // The text has three runs: plain, a link with a refused scheme, and an allowed web link.
    AttributedText text("Read ");
    TextAttributes bad;
    bad.link = "javascript:alert(1)";
    text.append("this", bad);
    TextAttributes good;
    good.link = "https://lexafy.app";
    text.append(" or that", good);
    TextHtmlAdapterDelegate::Item item("html", text, Color::white(), Fonts::mediumText(), false);
    delegate.bind(*cell, item, false);
    // Binding is expected to strip the refused link from its run, and to underline the allowed
    // link and colour it with the main accent.
    for (const auto& run : cell->shownText.runs()) {
        if (run.text == "this") {
            EXPECT_TRUE(run.attributes.link.empty());
        }
        if (run.text == " or that") {
            EXPECT_EQ(run.attributes.link, "https://lexafy.app");
            EXPECT_TRUE(run.attributes.underline);
            EXPECT_EQ(run.attributes.color, ColorScheme::mainAccent());
        }
    }
    EXPECT_DOUBLE_EQ(cell->paddingLeft, 0);
    ASSERT_TRUE(cell->textView->shouldInteractWithLink);
    // Calling the text view's link hook directly, as a tap would, forwards only the mailto link to
    // the opener.
    cell->textView->shouldInteractWithLink(*cell->textView, "javascript:alert(1)");
    cell->textView->shouldInteractWithLink(*cell->textView, "mailto:a@b.c");
    EXPECT_EQ(opened, std::vector<std::string> { "mailto:a@b.c" });
    TextHtmlAdapterDelegate::linkOpener() = saved;
}

// A key cannot point at a link as a tap does: Return or Space on a row opens its one link, and on
// a row of several offers them by their words.
TEST_F(RowsTest, AKeyOnAnHtmlRowOpensItsLinkOrOffersEachOfThem)
{
    // A root view controller is needed so the row has something to present the link sheet from.
    setRootViewController(window, std::make_unique<ViewController>());
    std::vector<std::string> opened;
    auto saved = TextHtmlAdapterDelegate::linkOpener();
    TextHtmlAdapterDelegate::linkOpener() = [&](const std::string& url) { opened.push_back(url); };
    TextHtmlAdapterDelegate delegate;
    auto* cell = cellOf<TextHtmlAdapterDelegateCell>(delegate);
    TextAttributes terms;
    terms.link = "https://lexafy.app/terms";
    TextAttributes privacy;
    privacy.link = "https://lexafy.app/privacy";

    AttributedText one("By signing up, you accept the ");
    one.append("terms of use", terms);
    one.append(" of the service as they stand today.");
    delegate.bind(*cell, TextHtmlAdapterDelegate::Item("legal", one, Color::white(), Fonts::mediumText(), false), false);
    // With a single link, Return opens it directly and no sheet is presented.
    EXPECT_TRUE(cell->keyCommand("Return"));
    EXPECT_EQ(opened, std::vector<std::string> { "https://lexafy.app/terms" });
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr);

    // The privacy link covers two runs with a plain space between them. The sheet is expected to
    // offer it once, titled with the joined words, so links are grouped by URL and not by run.
    AttributedText two("By signing up, you accept the ");
    two.append("terms of use", terms);
    two.append(" and the ");
    two.append("privacy", privacy);
    two.append(" ");
    two.append("policy", privacy);
    two.append(".");
    delegate.bind(*cell, TextHtmlAdapterDelegate::Item("legal", two, Color::white(), Fonts::mediumText(), false), false);
    for (const char* key : { "Return", "Space" }) {
        SCOPED_TRACE(key);
        opened.clear();
        EXPECT_TRUE(cell->keyCommand(key));
        // One second of frames lets the sheet finish presenting before its actions are read.
        driver.advance(1);
        auto* sheet = dynamic_cast<AlertController*>(rootViewController(window)->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        // Two links plus a cancel action make three.
        ASSERT_EQ(sheet->actions().size(), 3u);
        EXPECT_EQ(sheet->actions()[0].title, "terms of use");
        EXPECT_EQ(sheet->actions()[1].title, "privacy policy");
        EXPECT_EQ(sheet->actions()[2].style, AlertActionStyle::Cancel);
        // Nothing opens while the sheet is up. Only the chosen action calls the opener.
        EXPECT_TRUE(opened.empty());
        sheet->tapAction(1);
        driver.advance(1);
        EXPECT_EQ(opened, std::vector<std::string> { "https://lexafy.app/privacy" });
    }
    TextHtmlAdapterDelegate::linkOpener() = saved;
}

TEST_F(RowsTest, TextRowPrefersPlainTextAndKeepsOldTextWithoutAny)
{
    TextAdapterDelegate delegate;
    auto* cell = cellOf<TextAdapterDelegateCell>(delegate);
    // When an item carries both plain and attributed text, the plain text is shown.
    delegate.bind(*cell, TextAdapterDelegate::Item("t", Fonts::mediumText(), std::string("plain"), AttributedText("rich")), false);
    EXPECT_EQ(cell->textView->text(), "plain");
    // An item with no text at all leaves the previous text in place instead of clearing it.
    delegate.bind(*cell, TextAdapterDelegate::Item("t", Fonts::mediumText()), false);
    EXPECT_EQ(cell->textView->text(), "plain");
    window.setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
    delegate.bind(*cell, TextAdapterDelegate::Item("t", Fonts::mediumText(), std::string("x"), std::nullopt, std::nullopt,
                              TextAdapterDelegate::CellBackground::dialogForeground()),
        false);
    // In dark style, the dialog-foreground background resolves to mainForeForeground.
    EXPECT_EQ(cell->backgroundColor(), ColorScheme::mainForeForeground());
}

TEST_F(RowsTest, TitleRowSwitchesToTheSmallerFontAfter27Characters)
{
    TitleAdapterDelegate delegate;
    auto* cell = cellOf<TitleAdapterDelegateCell>(delegate);
    // 27 characters keep the title font, and 28 switch to the bold subtitle font.
    delegate.bind(*cell, TitleAdapterDelegate::Item("t", std::string(27, 'a')), false);
    EXPECT_EQ(cell->titleLabel->font(), Fonts::title());
    delegate.bind(*cell, TitleAdapterDelegate::Item("t", std::string(28, 'a')), false);
    EXPECT_EQ(cell->titleLabel->font(), Fonts::boldSubtitle());
    // Characters, not bytes.
    std::string umlauts;
    for (int i = 0; i < 27; ++i)
        umlauts += "ä";
    // 27 copies of a two-byte UTF-8 letter make 54 bytes, yet the title font stays, so the limit
    // counts characters.
    delegate.bind(*cell, TitleAdapterDelegate::Item("t", umlauts), false);
    EXPECT_EQ(cell->titleLabel->font(), Fonts::title());
}

TEST_F(RowsTest, TitleCellShowsTheSubtitleOnlyWithText)
{
    TitleCell cell;
    // An empty subtitle hides its view and drops the margin under the title to 0. Any text shows
    // it with a margin of 8.
    cell.setSubtitle("");
    EXPECT_TRUE(cell.subtitleView->isHidden());
    EXPECT_DOUBLE_EQ(cell.titleBottomMargin, 0);
    cell.setSubtitle("a");
    EXPECT_FALSE(cell.subtitleView->isHidden());
    EXPECT_DOUBLE_EQ(cell.titleBottomMargin, 8);
}

// Button rows -----------------------------------------------------------------------------------------------

TEST_F(RowsTest, DisabledButtonRowIsDimmedExceptItsNote)
{
    ButtonAdapterDelegate delegate(false);
    auto* cell = cellOf<ButtonAdapterDelegateCell>(delegate);
    delegate.bind(*cell,
        ButtonAdapterDelegate::Item(
            "b", "Title", ButtonRowOptions { .subtitle = "Sub", .note = "Note", .enabled = false, .boldTitle = true, .destructive = true }),
        false);
    // A disabled row dims the title and subtitle to half alpha, keeps the note fully opaque, and
    // takes no touches.
    EXPECT_DOUBLE_EQ(cell->buttonTitle->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(cell->subtitleLabel->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(cell->noteLabel->alpha(), 1);
    EXPECT_FALSE(cell->isUserInteractionEnabled());
    EXPECT_EQ(cell->selectionStyle, CellSelectionStyle::None);
    EXPECT_DOUBLE_EQ(cell->paddingTop, 12);
    // A destructive title is red and a bold one uses the heavy font.
    EXPECT_EQ(cell->buttonTitle->textColor(), ColorScheme::mainRed());
    EXPECT_EQ(cell->buttonTitle->font(), Fonts::heavyText());
    delegate.bind(*cell, ButtonAdapterDelegate::Item("b", "Title"), false);
    // The plain item gives a top padding of 8, against 12 for the item with subtitle and note.
    EXPECT_DOUBLE_EQ(cell->paddingTop, 8);
    EXPECT_DOUBLE_EQ(cell->titleMarginLeft, 16);
    delegate.bind(*cell, ButtonAdapterDelegate::Item("b", "Title", ButtonRowOptions { .imageName = "ic_add" }), false);
    // Naming an image raises the title margin from 16 to 48, written as 24 + 16 + 8 in the check.
    EXPECT_DOUBLE_EQ(cell->titleMarginLeft, 24 + 16 + 8);
}

class SecondaryListener : public SecondaryButtonAdapterDelegateListener {
public:
    void onSecondaryButtonTap(const std::string& id) override { taps.push_back(id); }
    std::vector<std::string> taps;
};

TEST_F(RowsTest, SecondaryButtonReportsItsRowAndFallsSilentWithoutItsDelegate)
{
    SecondaryListener listener;
    // The delegate lives in a shared pointer. After reset, the cell's tap is expected to reach no
    // one and not crash.
    auto delegate = std::make_shared<SecondaryButtonAdapterDelegate>(&listener);
    auto* cell = cellOf<SecondaryButtonAdapterDelegateCell>(*delegate, 52);
    // An empty right-hand text hides the right label.
    delegate->bind(*cell, SecondaryButtonAdapterDelegate::Item("forgot", "Forgot password?", std::string("")), false);
    EXPECT_TRUE(cell->rightLabel->isHidden());
    window.layoutIfNeeded();
    driver.tap(*cell->buttonView);
    EXPECT_EQ(listener.taps, std::vector<std::string> { "forgot" });
    delegate.reset();
    driver.tap(*cell->buttonView);
    EXPECT_EQ(listener.taps.size(), 1u);
}

// Layout rows -----------------------------------------------------------------------------------------------

TEST_F(RowsTest, SpacerTakesTheSheetColourOnlyInADarkDialog)
{
    using Style = SpaceAdapterDelegate::BackgroundStyle;
    window.setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
    // The constructor flag separates a dialog delegate from a screen delegate, and both bind the
    // same foreground item. In dark style only the dialog row takes mainForeForeground; the screen
    // row takes mainForeground.
    SpaceAdapterDelegate dialog(true), screen(false);
    auto* a = cellOf<SpaceAdapterDelegateCell>(dialog);
    auto* b = cellOf<SpaceAdapterDelegateCell>(screen);
    SpaceAdapterDelegate::Item item("space", 16, Style::FOREGROUND, false);
    dialog.bind(*a, item, false);
    screen.bind(*b, item, false);
    EXPECT_EQ(a->backgroundColor(), ColorScheme::mainForeForeground());
    EXPECT_EQ(b->backgroundColor(), ColorScheme::mainForeground());
    EXPECT_TRUE(a->supportsRoundedCorners);
    // A background item whose last argument is true turns rounded corners off and dividers on. Its
    // height of 16 is what sizeThatFits returns.
    dialog.bind(*a, SpaceAdapterDelegate::Item("space", 16, Style::BACKGROUND, true), false);
    EXPECT_FALSE(a->supportsRoundedCorners);
    EXPECT_TRUE(a->hasDividers);
    EXPECT_DOUBLE_EQ(a->sizeThatFits({ 390, 0 }).height, 16);
}

TEST_F(RowsTest, ImageRowWithoutTintKeepsTheViewsTint)
{
    ImageAdapterDelegate delegate;
    auto* cell = cellOf<ImageAdapterDelegateCell>(delegate);
    auto img = Image::blank({ 4, 4 });
    delegate.bind(*cell, ImageAdapterDelegate::Item("i", img, Color::white(), 40, 40, 8, ContentMode::ScaleAspectFit, Color::clear()), false);
    // Rebinding with no tint keeps the white tint from the earlier bind instead of resetting it.
    delegate.bind(*cell, ImageAdapterDelegate::Item("i", img, std::nullopt, 40, 40, 8, ContentMode::ScaleAspectFit, Color::clear()), false);
    EXPECT_EQ(cell->customImageView->tintColor(), Color::white());
}

TEST_F(RowsTest, PromotionHideButtonWithoutListenerDoesNothing)
{
    AppPromoAdapterDelegate silent;
    auto* cell = cellOf<AppPromoAdapterDelegateCell>(silent);
    silent.bind(*cell, AppPromoAdapterDelegate::Item("promo", "T", "S", "ic_add", true), false);
    // The first delegate has no listener, so the hide click must simply do nothing.
    cell->onHideButtonClick();
    std::vector<std::string> hidden;
    AppPromoAdapterDelegate listening([&](const AppPromoAdapterDelegate::Item& item) { hidden.push_back(item.id); });
    // The same cell, rebound by a delegate with a listener, reports the bound item's id on the
    // hide click.
    listening.bind(*cell, AppPromoAdapterDelegate::Item("promo", "T", "S", "ic_add", true), false);
    cell->onHideButtonClick();
    EXPECT_EQ(hidden, std::vector<std::string> { "promo" });
}

// Toggle rows ------------------------------------------------------------------------------------------------

class ToggleListener : public SwitchAdapterDelegateListener, public CheckBoxAdapterDelegateListener {
public:
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override { toggles.emplace_back(item.id, isOn); }
    void onInfoButtonClicked(const SwitchAdapterDelegate::Item& item) override { infos.push_back(item.id); }
    void onCheckBoxChanged(const CheckBoxAdapterDelegate::Item& item, bool checked) override { checks.emplace_back(item.id, checked); }
    std::vector<std::pair<std::string, bool>> toggles, checks;
    std::vector<std::string> infos;
};

TEST_F(RowsTest, SwitchRowReportsFlipsAndInfoTapsWithTheBoundItem)
{
    ToggleListener listener;
    SwitchAdapterDelegate delegate(true, &listener);
    auto* cell = cellOf<SwitchAdapterDelegateCell>(delegate, 52);
    // The last argument shows the info button, which sets the title's right margin to 50. The
    // optional string becomes the accessibility identifier.
    delegate.bind(*cell, SwitchAdapterDelegate::Item("tts", "Speak", false, std::string("tts_switch"), true), false);
    EXPECT_FALSE(cell->infoButton->isHidden());
    EXPECT_DOUBLE_EQ(cell->titleMarginRight, 50);
    EXPECT_EQ(cell->accessibilityIdentifier(), "tts_switch");
    window.layoutIfNeeded();
    driver.tap(*cell->switchView);
    driver.tap(*cell->infoButton);
    // The switch starts off, so the tap reports the item with the new value true.
    EXPECT_EQ(listener.toggles, (std::vector<std::pair<std::string, bool>> { { "tts", true } }));
    EXPECT_EQ(listener.infos, std::vector<std::string> { "tts" });

    // Rebinding without an info flag or identifier hides the button, sets the margin to 10 and
    // clears the identifier. The bound true value turns the switch on.
    delegate.bind(*cell, SwitchAdapterDelegate::Item("night", "Night", true), false);
    EXPECT_TRUE(cell->infoButton->isHidden());
    EXPECT_DOUBLE_EQ(cell->titleMarginRight, 10);
    EXPECT_EQ(cell->accessibilityIdentifier(), "");
    EXPECT_TRUE(cell->switchView->isOn());
}

TEST_F(RowsTest, CheckBoxRowAsksForTheOppositeAndWaitsForTheOwner)
{
    ToggleListener listener;
    CheckBoxAdapterDelegate delegate(&listener);
    auto* cell = cellOf<CheckBoxAdapterDelegateCell>(delegate, 52);
    // The cell has no item yet, so a click must neither report nor fail.
    cell->checkBoxClicked(); // never bound: nothing
    delegate.bind(*cell, CheckBoxAdapterDelegate::Item("learn", "Learn", false), false);
    window.layoutIfNeeded();
    // The tap asks for true, but the box stays Off: it changes only when the owner binds a new
    // item.
    driver.tap(*cell->checkBoxClickableArea);
    EXPECT_EQ(cell->checkBox->state(), CheckState::Off);
    delegate.bind(*cell, CheckBoxAdapterDelegate::Item("learn", "Learn", true), true);
    // After a rebind with true, the next tap asks for false, the opposite of the bound value.
    driver.tap(*cell->checkBoxClickableArea);
    EXPECT_EQ(listener.checks, (std::vector<std::pair<std::string, bool>> { { "learn", true }, { "learn", false } }));
}

// Value rows -------------------------------------------------------------------------------------------------

TEST(SliderStopsTest, ReleasesSnapToTheNearestStop)
{
    struct Case {
        float value;
        size_t count;
        std::optional<size_t> stop;
    };
    // With 3 stops at positions 0, 0.5 and 1, the boundaries fall at 0.25 and 0.75, and a value
    // exactly on a boundary goes to the higher stop. With 11 stops the spacing is 0.1, so 0.3
    // gives stop 3. No stops gives no index.
    const Case cases[] = {
        { 0.0f, 3, 0 }, { 0.24f, 3, 0 }, { 0.25f, 3, 1 }, { 0.74f, 3, 1 }, { 0.75f, 3, 2 }, { 1.0f, 3, 2 },
        { 0.5f, 3, 1 }, { 0.3f, 11, 3 }, { 0.7f, 11, 7 }, { 0.9f, 11, 9 },
        // One stop: the whole track is that stop (no division by zero).
        { 0.0f, 1, 0 }, { 0.6f, 1, 0 }, { 1.0f, 1, 0 },
        { 0.5f, 0, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliderAdapterDelegate::stopIndexFor(c.value, c.count), c.stop) << c.value << " of " << c.count;
    // A stop's position is index / (count − 1), so stop 2 of 5 sits at 2 / 4 = 0.5. A single stop
    // sits at 0 rather than dividing by zero.
    EXPECT_FLOAT_EQ(SliderAdapterDelegate::sliderPositionFor(0, 1), 0);
    EXPECT_FLOAT_EQ(SliderAdapterDelegate::sliderPositionFor(2, 5), 0.5f);
}

class ValueListener : public NumberStepperAdapterDelegateListener, public SliderAdapterDelegateListener,
                      public TimePickerAdapterDelegateListener {
public:
    // Records the value the owner would set, bound value minus or plus one, to show which item the
    // cell passed.
    void onMinusClicked(const NumberStepperAdapterDelegate::Item& item) override { steps.push_back(item.value - 1); }
    void onPlusClicked(const NumberStepperAdapterDelegate::Item& item) override { steps.push_back(item.value + 1); }
    void onSliderValueChanged(const SliderAdapterDelegate::Item&, const SliderAdapterDelegate::Value& v) override { chosen.push_back(v.name); }
    void onTimeChanged(const TimePickerAdapterDelegate::Item& item, const std::string& time) override { times.push_back(item.id + "=" + time); }
    std::vector<int64_t> steps;
    std::vector<std::string> chosen, times;
};

TEST_F(RowsTest, StepperEnablesItsButtonsWithinTheBounds)
{
    ValueListener listener;
    NumberStepperAdapterDelegate delegate(true, &listener);
    auto* cell = cellOf<NumberStepperAdapterDelegateCell>(delegate, 60);
    struct Case {
        int64_t value, min;
        bool minus, plus;
    };
    // Minus is disabled at the minimum. With no maximum passed, plus is disabled at 999. Negative
    // bounds work the same way, as in −3 with a minimum of −5.
    const Case cases[] = { { 1, 1, false, true }, { 2, 1, true, true }, { 998, 1, true, true }, { 999, 1, true, false }, { -3, -5, true, true } };
    for (const Case& c : cases) {
        delegate.bind(*cell, NumberStepperAdapterDelegate::Item("stepper", "By", c.value, c.min), false);
        EXPECT_EQ(cell->btnMinus->isEnabled(), c.minus) << c.value;
        EXPECT_EQ(cell->btnPlus->isEnabled(), c.plus) << c.value;
        EXPECT_EQ(cell->valueLabel->text(), std::to_string(c.value));
    }
    delegate.bind(*cell, NumberStepperAdapterDelegate::Item("stepper", "By", 5, 1), false);
    // Calling the click handlers directly reports the bound item twice, which the listener turns
    // into 4 and 6. The cell is not rebound between the two calls.
    cell->btnMinusClicked();
    cell->btnPlusClicked();
    EXPECT_EQ(listener.steps, (std::vector<int64_t> { 4, 6 }));
}

TEST_F(RowsTest, SliderReportsOnlyAReleaseOnAnotherStop)
{
    ValueListener listener;
    SliderAdapterDelegate delegate(&listener);
    auto* cell = cellOf<SliderAdapterDelegateCell>(delegate, 90);
    std::vector<SliderAdapterDelegate::Value> stops { { "Slow", 0.5f }, { "Normal", 1 }, { "Fast", 1.5f } };
    delegate.bind(*cell, SliderAdapterDelegate::Item("speed", "Speed", 1, stops), false);
    // Value 1 is stop 1 of 3, so the thumb sits at 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(cell->sliderView->value(), 0.5);
    cell->sliderView->setValue(0.9);
    // While dragging (false), the label follows the nearest stop but nothing is reported.
    cell->onSliderValChanged(false);
    EXPECT_EQ(cell->valueView->text(), "Fast");
    EXPECT_TRUE(listener.chosen.empty());
    // Releasing on Fast reports it. The release at 0.6 snaps to Normal, which is the bound item's
    // value, so it adds no report.
    cell->onSliderValChanged(true);
    cell->sliderView->setValue(0.6);
    cell->onSliderValChanged(true); // back on the current stop
    EXPECT_EQ(listener.chosen, std::vector<std::string> { "Fast" });

    // A refresh in place leaves the thumb where the finger left it.
    cell->sliderView->setValue(0.8);
    // With the last argument true, the bind leaves the thumb at 0.8 instead of moving it to the
    // new value's stop.
    delegate.bind(*cell, SliderAdapterDelegate::Item("speed", "Speed", 2, stops), true);
    EXPECT_DOUBLE_EQ(cell->sliderView->value(), 0.8);

    // A single stop neither divides by zero nor reports.
    delegate.bind(*cell, SliderAdapterDelegate::Item("one", "One", 0, { { "Only", 1 } }), false);
    // The one-stop item puts the thumb at 0. A release at 0.7 shows that stop and is expected to
    // add no report.
    EXPECT_DOUBLE_EQ(cell->sliderView->value(), 0);
    cell->sliderView->setValue(0.7);
    cell->onSliderValChanged(true);
    EXPECT_EQ(cell->valueView->text(), "Only");
    EXPECT_EQ(listener.chosen.size(), 1u);
}

TEST_F(RowsTest, TimeRowShowsTheItemsTimeOrNowAndReportsChanges)
{
    ValueListener listener;
    TimePickerAdapterDelegate delegate(&listener, true);
    auto* cell = cellOf<TimePickerAdapterDelegateCell>(delegate, 200);
    delegate.bind(*cell, TimePickerAdapterDelegate::Item("time_start", "From", "07:05"), false);
    // One second lets the bind settle before the picker's hour and minute are read. Binding alone
    // reports nothing.
    time.advanceSeconds(1);
    EXPECT_EQ(cell->timePicker->hour(), 7);
    EXPECT_EQ(cell->timePicker->minute(), 5);
    EXPECT_TRUE(listener.times.empty());
    cell->timePicker->setTime(22, 30);
    // A change is reported as the item id, an equals sign and the time as hours and minutes.
    cell->onTimeChanged();
    EXPECT_EQ(listener.times, std::vector<std::string> { "time_start=22:30" });
    // The item's last argument false disables both the picker and its title.
    delegate.bind(*cell, TimePickerAdapterDelegate::Item("time_end", "To", "25:99", false), false);
    EXPECT_FALSE(cell->timePicker->isEnabled());
    EXPECT_FALSE(cell->titleLabel->isEnabled());
}

// Text entry rows -------------------------------------------------------------------------------------------

class TextListener : public TextFieldAdapterDelegateListener, public TextViewEditableAdapterDelegateListener {
public:
    void onTextChanged(const std::string& id, const std::string& text) override { changes.push_back(id + "=" + text); }
    void onEditingEnded(const std::string& id) override { ended.push_back(id); }
    std::vector<std::string> changes, ended;
};

TEST_F(RowsTest, TextFieldFiltersNumbersAndLengths)
{
    TextListener listener;
    TextFieldAdapterDelegate delegate(&listener, true);
    auto* cell = cellOf<TextFieldAdapterDelegateCell>(delegate, 56);
    using Style = TextFieldAdapterDelegate::Item::Style;
    // Number style with a limit of 3 characters, starting from "12".
    delegate.bind(*cell, TextFieldAdapterDelegate::Item("n", "12", "words", Style::number, std::nullopt, 3), false);
    struct Case {
        const char* current;
        size_t at, length;
        const char* replacement;
        bool accepted;
    };
    // Accepted: a digit within the limit, deleting, and a digit from another script. Refused:
    // letters, a decimal point, a fourth character, and a two-character paste that would make
    // four.
    const Case cases[] = {
        { "12", 2, 0, "3", true },
        { "12", 2, 0, "a", false },
        { "12", 2, 0, ".", false },
        { "123", 3, 0, "4", false },
        { "12", 2, 0, "45", false }, // pasted
        { "123", 2, 1, "", true },   // deleting
        { "12", 0, 0, "٣", true },  // a numeric character of another script
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell->shouldChangeCharacters(c.current, c.at, c.length, c.replacement), c.accepted)
            << c.current << " + " << c.replacement;

    window.layoutIfNeeded();
    cell->textField->becomeFirstResponder();
    // Typing reports the field's whole new text, not just the typed character. Resigning focus
    // reports the end of editing.
    driver.type("4");
    EXPECT_EQ(listener.changes, std::vector<std::string> { "n=124" });
    cell->textField->resignFirstResponder();
    EXPECT_EQ(listener.ended, std::vector<std::string> { "n" });
}

TEST_F(RowsTest, TextFieldStylesAndNumbersThatAreNotWhole)
{
    TextListener listener;
    TextFieldAdapterDelegate delegate(&listener, false);
    auto* cell = cellOf<TextFieldAdapterDelegateCell>(delegate, 56);
    using Style = TextFieldAdapterDelegate::Item::Style;
    delegate.bind(*cell, TextFieldAdapterDelegate::Item("p", "secret", "Password", Style::password), false);
    // Binding an e-mail item to the same cell must turn secure entry off again, besides setting
    // the e-mail keyboard.
    EXPECT_TRUE(cell->textField->isSecureTextEntry());
    delegate.bind(*cell, TextFieldAdapterDelegate::Item("e", "", "E-mail", Style::email), false);
    EXPECT_EQ(cell->textField->keyboardType, KeyboardType::EmailAddress);
    EXPECT_FALSE(cell->textField->isSecureTextEntry());
    // No whole number: the hint shows once, beside the field and not also as its placeholder.
    for (const char* text : { "1.5", "" }) {
        delegate.bind(*cell, TextFieldAdapterDelegate::Item("n", text, "words", Style::number), false);
        EXPECT_EQ(cell->textField->text(), "");
        EXPECT_EQ(cell->suffixLabel->text(), "words");
        EXPECT_EQ(cell->textField->attributedPlaceholder().plainText(), "") << '"' << text << '"';
    }
    // A whole number is shown in the field. The hint then moves into the placeholder and the
    // suffix label is emptied.
    delegate.bind(*cell, TextFieldAdapterDelegate::Item("n", "7", "words", Style::number), false);
    EXPECT_EQ(cell->textField->text(), "7");
    EXPECT_EQ(cell->suffixLabel->text(), "");
    EXPECT_EQ(cell->textField->attributedPlaceholder().plainText(), "words");
}

TEST_F(RowsTest, EditableTextClearButtonFollowsTheText)
{
    TextListener listener;
    TextViewEditableAdapterDelegate delegate(&listener);
    auto* cell = cellOf<TextViewEditableAdapterDelegateCell>(delegate, 60);
    delegate.bind(*cell, TextViewEditableAdapterDelegate::Item("word", "", "Word", std::string("ic_edit"), true, false, false, true), false);
    EXPECT_TRUE(cell->clearButton->isHidden());
    // An icon name puts the text 54 from the left, against 12 without one. Empty text hides the
    // clear button.
    EXPECT_DOUBLE_EQ(cell->textViewMarginLeft, 54);
    cell->textView->setText("Haus");
    // Setting the text and then calling the change handler reports it and shows the clear button.
    cell->textChanged();
    EXPECT_FALSE(cell->clearButton->isHidden());
    // Clearing empties the text and reports the empty value. The button then fades: still visible
    // after 0.1 seconds, hidden by 0.3.
    cell->cancelTouchUpInside();
    EXPECT_EQ(cell->textView->text(), "");
    EXPECT_EQ(listener.changes, (std::vector<std::string> { "word=Haus", "word=" }));
    time.advanceSeconds(0.1);
    EXPECT_FALSE(cell->clearButton->isHidden());
    time.advanceSeconds(0.2);
    EXPECT_TRUE(cell->clearButton->isHidden());

    // Read-only text never shows the clear button.
    delegate.bind(*cell, TextViewEditableAdapterDelegate::Item("word", "Haus", "Word", std::nullopt, false, false, false, true), false);
    EXPECT_TRUE(cell->clearButton->isHidden());
    EXPECT_DOUBLE_EQ(cell->textViewMarginLeft, 12);
}

// Chips ---------------------------------------------------------------------------------------------------

class ChipsListener : public ChipsAdapterDelegateListener {
public:
    void onChipClicked(const ChipsAdapterDelegate::Item&, const ChipsAdapterDelegate::Chip& chip) override { clicked.push_back(chip.title); }
    std::vector<std::string> clicked;
};

TEST_F(RowsTest, ChipsReportTapsAndRemovableOnesFadeOut)
{
    ChipsListener listener;
    ChipsAdapterDelegate delegate(&listener);
    auto* cell = cellOf<ChipsAdapterCell>(delegate, 120);
    auto keep = std::make_shared<const ChipsAdapterDelegate::Chip>("Haus");
    // The third argument true makes this chip removable.
    auto gone = std::make_shared<const ChipsAdapterDelegate::Chip>("Maus", std::vector<Image> {}, true);
    delegate.bind(*cell, ChipsAdapterDelegate::Item("chips", { keep, gone }), false);
    window.layoutIfNeeded();
    ASSERT_EQ(cell->chips.size(), 2u);
    // The identifier is built from the chip's position, so the second chip gets index 1.
    EXPECT_EQ(cell->chips[1]->accessibilityIdentifier(), "autocomplete_item_1");
    View* goneView = cell->chips[1];
    driver.tap(*goneView);
    EXPECT_EQ(listener.clicked, std::vector<std::string> { "Maus" });
    // A tapped removable chip leaves the list at once, and its view is gone from the window after
    // a 0.7-second fade.
    EXPECT_EQ(cell->chips.size(), 1u);
    time.advanceSeconds(0.7);
    EXPECT_EQ(driver.find("autocomplete_item_1"), nullptr);
    driver.tap(*cell->chips[0]);
    EXPECT_EQ(listener.clicked, (std::vector<std::string> { "Maus", "Haus" }));

    // Binding what remains keeps the views.
    View* kept = cell->chips[0];
    // The new chip is a different object with the same title, yet the view is reused, so chips are
    // matched by content and not by pointer.
    delegate.bind(*cell, ChipsAdapterDelegate::Item("chips", { std::make_shared<const ChipsAdapterDelegate::Chip>("Haus") }), false);
    EXPECT_EQ(cell->chips[0], kept);
    delegate.bind(*cell, ChipsAdapterDelegate::Item("chips", {}), false);
    // With no chips the cell fits in zero size.
    EXPECT_EQ(cell->sizeThatFits({ 390, 0 }), (Size { 0, 0 }));
}

TEST_F(RowsTest, ChipIconsPushTheTitleRight)
{
    auto icon = Image::blank({ 24, 24 });
    ChipsAdapterCell::HighlightLabel chip;
    chip.setIcons({ icon, icon });
    // Two 24-point icons are expected to give a left inset of 50, with the second subview at x 26,
    // 5 points down and 24 square.
    EXPECT_DOUBLE_EQ(chip.contentInsets().left, 50);
    ASSERT_EQ(chip.subviews().size(), 2u);
    EXPECT_EQ(chip.subviews()[1]->frame(), (Rect { 26, 5, 24, 24 }));
}

// Progress views ------------------------------------------------------------------------------------------

TEST_F(RowsTest, CircularProgressSpinsUntilAFirstRealValue)
{
    auto* view = window.addSubview(std::make_unique<CircularProgressView>(Rect { 100, 100, 120, 120 }));
    window.layoutIfNeeded();
    // With no value yet, the view is indeterminate and its layer runs the progress animation.
    EXPECT_TRUE(view->indeterminate());
    EXPECT_TRUE(view->progressLayer()->hasAnimation("progress"));
    struct Step {
        double value;
        bool indeterminate;
        const char* text;
    };
    // Values up to 0.004, NaN and infinity keep it spinning. The first real value switches it to a
    // percentage, and 0.501 and 0.505 both show 50 %. A single digit gets a leading space.
    // Afterwards NaN keeps the last shown value, and out-of-range values clamp to 100 % and 0 %.
    const Step steps[] = {
        { 0.004, true, "" },
        { std::numeric_limits<double>::quiet_NaN(), true, "" },
        { std::numeric_limits<double>::infinity(), true, "" },
        { 0.5, false, "50 %" },
        { 0.501, false, "50 %" },
        { 0.505, false, "50 %" },
        { 0.07, false, " 7 %" },
        { std::numeric_limits<double>::quiet_NaN(), false, " 7 %" },
        { 3, false, "100 %" },
        { -1, false, " 0 %" },
    };
    for (const Step& s : steps) {
        view->setProgress(s.value);
        time.runUntilIdle();
        EXPECT_EQ(view->indeterminate(), s.indeterminate) << s.value;
        EXPECT_EQ(view->progressLabel().text(), s.text) << s.value;
        // currentProgress must never become NaN, even after a NaN input.
        EXPECT_FALSE(std::isnan(view->currentProgress()));
    }
    EXPECT_FALSE(view->progressLayer()->hasAnimation("progress"));
    // The last step was −1, so the stroke ends at 0 and the spin animation is gone.
    EXPECT_DOUBLE_EQ(view->progressLayer()->strokeEnd(), 0);
}

TEST(AnimatedProgressTest, SegmentsAndTheContinuousBar)
{
    AnimatedProgressView bar;
    bar.maxValue = 0;
    // A maximum of 0 yields no segments.
    EXPECT_TRUE(bar.segments(300).empty());
    bar.maxValue = 5;
    bar.value = 2;
    auto segs = bar.segments(300);
    // In the default mode, value 2 of 5 highlights the first two of five segments.
    // HighlightCurrent highlights only segment value − 1.
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_TRUE(segs[0].highlighted);
    EXPECT_TRUE(segs[1].highlighted);
    EXPECT_FALSE(segs[2].highlighted);
    bar.mode = AnimatedProgressView::Mode::HighlightCurrent;
    segs = bar.segments(300);
    EXPECT_FALSE(segs[0].highlighted);
    EXPECT_TRUE(segs[1].highlighted);

    bar.mode = AnimatedProgressView::Mode::HighlightProgress;
    bar.maxValue = 30;
    bar.value = 15;
    segs = bar.segments(100);
    // HighlightProgress draws a full-width track and a fill 4 high. The fill is 15 / 30 × 100 = 50
    // wide.
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].rect, (Rect { 0, 0, 100, 4 }));
    EXPECT_EQ(segs[1].rect, (Rect { 0, 0, 50, 4 }));
    bar.value = 60; // past the end: the fill stops at the end
    // Value 60 against a maximum of 30 would be 200 wide; the fill stops at the track's 100.
    EXPECT_EQ(bar.segments(100)[1].rect, (Rect { 0, 0, 100, 4 }));
}

} // namespace
