/*
 * Builds an alert or action sheet out of kit views and runs it through its own presentation
 * animators. loadView creates an AlertView (the dimmed backdrop) holding a PanelView with the
 * title, the message and the buttons in the order orderedActions gives; an action sheet's cancel
 * button goes in a separate rounded panel below. AlertView::layoutSubviews sizes and places
 * everything and records the hairline separators that PanelView draws. viewWillAppear switches a
 * tablet sheet with a source point to popover placement and gives key focus to the default
 * action's button. Taps and Escape both go through tapAction, which accepts one action per
 * controller, dismisses, then runs the handler.
 */
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Window.h"

#include <algorithm>

namespace platform::kit {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kSheetButtonHeight = 57;
const Color kPanel = Color::dynamic(Color::hex(0xF2F2F2, 0.97), Color::hex(0x2C2C2E, 0.97));
const Color kHairline = Color::dynamic(Color::hex(0x3C3C43, 0.29), Color::hex(0x545458, 0.65));

// A button of the alert: a key its button leaves (Escape) goes to the alert.
class AlertButton final : public Button {
public:
    using Button::Button;
    // Asked first for each key command; a true result consumes the key and Button::keyCommand is
    // not consulted.
    std::function<bool(const std::string& key)> alertKey;

    bool keyCommand(const std::string& key) override { return (alertKey && alertKey(key)) || Button::keyCommand(key); }
};

// The dimmed screen with the panel; lays out title, message and buttons.
class AlertView final : public View {
public:
    AlertControllerStyle style = AlertControllerStyle::Alert;
    bool popover = false;
    Point source;
    // panel holds the title, the message and every button except a sheet's separate cancel button,
    // which lives in cancelPanel.
    View* panel = nullptr;
    View* cancelPanel = nullptr;
    Label* title = nullptr;
    Label* message = nullptr;
    std::vector<Button*> buttons;
    Button* cancel = nullptr; // action sheets show cancel apart
    // Indexed by position in m_actions rather than display order, so viewWillAppear can find the
    // default action's button directly; buttons holds the panel buttons in display order.
    std::vector<Button*> actionButtons; // by action index

    const char* className() const override { return "AlertView"; }

    void layoutSubviews() override
    {
        Rect b = bounds();
        bool sheet = style == AlertControllerStyle::ActionSheet;
        // Popovers are capped at 320 and sheets at 500, both keeping 8 points free on each side of
        // narrow screens; alerts are a fixed 270. On a 375-wide view a sheet is min(359, 500) =
        // 359 wide, with 327 for text.
        double width = popover ? std::min(b.width() - 16, 320.0) : sheet ? std::min(b.width() - 16, 500.0) : kAlertWidth;
        double inner = width - 32;
        // Top padding is added only when there is text; an alert with neither title nor message
        // starts its buttons at y = 0.
        double y = title->text().empty() && message->text().empty() ? 0 : (sheet ? 14 : 19);
        if (!title->text().empty()) {
            double h = title->sizeThatFits({ inner, 0 }).height;
            title->setFrame({ 16, y, inner, h });
            y += h + 3;
        }
        if (!message->text().empty()) {
            double h = message->sizeThatFits({ inner, 0 }).height;
            message->setFrame({ 16, y, inner, h });
            y += h;
        }
        // y > 0 means text was laid out, so the matching padding goes between it and the buttons.
        if (y > 0)
            y += sheet ? 14 : 19;
        double bh = sheet ? kSheetButtonHeight : kButtonHeight;
        // Two buttons sit side by side while both titles fit their half; longer titles stack.
        bool sideBySide = !sheet && buttons.size() == 2 && std::all_of(buttons.begin(), buttons.end(), [&](Button* btn) {
            // An empty size asks for the button's natural width; at the alert width of 270 each
            // title may be at most 270 / 2 - 16 = 119 wide.
            return btn->sizeThatFits({}).width <= width / 2 - 16;
        });
        if (sideBySide) {
            buttons[0]->setFrame({ 0, y, width / 2, bh });
            buttons[1]->setFrame({ width / 2, y, width / 2, bh });
            y += bh;
        } else {
            for (Button* btn : buttons) {
                btn->setFrame({ 0, y, width, bh });
                y += bh;
            }
        }
        separators.clear();
        // A separator above the first button exists only when text sits above it; -1 marks its
        // absence and is filtered out just below.
        double top = title->text().empty() && message->text().empty() ? -1 : (buttons.empty() ? -1 : buttons.front()->frame().y());
        if (top >= 0)
            separators.push_back({ 0, top, width, 0.5 });
        for (size_t i = 1; i < buttons.size(); ++i) {
            Rect f = buttons[i]->frame();
            // Each button after the first gets a hairline on its leading edge: vertical between
            // side-by-side buttons, horizontal between stacked ones.
            separators.push_back(sideBySide ? Rect { f.x(), f.y(), 0.5, f.height() } : Rect { 0, f.y(), width, 0.5 });
        }
        double safeBottom = window() ? window()->windowSafeAreaInsets().bottom : 0;
        if (popover) {
            double x = std::clamp(source.x - width / 2, 8.0, b.width() - width - 8);
            // The popover is centred on the source point, then kept 20 points from top and bottom;
            // the max keeps the upper bound of the clamp from dropping below the lower one when
            // the panel is taller than the room left.
            double py = std::clamp(source.y - y / 2, 20.0, std::max(20.0, b.height() - y - 20));
            panel->setFrame({ x, py, width, y });
        } else if (sheet) {
            double cancelH = cancel ? kSheetButtonHeight + 8 : 0;
            // The sheet's bottom clears the safe-area inset (at least 8) and, with a cancel
            // button, its 57-point panel plus an 8-point gap. Example: height 667, inset 34,
            // cancel present gives 667 - 34 - 65 = 568.
            double bottom = b.height() - std::max(8.0, safeBottom) - cancelH;
            panel->setFrame({ (b.width() - width) / 2, bottom - y, width, y });
            if (cancel) {
                cancelPanel->setFrame({ (b.width() - width) / 2, bottom + 8, width, kSheetButtonHeight });
                cancel->setFrame(cancelPanel->bounds());
            }
        } else {
            panel->setFrame(Rect::centeredAt(b.center(), { width, y }));
        }
        // The separators may have changed, so the panel redraws them.
        panel->setNeedsDisplay();
    }

    // Written by layoutSubviews in panel coordinates and read by PanelView::draw.
    std::vector<Rect> separators;
};

class PanelView final : public View {
public:
    AlertView* owner = nullptr;
    void draw(Painter& p) override
    {
        for (const Rect& r : owner->separators)
            p.fillRect(r, kHairline);
    }
};

} // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : m_message(std::move(message))
    , m_style(style)
{
    setTitle(std::move(title));
    modalPresentationStyle = ModalPresentationStyle::Custom;
    // The alert supplies its own animators.
    transitioningDelegate = this;
}

void AlertController::addAction(AlertAction action) { m_actions.push_back(std::move(action)); }

// Non-cancel actions keep the order they were added in and cancel actions follow them, except that
// on a two-action alert the cancel one moves to the front. Example: [Delete (Destructive), Cancel]
// gives [1, 0] on an alert and [0, 1] on a sheet.
std::vector<size_t> AlertController::orderedActions() const
{
    std::vector<size_t> order;
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].style != AlertActionStyle::Cancel)
            order.push_back(i);
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].style == AlertActionStyle::Cancel) {
            // An alert with two buttons shows cancel on the left.
            if (m_style == AlertControllerStyle::Alert && m_actions.size() == 2)
                order.insert(order.begin(), i);
            else
                order.push_back(i);
        }
    return order;
}

void AlertController::loadView()
{
    auto v = std::make_unique<AlertView>();
    // An initial frame only; when presenting, the animator sets the final frame and lays the view
    // out before measuring anything.
    v->setFrame({ 0, 0, 375, 667 });
    v->style = m_style;
    v->setOverrideUserInterfaceStyle(overrideUserInterfaceStyle);
    auto panel = std::make_unique<PanelView>();
    panel->owner = v.get();
    panel->setBackgroundColor(kPanel);
    panel->setCornerRadius(m_style == AlertControllerStyle::Alert ? 14 : 13);
    panel->setClipsToBounds(true);
    panel->setAccessibilityIdentifier("alert.panel");
    v->panel = v->addSubview(std::move(panel));
    v->title = v->panel->addSubview(std::make_unique<Label>(title()));
    v->title->setNumberOfLines(0);
    v->title->setTextAlignment(TextAlignment::Center);
    v->title->setFont(m_style == AlertControllerStyle::Alert ? Font::system(17, FontWeight::Semibold) : Font::system(13, FontWeight::Semibold));
    if (m_style == AlertControllerStyle::ActionSheet)
        v->title->setTextColor(Color::secondaryText());
    v->message = v->panel->addSubview(std::make_unique<Label>(m_message));
    v->message->setNumberOfLines(0);
    v->message->setTextAlignment(TextAlignment::Center);
    v->message->setFont(Font::system(13));
    if (m_style == AlertControllerStyle::ActionSheet)
        v->message->setTextColor(Color::secondaryText());
    // Sized up front so each pass below can store its button at the action's own index, whatever
    // the display order.
    v->actionButtons.assign(m_actions.size(), nullptr);
    for (size_t i : orderedActions()) {
        const AlertAction& a = m_actions[i];
        auto b = std::make_unique<AlertButton>(a.title);
        b->setFont(Font::system(m_style == AlertControllerStyle::ActionSheet ? 20 : 17,
            a.style == AlertActionStyle::Cancel ? FontWeight::Semibold : FontWeight::Regular));
        if (a.style == AlertActionStyle::Destructive)
            b->setTitleColor(Color::hex(0xFF3B30));
        b->setEnabled(a.isEnabled);
        // Identifiers use the action's index in m_actions, not its display position.
        b->setAccessibilityIdentifier("alert.action." + std::to_string(i));
        // The buttons belong to this controller's view.
        b->onTap([this, i] { tapAction(i); });
        // Escape taps cancelAction when there is one, and returns true even when there is none, so
        // the key is consumed either way.
        b->alertKey = [this](const std::string& key) {
            if (key != "Escape")
                return false;
            if (auto cancel = cancelAction())
                tapAction(*cancel);
            return true;
        };
        bool apart = m_style == AlertControllerStyle::ActionSheet && a.style == AlertActionStyle::Cancel;
        // Only the first cancel action of a sheet goes apart; any later cancel action stays in the
        // main panel.
        if (apart && !v->cancel) {
            auto cp = std::make_unique<View>();
            cp->setBackgroundColor(Color::dynamic(Color::white(), Color::hex(0x2C2C2E)));
            cp->setCornerRadius(13);
            cp->setClipsToBounds(true);
            v->cancelPanel = v->addSubview(std::move(cp));
            v->cancel = v->cancelPanel->addSubview(std::move(b));
            v->actionButtons[i] = v->cancel;
        } else {
            // emplace_back returns the stored pointer, so the button is recorded both in display
            // order and by action index.
            v->actionButtons[i] = v->buttons.emplace_back(v->panel->addSubview(std::move(b)));
        }
    }
    v->setBackgroundColor(Color::black().withAlpha(0.2));
    setView(std::move(v));
}

void AlertController::viewWillAppear(bool)
{
    // loadView made this view an AlertView, which is what the downcast relies on.
    auto* v = static_cast<AlertView*>(&view());
    Window* w = v->window();
    bool tablet = w && w->profile().idiom == DeviceIdiom::Pad;
    // A popover needs the sheet style, the tablet idiom and a source point; it drops the dimmed
    // backdrop.
    if (m_style == AlertControllerStyle::ActionSheet && tablet && popoverSourcePoint) {
        v->popover = true;
        v->source = *popoverSourcePoint;
        v->setBackgroundColor(Color::clear());
    }
    // Popover placement changes the geometry, so the next layout pass recomputes it.
    v->setNeedsLayout();
    // The view is in the window already: the alert takes the keyboard before it fades in (the
    // field being edited under it stopped when it was presented, and goes on once it has gone).
    if (w) {
        auto action = defaultAction();
        // No focus is set when no action qualifies as default.
        if (Button* button = action ? v->actionButtons[*action] : nullptr)
            w->setKeyFocus(button);
    }
}

std::optional<size_t> AlertController::defaultAction() const
{
    auto usable = [this](size_t i) { return i < m_actions.size() && m_actions[i].isEnabled; };
    // A preferredAction that is out of range or disabled is ignored, and the choice below applies.
    if (preferredAction && usable(*preferredAction))
        return preferredAction;
    const std::vector<size_t> order = orderedActions();
    // Only enabled actions count, walked in display order, so lastOther is the rightmost
    // non-cancel button. Example: [Delete (Destructive), Cancel] on an alert gives lastOther = 0
    // and firstCancel = 1, and the destructive rule below returns 1.
    std::optional<size_t> lastOther, firstCancel, first;
    for (size_t i : order) {
        if (!usable(i))
            continue;
        if (!first)
            first = i;
        if (m_actions[i].style != AlertActionStyle::Cancel)
            lastOther = i;
        else if (!firstCancel)
            firstCancel = i;
    }
    if (m_style == AlertControllerStyle::ActionSheet)
        return first;
    // A question whose answer destroys something is never answered by Return alone: the cancel
    // button is the default there, the destructive one a Tab away.
    if (lastOther && firstCancel && m_actions[*lastOther].style == AlertActionStyle::Destructive)
        return firstCancel;
    // An alert whose only enabled action is cancel returns that one; with no enabled action the
    // result is nullopt.
    return lastOther ? lastOther : firstCancel;
}

std::optional<size_t> AlertController::cancelAction() const
{
    // The first Cancel-style action in the order added, enabled or not; tapAction drops it later
    // if it is disabled.
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].style == AlertActionStyle::Cancel)
            return i;
    if (m_actions.size() == 1)
        return 0;
    return std::nullopt;
}

void AlertController::tapAction(size_t index)
{
    // m_handled makes the first accepted action final, so later taps and Escape presses during or
    // after the dismiss animation are ignored. Disabled or out-of-range indices return without
    // setting it.
    if (m_handled || index >= m_actions.size() || !m_actions[index].isEnabled)
        return;
    m_handled = true;
    // The completion captures its own copy of the handler rather than reaching back into the
    // controller's action list.
    auto handler = m_actions[index].handler;
    dismiss(true, [handler] {
        if (handler)
            handler();
    });
}

namespace {

// Alerts fade in from a slightly larger size; action sheets rise from the bottom.
class AlertAnimator final : public AnimatedTransitioning {
public:
    AlertAnimator(bool presenting, AlertControllerStyle style) : m_presenting(presenting), m_style(style) { }
    double transitionDuration(const TransitionContext*) const override { return 0.25; }
    void animateTransition(TransitionContext& ctx) override
    {
        // Presenting animates the incoming view and dismissing the outgoing one; both are
        // AlertViews made by loadView.
        View* v = m_presenting ? ctx.toView : ctx.fromView;
        auto* alert = static_cast<AlertView*>(v);
        TransitionContext* c = &ctx;
        if (m_presenting) {
            // The final frame is set and laid out first, so the panel positions measured below are
            // real ones.
            v->setFrame(ctx.toFinal);
            v->layoutIfNeeded();
            v->setAlpha(0);
        }
        bool in = m_presenting;
        bool sheet = m_style == AlertControllerStyle::ActionSheet && !alert->popover;
        // drop is the distance from the panel's top to the view's bottom, so translating by it
        // puts the panel just below the view. Example: a 667-high view with the panel at y = 400
        // gives 267. Alerts and popovers use 0.
        double drop = sheet ? v->bounds().height() - alert->panel->frame().y() : 0;
        if (in) {
            if (sheet) {
                alert->panel->setTransform(Transform::translation(0, drop));
                if (alert->cancelPanel)
                    alert->cancelPanel->setTransform(Transform::translation(0, drop));
            } else {
                alert->panel->setTransform(Transform::scale(1.15));
            }
        }
        // Presenting fades the backdrop in and brings the panels back to identity; dismissing
        // fades out, slides a sheet down by drop again, and leaves an alert unscaled while it
        // fades.
        animate(0.25, [v, alert, in, sheet, drop] {
            v->setAlpha(in ? 1 : 0);
            Transform t = in ? Transform::identity() : (sheet ? Transform::translation(0, drop) : Transform::identity());
            alert->panel->setTransform(t);
            if (alert->cancelPanel)
                alert->cancelPanel->setTransform(t);
        }, [c](bool) { c->completeTransition(true); });
    }

private:
    bool m_presenting;
    AlertControllerStyle m_style;
};

} // namespace

// Each presentation and dismissal gets a fresh animator carrying its direction and the alert's
// style.
std::unique_ptr<AnimatedTransitioning> AlertController::animationControllerForPresented(ViewController&, ViewController&)
{
    return std::make_unique<AlertAnimator>(true, m_style);
}

std::unique_ptr<AnimatedTransitioning> AlertController::animationControllerForDismissed(ViewController&)
{
    return std::make_unique<AlertAnimator>(false, m_style);
}

} // namespace platform::kit
