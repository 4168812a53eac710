// The row gallery: every list row kind and control of the interface framework, a page at a time, in a
// desktop window or rendered to a PNG.
//
//   rowgallery [--device NAME] [--dark] [--page N] [--screenshot FILE [--scale N]]
//
// Pages: 0 text and button rows, 1 option, layout, toggle and value rows, 2 text entry, chips,
// main action buttons, segmented controls, selectable buttons and progress views, 3 the goal-raising
// dialog, 4 the rate page under a coach mark.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "ui/ActionFab.h"
#include "ui/ActionFabRows.h"
#include "ui/ButtonRows.h"
#include "ui/ChipsRow.h"
#include "ui/DailyGoalIncreaseDialog.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/LayoutRows.h"
#include "ui/OptionRows.h"
#include "ui/PanModalPresentable.h"
#include "ui/ProgressViews.h"
#include "ui/RateAppController.h"
#include "ui/SegmentedControls.h"
#include "ui/SelectableButtons.h"
#include "ui/ShowcaseView.h"
#include "ui/TextEntryRows.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace platform::kit;

namespace {

// Hears every row's report and prints it, so a person trying the rows sees what they send.
class GalleryListener : public DiffAdapterListener,
                        public SecondaryButtonAdapterDelegateListener,
                        public SwitchAdapterDelegateListener,
                        public CheckBoxAdapterDelegateListener,
                        public NumberStepperAdapterDelegateListener,
                        public SliderAdapterDelegateListener,
                        public TimePickerAdapterDelegateListener,
                        public TextFieldAdapterDelegateListener,
                        public TextViewEditableAdapterDelegateListener,
                        public ChipsAdapterDelegateListener,
                        public TwinActionButtonsAdapterDelegateListener,
                        public SegmentedControlAdapterDelegateListener,
                        public LargeSegmentedControlAdapterDelegateListener {
public:
    // Every report goes through `say` to stderr as "kind: detail"; for example, turning the "tts"
    // switch off prints "switch: tts off".
    void onItemClick(const ListItemPtr& item) override { say("click", item->id); }
    void onSecondaryButtonTap(const std::string& id) override { say("secondary", id); }
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool on) override { say("switch", item.id + (on ? " on" : " off")); }
    void onCheckBoxChanged(const CheckBoxAdapterDelegate::Item& item, bool c) override { say("checkbox", item.id + (c ? " on" : " off")); }
    void onMinusClicked(const NumberStepperAdapterDelegate::Item& item) override { say("minus", item.id); }
    void onPlusClicked(const NumberStepperAdapterDelegate::Item& item) override { say("plus", item.id); }
    void onSliderValueChanged(const SliderAdapterDelegate::Item& item, const SliderAdapterDelegate::Value& v) override { say("slider", item.id + " " + v.name); }
    void onTimeChanged(const TimePickerAdapterDelegate::Item& item, const std::string& t) override { say("time", item.id + " " + t); }
    void onTextChanged(const std::string& id, const std::string& text) override { say("text", id + " " + text); }
    void onChipClicked(const ChipsAdapterDelegate::Item&, const ChipsAdapterDelegate::Chip& chip) override { say("chip", chip.title); }
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override { say("left", item.id); }
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override { say("right", item.id); }
    // Prints the row id with the chosen index, e.g. "segment stats_period 1".
    void onSegmentSelected(const std::string& rowId, int index) override { say("segment", rowId + " " + std::to_string(index)); }
    // The overload that takes only an id prints it as an "option" line.
    void onSegmentSelected(const std::string& optionId) override { say("option", optionId); }

private:
    // Static because it uses no listener state; stderr keeps these lines apart from anything
    // printed to stdout.
    static void say(const char* what, const std::string& detail) { std::fprintf(stderr, "%s: %s\n", what, detail.c_str()); }
};

// Every row kind's delegate in one list. Each page's adapter gets all of them, so any item on any
// page finds its delegate. The listener is passed by raw pointer, so `l` must outlive the adapter;
// main's listener lives for the whole program.
std::vector<DiffAdapterDelegatePtr> allDelegates(GalleryListener& l)
{
    return {
        std::make_shared<TextAdapterDelegate>(),
        std::make_shared<TitleAdapterDelegate>(),
        std::make_shared<TextHtmlAdapterDelegate>(),
        std::make_shared<TextWithImageTopAlignedAdapterDelegate>(),
        std::make_shared<PoweredByAdapterDelegate>(),
        std::make_shared<ButtonAdapterDelegate>(false),
        std::make_shared<SecondaryButtonAdapterDelegate>(&l),
        std::make_shared<ActionSheetButtonAdapterDelegate>(),
        std::make_shared<SelectAdapterDelegate>(false),
        std::make_shared<SelectionOptionAdapterDelegate>(true),
        std::make_shared<LargeSelectionOptionAdapterDelegate>(true),
        std::make_shared<SpaceAdapterDelegate>(false),
        std::make_shared<LoadingAdapterDelegate>(),
        std::make_shared<ImageAdapterDelegate>(),
        std::make_shared<AppPromoAdapterDelegate>(),
        std::make_shared<SwitchAdapterDelegate>(false, &l),
        std::make_shared<CheckBoxAdapterDelegate>(&l),
        std::make_shared<NumberStepperAdapterDelegate>(true, &l),
        std::make_shared<SliderAdapterDelegate>(&l),
        std::make_shared<TimePickerAdapterDelegate>(&l, true),
        std::make_shared<TextFieldAdapterDelegate>(&l, false),
        std::make_shared<TextViewEditableAdapterDelegate>(&l),
        std::make_shared<ChipsAdapterDelegate>(&l),
        std::make_shared<ActionFabAdapterDelegate>([](const ActionFabAdapterDelegate::Item& item) {
            // This row kind reports through its own callback instead of the listener, but prints
            // in the same "kind: detail" form.
            std::fprintf(stderr, "fab: %s\n", item.id.c_str());
        }),
        std::make_shared<TwinActionButtonsAdapterDelegate>(&l),
        std::make_shared<BigButtonAdapterDelegate>(),
        std::make_shared<SegmentedControlAdapterDelegate>(&l),
        std::make_shared<LargeSegmentedControlAdapterDelegate>(&l),
    };
}

// Builds the sections for pages 0 to 2. Any other number returns an empty list. Each section is a
// list of items followed by its identifying strings.
std::vector<SectionItem> page(int n)
{
    using Style = SpaceAdapterDelegate::BackgroundStyle;
    std::vector<SectionItem> s;
    if (n == 0) {
        // Page 0, first section: the text-style rows, from a title to a credit line.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<TitleAdapterDelegate::Item>("title", "Text rows"),
                           makeItem<TextAdapterDelegate::Item>("text", Fonts::mediumText(),
                               std::string("A plain text row on the card colour, wrapping onto a second line when it is long."),
                               std::nullopt, std::nullopt, TextAdapterDelegate::CellBackground::foreground()),
                           makeItem<TextHtmlAdapterDelegate::Item>("html",
                               TextHtmlAdapterDelegate::attributedTextFromHtml(
                                   "Read the <b>terms</b> and the <a href=\"https://lexafy.app/privacy\">privacy policy</a>; "
                                   "<a href=\"javascript:alert(1)\">this link</a> is dropped.",
                                   Fonts::mediumText()),
                               ColorScheme::mainForeground(), Fonts::mediumSmallText(), true),
                           makeItem<TextWithImageTopAlignedAdapterDelegate::Item>("with_icon", "Words come back when they are due",
                               Image::named("ic_repeat_words", 24), TextWithImageTopAlignedAdapterDelegate::TextStyle::RegularBold, 1.0, 16),
                           makeItem<PoweredByAdapterDelegate::Item>("powered", "Translations by an open dictionary"),
                       },
            "text");
        // Covers combinations of ButtonRowOptions: subtitle with a disclosure indicator and image,
        // a note, a disabled row, and a bold destructive title.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<ButtonAdapterDelegate::Item>("settings", "Settings",
                               ButtonRowOptions { .subtitle = "Speech, reminders and goal", .disclosureIndicator = true, .imageName = "ic_settings" }),
                           makeItem<ButtonAdapterDelegate::Item>("backup", "Backup", ButtonRowOptions { .note = "weekly", .imageName = "ic_backup" }),
                           makeItem<ButtonAdapterDelegate::Item>("disabled", "Disabled row",
                               ButtonRowOptions { .subtitle = "Cannot be tapped", .enabled = false }),
                           makeItem<ButtonAdapterDelegate::Item>("delete", "Delete account", ButtonRowOptions { .boldTitle = true, .destructive = true }),
                           makeItem<SecondaryButtonAdapterDelegate::Item>("forgot", "Forgot password?", std::string("Step 2 of 3")),
                           makeItem<SelectAdapterDelegate::Item>("language", "Interface language", "English", std::string("ic_other_langs")),
                       },
            "buttons", std::string("Button rows"));
        // Two action sheet rows, one in the normal text colour and one in red for both title and
        // icon.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<ActionSheetButtonAdapterDelegate::Item>("share", "Share", ColorScheme::textNormal(), "ic_share",
                               ContentMode::Center, ColorScheme::mainAccent()),
                           makeItem<ActionSheetButtonAdapterDelegate::Item>("remove", "Remove", ColorScheme::mainRed(), "ic_delete",
                               ContentMode::Center, ColorScheme::mainRed()),
                       },
            "sheet", std::string("Action sheet rows"));
    } else if (n == 1) {
        // Page 1 begins with the small and large option rows, one of each passed `true`.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<SelectionOptionAdapterDelegate::Item>("daily", "Daily", std::string("Every evening"), true),
                           makeItem<SelectionOptionAdapterDelegate::Item>("weekly", "Weekly"),
                           makeItem<LargeSelectionOptionAdapterDelegate::Item>("deu", "Deutsch", "ic_flag_deu", true),
                           makeItem<LargeSelectionOptionAdapterDelegate::Item>("eng", "English", "ic_flag_eng"),
                       },
            "options", std::string("Option rows"));
        // Spacing, loading, image and promotion rows, each with its sizes or colours given
        // explicitly.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<SpaceAdapterDelegate::Item>("space1", 12, Style::FOREGROUND, true),
                           makeItem<LoadingAdapterDelegate::Item>(),
                           makeItem<ImageAdapterDelegate::Item>("image", Image::named("ic_mission", 64), ColorScheme::mainAccent(), 64, 64, 8,
                               ContentMode::ScaleAspectFit, ColorScheme::mainForeground()),
                           makeItem<AppPromoAdapterDelegate::Item>("promo", "Lexafy for phones", "Learn on the way", "ic_learn_filled", true),
                       },
            "layout", std::string("Layout rows"));
        // Rows whose state is a value: a switch, a check box, a stepper starting at 5, and a
        // slider with three named positions.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<SwitchAdapterDelegate::Item>("tts", "Speak new words", true, std::nullopt, true),
                           makeItem<CheckBoxAdapterDelegate::Item>("learn", "Start learning this word", true),
                           makeItem<NumberStepperAdapterDelegate::Item>("stepper", "Raise today's goal by", 5, 1),
                           makeItem<SliderAdapterDelegate::Item>("speed", "Speech rate", 1,
                               std::vector<SliderAdapterDelegate::Value> { { "Slow", 0.3f }, { "Normal", 0.5f }, { "Fast", 0.7f } }),
                       },
            "values", std::string("Toggle and value rows"));
    } else if (n == 2) {
        using FieldStyle = TextFieldAdapterDelegate::Item::Style;
        // Makes a chip with no images; only chips passed `remove` as true differ, and here that is
        // only the third chip.
        auto chip = [](const char* t, bool remove = false) {
            return std::make_shared<const ChipsAdapterDelegate::Chip>(t, std::vector<Image> {}, remove);
        };
        // Page 2: email, password and number field styles, then an editable text view and a row of
        // chips.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<TextFieldAdapterDelegate::Item>("email", "", "E-mail", FieldStyle::email),
                           makeItem<TextFieldAdapterDelegate::Item>("password", "secret", "Password", FieldStyle::password),
                           makeItem<TextFieldAdapterDelegate::Item>("number", "10", "words a day", FieldStyle::number),
                           makeItem<TextViewEditableAdapterDelegate::Item>("word", "das Haus", "Word", std::string("ic_edit"), true, false,
                               false, true),
                           makeItem<ChipsAdapterDelegate::Item>("chips",
                               std::vector { chip("Haus"), chip("Häuser"), chip("Hausaufgabe", true), chip("zu Hause"), chip("Haustier") }),
                       },
            "entry", std::string("Text entry and chips"));
        // Segmented and button controls; the two twin-button rows differ only in their last
        // argument.
        s.emplace_back(std::vector<ListItemPtr> {
                           makeItem<SegmentedControlAdapterDelegate::Item>("stats_period", std::vector<std::string> { "Week", "Month", "Year" }, 1),
                           makeItem<LargeSegmentedControlAdapterDelegate::Item>("import", "new_category", "Into a new category",
                               "merge_with_existing", "Merge with an existing one", "new_category"),
                           makeItem<BigButtonAdapterDelegate::Item>("apkg", "Anki package", Image::named("ic_anki", 40),
                               TextHtmlAdapterDelegate::attributedTextFromHtml("Cards from an <a href=\"https://apps.ankiweb.net\">Anki</a> deck", Fonts::mediumSmallText())),
                           makeItem<ActionFabAdapterDelegate::Item>("fab", "Continue learning", ActionFab::Appearance::Accent, 0, 0,
                               ColorScheme::clear()),
                           makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons", "Cancel", "Save", ActionFab::Appearance::ClearAccent,
                               ActionFab::Appearance::Accent, true),
                           makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons_off", "Cancel", "Save", ActionFab::Appearance::ClearAccent,
                               ActionFab::Appearance::Accent, false),
                       },
            "controls", std::string("Controls and action buttons"));
    }
    return s;
}

// The gallery screen: the list, and on the last page the free-standing controls above it.
class RowGalleryView : public View {
public:
    // The adapter is built in the member initialiser list from every delegate, before the body
    // adds the table it attaches to.
    RowGalleryView(int pageNumber, GalleryListener& listener)
        : m_adapter(allDelegates(listener))
    {
        setBackgroundColor(ColorScheme::mainBackground());
        // The table is added first, so page 2's free-standing controls, added after it, are drawn
        // above it.
        m_table = addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        // Attached before the data source is filled, so the first update reaches this table with
        // the listener in place.
        m_adapter.attach(*m_table, &listener);
        if (pageNumber == 2) {
            m_segments = addSubview(std::make_unique<CustomSegmentedControl>(Rect { 0, 0, 300, 44 },
                std::vector<std::string> { "Learn new", "Review" }, 0));
            // Puts a badge of 12 on the second segment.
            m_segments->setBadge(1, 12);
            m_circle = addSubview(std::make_unique<CircularProgressView>());
            m_circle->applyProgress(0.42);
            m_bar = addSubview(std::make_unique<AnimatedProgressView>());
            // The bar's fields are set directly: 3 of 8 sections, with its own section and
            // highlight colours.
            m_bar->maxValue = 8;
            m_bar->value = 3;
            m_bar->sectionColor = ColorScheme::mainBackgroundDark();
            m_bar->highlightedSectionColor = ColorScheme::mainAccent();
            m_fab = addSubview(std::make_unique<ActionFab>());
            m_fab->setTitle("Add");
            m_fab->setIcon("ic_add");
        }
        // Filled last, once every subview this page uses exists.
        m_adapter.dataSource()->update(page(pageNumber), false);
    }

    void layoutSubviews() override
    {
        // With a safe area 390 wide starting at y 47: the segments are 300 wide at y 55, the
        // circle at x 314 and y 107, the bar 270 wide at y 127, the button at y 147, and the table
        // starts at y 207.
        Rect safe = safeAreaRect();
        double top = safe.y();
        if (m_segments) {
            m_segments->setFrame({ safe.x() + 16, top + 8, std::min(300.0, safe.width() - 32), 40 });
            m_circle->setFrame({ safe.maxX() - 16 - 60, top + 60, 60, 60 });
            m_bar->setFrame({ safe.x() + 16, top + 80, safe.width() - 120, 4 });
            m_fab->setFrame({ safe.x() + 16, top + 100, 120, 44 });
            top += 160;
        }
        // The table takes the rest of the safe area's height. Without the controls, it fills the
        // whole safe area.
        m_table->setFrame({ safe.x(), top, safe.width(), safe.maxY() - top });
    }

private:
    // Declared before the view pointers; they point to subviews this view owns through addSubview.
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
    CustomSegmentedControl* m_segments = nullptr;
    CircularProgressView* m_circle = nullptr;
    AnimatedProgressView* m_bar = nullptr;
    ActionFab* m_fab = nullptr;
};

class GoalDelegate : public DailyGoalDelegate {
public:
    // Prints the amount the dialog asks to raise the goal by.
    void increaseDailyGoal(const DailyProgressInfo&, int64_t by) override { std::fprintf(stderr, "raise goal by %lld\n", (long long)by); }
};

class RateListener : public RateAppListener {
public:
    // Each of the three answers on the rate page prints one line.
    void rateClicked() override { std::fprintf(stderr, "rate\n"); }
    void laterClicked() override { std::fprintf(stderr, "later\n"); }
    void dontLikeClicked() override { std::fprintf(stderr, "don't like\n"); }
};

void showPage(Window& window, int pageNumber, GalleryListener& listener)
{
    // Static, so both outlive this call. The dialog receives a raw pointer to the delegate and the
    // controller shares the listener, and both keep using them after showPage returns.
    static GoalDelegate goalDelegate;
    static auto rateListener = std::make_shared<RateListener>();
    // Pages 0 to 2 put a RowGalleryView straight into the window, sized with it, without a view
    // controller.
    if (pageNumber <= 2) {
        auto* view = window.addSubview(std::make_unique<RowGalleryView>(pageNumber, listener));
        view->setFrame(window.bounds());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        return;
    }
    if (pageNumber == 3) {
        auto root = std::make_unique<ViewController>();
        // The raw pointer is taken before the move, because `root` is empty afterwards.
        ViewController* rootRaw = root.get();
        setRootViewController(window, std::move(root));
        rootRaw->view().setBackgroundColor(ColorScheme::mainBackground());
        // Made from fixed sample progress values and presented as a pan modal over the plain root.
        auto dialog = DailyGoalIncreaseDialog::create(&goalDelegate,
            DailyProgressInfo(DailyGoal("2026-12-13", 10, 10), 10, std::nullopt));
        presentPanModal(*rootRaw, std::move(dialog));
        return;
    }
    // Page 4 is the only one left after the range check in main.
    auto page = std::make_unique<RateAppController>();
    page->listener = rateListener;
    RateAppController* raw = page.get();
    setRootViewController(window, std::move(page));
    // Lays out the controller first so the rate button has its frame before the coach mark is
    // aimed at it.
    window.layoutIfNeeded();
    auto mark = ShowcaseView::create(window, "Rate the app", "Tell us what you think: it takes a second.");
    mark->setupForView(*raw->btnRate, { 0, 0 }, 6);
    // `show` takes ownership of the coach mark.
    ShowcaseView::show(std::move(mark));
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    int pageNumber = 0;
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag != "--page" || !value)
            return 0;
        // atoi turns a value that is not a number into 0, and main checks the range only after
        // parsing.
        pageNumber = std::atoi(value);
        return 2;
    };
    if (auto status = gallery::parseGalleryOptions(argc, argv,
            "usage: rowgallery [--device NAME] [--dark] [--page 0-4] [--screenshot FILE [--scale N]]", options, own))
        return *status;
    // Rejected before any window or application exists, with status 2 like other bad arguments.
    if (pageNumber < 0 || pageNumber > 4) {
        std::fprintf(stderr, "pages are 0 to 4\n");
        return 2;
    }

    // Declared before the window, so it is destroyed after the window and the rows that report to
    // it.
    GalleryListener listener;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    showPage(window, pageNumber, listener);
    // Screenshot run: one layout and two virtual seconds, so the dialog and coach mark have
    // settled before the picture.
    if (auto* time = galleryWindow.virtualTime()) {
        window.layoutIfNeeded();
        time->advanceSeconds(2);
        return gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    WindowHost host(window, "Lexafy Row Gallery");
    host.show();
    return host.exec();
}
