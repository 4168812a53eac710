/*
 * Builds a three-tab controller tree: a word list, a settings form and a page of dialogs, each
 * wrapped in its own navigation controller by makeScreens and handed to a tab bar controller. The
 * list and form controllers are each their own table's data source and delegate. They answer
 * section, row and cell queries from fixed counts and from the three parallel word arrays, always
 * indexed modulo 10. Selecting a list row pushes a WordController for that row's absolute index.
 * The dialogs page creates its buttons in viewDidLoad and only frames them in viewWillAppear.
 */
#include "tools/gallery/GalleryScreens.h"

#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Slider.h"
#include "platform/kit/Switch.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace platform::kit;

namespace gallery {

namespace {

// The three arrays are parallel, so index k in each describes the same word. Every lookup takes
// its index modulo 10, so each array must keep exactly ten entries in matching order.
const char* kNouns[] = { "Haus", "Baum", "Straße", "Fenster", "Apfel", "Zug", "Buch", "Stadt", "Wasser", "Freund" };
const char* kArticles[] = { "das", "der", "die", "das", "der", "der", "das", "die", "das", "der" };
const char* kMeanings[] = { "дом · house", "дерево · tree", "улица · street", "окно · window", "яблоко · apple", "поезд · train",
    "книга · book", "город · city", "вода · water", "друг · friend" };

// A word's page, pushed from the list.
class WordController final : public ViewController {
public:
    // The title joins the noun with the absolute row number. For example, row 1234 uses index 4
    // for the noun and appends "1234".
    explicit WordController(int row) : m_row(row) { setTitle(std::string(kNouns[row % 10]) + " " + std::to_string(row)); }
    void viewDidLoad() override
    {
        // Built from the row stored by the constructor. The label's frame assumes a 375-point
        // width, and FlexibleWidth lets it stretch with the view.
        auto l = std::make_unique<Label>(std::string(kArticles[m_row % 10]) + " " + kNouns[m_row % 10]);
        l->setFont(Font::system(34, FontWeight::Bold));
        l->setTextAlignment(TextAlignment::Center);
        l->setFrame({ 0, 120, 375, 44 });
        l->setAutoresizingMask(FlexibleWidth);
        view().addSubview(std::move(l));
    }

private:
    // Absolute index across all sections (section * 1000 + row), not the row within its section.
    int m_row;
};

// The word list: 10,000 two-line rows in sections of a thousand.
class ListController final : public ViewController, private TableViewDataSource, private TableViewDelegate {
public:
    // makeScreens sets this same tab bar item again on the navigation controller that wraps this
    // controller.
    ListController()
    {
        setTitle("Words");
        setTabBarItem({ "Words", std::nullopt, "!", "tab.words" });
    }
    void loadView() override
    {
        // The raw pointer is kept before ownership moves into setView, so the Top button can reach
        // the table later.
        auto t = std::make_unique<TableView>(TableViewStyle::Plain);
        m_table = t.get();
        // Subtitle style supplies the detailTextLabel that cellForRow fills with the meaning.
        t->registerCell("word", [] { return std::make_unique<TableViewCell>(TableViewCellStyle::Subtitle); });
        // The table is this controller's view.
        t->setDataSource(this);
        t->setTableDelegate(this);
        t->keyboardDismissMode = KeyboardDismissMode::OnDrag;
        setView(std::move(t));
        // The Top button scrolls, with animation, to the first row of section 0 through the stored
        // table pointer.
        navigationItem().setRightItems({ { "Top", std::nullopt, [this] { m_table->scrollToRow({ 0, 0 }, ScrollPosition::Top, true); }, true, "list.top" } });
    }

private:
    // Ten sections of 1000 rows give the 10,000 words. numberOfRows ignores the section, so every
    // section has the same count.
    int numberOfSections(TableView&) override { return 10; }
    int numberOfRows(TableView&, int) override { return 1000; }
    // Headers count from 1. For example, section 3 gives "Words 3001–4000".
    std::string titleForHeader(TableView&, int s) override { return "Words " + std::to_string(s * 1000 + 1) + "–" + std::to_string(s * 1000 + 1000); }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        // Flattens the index path. Section 2, row 7 gives i = 2007, word index 7, and the visible
        // number 2008.
        int i = p.section * 1000 + p.row;
        // A dequeued cell may come from another row, so its text, detail and accessory are all set
        // on every call.
        TableViewCell& c = t.dequeueReusableCell("word", p);
        c.textLabel().setText(std::string(kArticles[i % 10]) + " " + kNouns[i % 10] + " " + std::to_string(i + 1));
        c.detailTextLabel().setText(kMeanings[i % 10]);
        c.setAccessory(CellAccessory::DisclosureIndicator);
        return c;
    }
    void didSelectRow(TableView& t, IndexPath p) override
    {
        // The row is deselected at once so it does not stay highlighted once the word page is
        // pushed.
        t.deselectRow(p, true);
        // Without a navigation controller, selecting a row only deselects it.
        if (auto* nav = navigationController())
            nav->pushViewController(std::make_unique<WordController>(p.section * 1000 + p.row), true);
    }
    // Non-owning, and null until loadView runs.
    TableView* m_table = nullptr;
};

// A form with every input control, in a grouped table.
class FormController final : public ViewController, private TableViewDataSource, private TableViewDelegate {
public:
    FormController()
    {
        setTitle("Form");
        setTabBarItem({ "Form", std::nullopt, "", "tab.form" });
    }
    void loadView() override
    {
        // Rows cannot be selected, so taps only reach the controls placed inside the cells.
        auto t = std::make_unique<TableView>(TableViewStyle::InsetGrouped);
        t->registerCell("plain", [] { return std::make_unique<TableViewCell>(); });
        // The table is this controller's view.
        t->setDataSource(this);
        t->setTableDelegate(this);
        t->keyboardDismissMode = KeyboardDismissMode::OnDrag;
        t->allowsSelection = false;
        setView(std::move(t));
    }

private:
    int numberOfSections(TableView&) override { return 3; }
    // Section 0 has 3 rows, section 1 has 5, and any other section has 1. These counts must match
    // the branches in cellForRow.
    int numberOfRows(TableView&, int s) override { return s == 0 ? 3 : s == 1 ? 5 : 1; }
    std::string titleForHeader(TableView&, int s) override { return s == 0 ? "ACCOUNT" : s == 1 ? "SETTINGS" : "NOTES"; }
    // Only the account section has a footer. Every other section gets an empty string.
    std::string titleForFooter(TableView&, int s) override { return s == 0 ? "Digits only in the last field." : ""; }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        TableViewCell& c = t.dequeueReusableCell("plain", p);
        // All rows share the "plain" identifier. Without clearing the old subviews, a reused cell
        // would stack another row's controls on top of its new ones.
        c.contentView().removeAllSubviews();
        // w is the table's width minus 32 for the inset margins. For example, a 375-point table
        // gives w = 343.
        double w = t.bounds().width() - 32;
        // Makes a text field that fills the cell: x 8, width w - 16 and height 40 inside the
        // 44-point row.
        auto field = [&](const char* placeholder, KeyboardType kt, bool secure) {
            auto f = std::make_unique<TextField>();
            f->setPlaceholder(placeholder);
            f->keyboardType = kt;
            f->setSecureTextEntry(secure);
            f->clearButtonMode = ClearButtonMode::WhileEditing;
            f->setFrame({ 8, 2, w - 16, 40 });
            f->setAutoresizingMask(FlexibleWidth);
            return f;
        };
        // Puts the label on the left and the control on the right. The control keeps its own
        // height and is centred vertically in 44 points. With w = 343 and cw = 51, the label is
        // 252 wide and the control starts at x 276. A control 31 tall sits at y 6.5.
        auto labelled = [&](const char* text, std::unique_ptr<View> control, double cw) {
            auto l = std::make_unique<Label>(text);
            l->setFrame({ 16, 0, w - cw - 40, 44 });
            c.contentView().addSubview(std::move(l));
            Size s = control->frame().size;
            control->setFrame({ w - cw - 16, (44 - s.height) / 2, cw, s.height });
            c.contentView().addSubview(std::move(control));
        };
        // Each branch builds a row's controls. The final else of each section catches any row
        // beyond the earlier cases.
        if (p.section == 0) {
            if (p.row == 0) {
                auto f = field("E-mail", KeyboardType::EmailAddress, false);
                f->setText("lena@example.org");
                c.contentView().addSubview(std::move(f));
            } else if (p.row == 1) {
                auto f = field("Password", KeyboardType::Default, true);
                f->setText("secret");
                c.contentView().addSubview(std::move(f));
            } else {
                c.contentView().addSubview(field("Daily goal (words)", KeyboardType::NumberPad, false));
            }
        } else if (p.section == 1) {
            if (p.row == 0) {
                auto s = std::make_unique<Switch>();
                s->setOn(true);
                labelled("Reminders", std::move(s), 51);
            } else if (p.row == 1) {
                auto s = std::make_unique<Slider>();
                s->setValue(0.6);
                labelled("Speech rate", std::move(s), 150);
            } else if (p.row == 2) {
                auto s = std::make_unique<SegmentedControl>(std::vector<std::string> { "Light", "Dark", "System" });
                s->setSelectedSegmentIndex(2);
                labelled("Look", std::move(s), 190);
            } else if (p.row == 3) {
                auto b = std::make_unique<CheckBox>();
                b->setState(CheckState::Mixed);
                labelled("Review all categories", std::move(b), 24);
            } else {
                auto s = std::make_unique<Stepper>();
                s->setValue(5);
                labelled("New words a day", std::move(s), 94);
            }
        } else {
            // The notes text view is 80 tall, which fits inside the 90-point row that heightForRow
            // returns for section 2.
            auto tv = std::make_unique<TextView>();
            tv->setFrame({ 11, 0, w - 22, 80 });
            tv->setPlaceholder("Anything to remember…");
            tv->setText("Notes grow with their text.\nA second line.");
            c.contentView().addSubview(std::move(tv));
        }
        return c;
    }
    // Must agree with the frames in cellForRow: 90 for the notes section, and 44 elsewhere, the
    // height labelled centres its controls in.
    double heightForRow(TableView&, IndexPath p) override { return p.section == 2 ? 90 : 44; }
};

// A page sheet with a time picker and a close button.
class SheetController final : public ViewController {
public:
    SheetController()
    {
        setTitle("Quiet hours");
        // Set in the constructor so the style is already in place when DialogsController presents
        // this sheet.
        modalPresentationStyle = ModalPresentationStyle::PageSheet;
    }
    // Only creates the subviews here. Their frames are set in viewWillAppear from the view's
    // bounds at that time.
    void viewDidLoad() override
    {
        view().setBackgroundColor(Color::dynamic(Color::hex(0xF2F2F7), Color::hex(0x1C1C1E)));
        auto handle = std::make_unique<View>(Rect { 0, 0, 36, 5 });
        handle->setBackgroundColor(Color::gray().withAlpha(0.5));
        handle->setCornerRadius(2.5);
        // addSubview hands back a raw pointer. The view owns the handle, and the pointer is kept
        // for viewWillAppear.
        m_handle = view().addSubview(std::move(handle));
        auto title = std::make_unique<Label>("Quiet hours");
        title->setFont(Font::system(20, FontWeight::Bold));
        title->setTextAlignment(TextAlignment::Center);
        m_title = view().addSubview(std::move(title));
        auto picker = std::make_unique<TimePicker>();
        m_picker = view().addSubview(std::move(picker));
        m_picker->setTime(22, 30);
        auto close = std::make_unique<Button>("Done");
        close->setFont(Font::system(17, FontWeight::Semibold));
        close->setAccessibilityIdentifier("sheet.done");
        // Done dismisses this sheet with animation.
        close->onTap([this] { dismiss(true); });
        m_close = view().addSubview(std::move(close));
        auto hint = std::make_unique<Label>("Swipe down to close.");
        hint->setTextColor(Color::secondaryText());
        hint->setFont(Font::system(13));
        hint->setTextAlignment(TextAlignment::Center);
        m_hint = view().addSubview(std::move(hint));
    }
    void viewWillAppear(bool) override
    {
        // Centres the handle and the 240-wide picker, and pins Done 80 points from the right edge.
        // For example, width 375 puts the handle at x 169.5, the picker at x 67.5 and Done at x
        // 295.
        Rect b = view().bounds();
        m_handle->setFrame({ b.midX() - 18, 6, 36, 5 });
        m_title->setFrame({ 0, 24, b.width(), 28 });
        m_close->setFrame({ b.width() - 80, 20, 64, 36 });
        m_picker->setFrame({ b.midX() - 120, 80, 240, 180 });
        m_hint->setFrame({ 0, 280, b.width(), 20 });
    }

private:
    // Non-owning pointers into this controller's view, null until viewDidLoad.
    View* m_handle = nullptr;
    Label* m_title = nullptr;
    TimePicker* m_picker = nullptr;
    Button* m_close = nullptr;
    Label* m_hint = nullptr;
};

// Buttons that open sheets, alerts and the progress overlay.
class DialogsController final : public ViewController {
public:
    DialogsController()
    {
        setTitle("Dialogs");
        setTabBarItem({ "Dialogs", std::nullopt, "", "tab.dialogs" });
    }
    // Each add call appends to m_buttons, so the buttons stack on screen in the order they are
    // added here.
    void viewDidLoad() override
    {
        view().setBackgroundColor(Color::dynamic(Color::hex(0xF2F2F7), Color::black()));
        add("Page sheet", "open.sheet", [this] { present(std::make_unique<SheetController>(), true); });
        add("Alert", "open.alert", [this] { showAlert(); });
        // Action sheet with three actions whose handlers are all empty, so any choice just closes
        // it.
        add("Action sheet", "open.actions", [this] {
            auto a = std::make_unique<AlertController>("Account", "lena@example.org", AlertControllerStyle::ActionSheet);
            a->addAction({ "Sign out", AlertActionStyle::Default, {} });
            a->addAction({ "Delete account", AlertActionStyle::Destructive, {} });
            a->addAction({ "Cancel", AlertActionStyle::Cancel, {} });
            present(std::move(a), true);
        });
        add("Progress overlay", "open.progress", [this] {
            // If the view is not in a window, the button does nothing.
            if (Window* w = view().window()) {
                ProgressOverlay& o = ProgressOverlay::show(*w, 0.3);
                // The overlay belongs to the window; the timer only touches what it finds there.
                Window* win = w;
                // After 1.5 seconds, the overlay is looked up on the window again instead of using
                // o. If it is no longer there, nothing flashes.
                platform::mainLoop().postAfter(platform::seconds(1.5), [win] {
                    if (auto* found = ProgressOverlay::find(*win))
                        found->flash(ProgressOverlay::Mode::Success, 0.6);
                });
                (void)o;
            }
        });
    }
    // A two-action alert: Cancel and a destructive Reset, both with empty handlers.
    void showAlert()
    {
        auto a = std::make_unique<AlertController>("Reset progress?", "Every word goes back to new. This cannot be undone.");
        a->addAction({ "Cancel", AlertActionStyle::Cancel, {} });
        a->addAction({ "Reset", AlertActionStyle::Destructive, {} });
        present(std::move(a), true);
    }
    void viewWillAppear(bool) override
    {
        // Buttons start at y 120 with a 62-point stride (50 tall plus a 12 gap), so four buttons
        // sit at 120, 182, 244 and 306, with 24-point side margins.
        double y = 120;
        for (Button* b : m_buttons) {
            b->setFrame({ 24, y, view().bounds().width() - 48, 50 });
            y += 62;
        }
    }

private:
    // Calls view() and keeps a raw pointer to the added button for layout, so it may only run once
    // the view exists, as it does from viewDidLoad.
    void add(const char* title, const char* id, std::function<void()> action)
    {
        auto b = std::make_unique<Button>(title);
        b->setBackgroundColor(Color::dynamic(Color::white(), Color::hex(0x1C1C1E)));
        b->setCornerRadius(12);
        b->setAccessibilityIdentifier(id);
        b->onTap(std::move(action));
        m_buttons.push_back(view().addSubview(std::move(b)));
    }
    // Non-owning, in creation order.
    std::vector<Button*> m_buttons;
};

} // namespace

// Builds three navigation stacks in tab order: Words, Form, then Dialogs. Each wrapper gets the
// same tab bar item its root controller sets for itself.
std::unique_ptr<ViewController> makeScreens()
{
    auto tabs = std::make_unique<TabBarController>();
    std::vector<std::unique_ptr<ViewController>> vcs;
    auto list = std::make_unique<NavigationController>(std::make_unique<ListController>());
    list->setTabBarItem({ "Words", std::nullopt, "!", "tab.words" });
    vcs.push_back(std::move(list));
    auto form = std::make_unique<NavigationController>(std::make_unique<FormController>());
    form->setTabBarItem({ "Form", std::nullopt, "", "tab.form" });
    vcs.push_back(std::move(form));
    auto dialogs = std::make_unique<NavigationController>(std::make_unique<DialogsController>());
    dialogs->setTabBarItem({ "Dialogs", std::nullopt, "", "tab.dialogs" });
    vcs.push_back(std::move(dialogs));
    tabs->setViewControllers(std::move(vcs));
    return tabs;
}

} // namespace gallery
