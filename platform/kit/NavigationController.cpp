/*
 * Implements the navigation bar and the stack controller that drives it. NavigationBar shows one
 * NavigationItem at a time: show() rebuilds the buttons and titles, and it borrows the item's
 * title view and its search controller's bar as subviews, handing each back when another item is
 * shown or the bar is destroyed. NavigationController owns the stack as its children, and its view
 * holds the bar above a clipping content view, with ContainerView sending layout to layoutContent.
 * Push, pop and stack replacement all run through transition(), which slides the views and sends
 * the appearance callbacks. While m_transitioning is set, a pop to the root or a new stack waits
 * for its finish step, and a controller taken out keeps living in m_leaving until a later run-loop
 * turn.
 */
#include "platform/kit/NavigationController.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::kit {

namespace {

constexpr double kPushDuration = 0.35;

// A function-local static exists before its first use whatever order files are initialised in;
// setDefaultAppearance overwrites it in place.
NavigationBarAppearance& defaultBarAppearance()
{
    static NavigationBarAppearance appearance;
    return appearance;
}

const Font kDefaultTitleFont = Font::system(17, FontWeight::Semibold);
const Font kDefaultLargeTitleFont = Font::system(34, FontWeight::Bold);
constexpr double kLargeTitleInset = 16;

} // namespace

// Bar ---------------------------------------------------------------------------------------------------------------------

NavigationBar::NavigationBar()
{
    setBackgroundColor(Color::dynamic(Color::hex(0xF9F9F9, 0.94), Color::hex(0x1D1D1D, 0.94)));
    m_title = addSubview(std::make_unique<Label>());
    m_title->setTextAlignment(TextAlignment::Center);
    m_largeTitle = addSubview(std::make_unique<Label>());
    m_largeTitle->setHidden(true);
    m_back = addSubview(std::make_unique<Button>());
    m_back->setAccessibilityIdentifier("nav.back");
    // The bar owns the button; the handler captures the bar.
    m_back->onTap([this] {
        if (onBack)
            onBack();
    });
    // This runs last because setAppearance sets fonts and colours on the labels and the back
    // button made above.
    setAppearance(defaultBarAppearance());
}

void NavigationBar::setDefaultAppearance(NavigationBarAppearance appearance)
{
    defaultBarAppearance() = std::move(appearance);
}

const NavigationBarAppearance& NavigationBar::defaultAppearance()
{
    return defaultBarAppearance();
}

void NavigationBar::setAppearance(NavigationBarAppearance appearance)
{
    m_appearance = std::move(appearance);
    setTintColor(m_appearance.tintColor);
    // Unset fields fall back to the built-in values on every call, so clearing a field in a new
    // appearance restores the default.
    m_title->setFont(m_appearance.titleFont.value_or(kDefaultTitleFont));
    m_title->setTextColor(m_appearance.titleColor.value_or(Color::primaryText()));
    m_largeTitle->setFont(m_appearance.largeTitleFont.value_or(kDefaultLargeTitleFont));
    m_largeTitle->setTextColor(m_appearance.largeTitleColor.value_or(Color::primaryText()));
    applyBackButtonLook();
}

void NavigationBar::setPrefersLargeTitles(bool prefers)
{
    if (prefers == m_prefersLargeTitles)
        return;
    m_prefersLargeTitles = prefers;
    updateTitles();
}

bool NavigationBar::showsLargeTitle() const
{
    // A large title needs an item with a non-empty title and no borrowed title view; any other
    // case keeps the 44-point row alone.
    return m_prefersLargeTitles && m_item && !m_item->title().empty() && !m_borrowedTitleView;
}

double NavigationBar::contentHeight() const
{
    // Example: with a large title and no search strip, 44 + 52 = 96.
    return kHeight + (showsLargeTitle() ? kLargeTitleHeight : 0) + (showsSearchBar() ? SearchBar::kHeight : 0);
}

bool NavigationBar::showsSearchBar() const
{
    const SearchController* source = m_searchSource.get();
    // m_searchSource is weak: if its controller has gone, no strip counts as shown even while the
    // bar still holds its search bar.
    return m_borrowedSearchBar && source && !source->isSearchBarCollapsed();
}

void NavigationBar::showSearchBarOf(SearchController* source)
{
    // The same controller keeps its bar in place, so a field being edited keeps the keyboard.
    if (source != m_searchSource.get() || !m_borrowedSearchBar) {
        // The search bar goes back to the controller it came from; if that controller has gone,
        // the bar is destroyed with `bar` here.
        if (m_borrowedSearchBar) {
            std::unique_ptr<View> bar = m_borrowedSearchBar->removeFromSuperview();
            if (SearchController* previous = m_searchSource.get())
                previous->returnSearchBar(std::unique_ptr<SearchBar>(static_cast<SearchBar*>(bar.release())));
        }
        m_borrowedSearchBar = nullptr;
        m_searchSource = nullptr;
        if (source) {
            // If no bar comes back, both fields stay null and no strip is shown.
            if (auto bar = source->takeSearchBar()) {
                m_borrowedSearchBar = addSubview(std::move(bar));
                m_searchSource = source->weakPtr();
            }
        }
    }
    // While scrolling has folded the strip away, the bar is hidden rather than handed back, so the
    // same field stays in place.
    if (m_borrowedSearchBar)
        m_borrowedSearchBar->setHidden(!showsSearchBar());
    // The container reads contentHeight() again when it lays out, which gives the bar's new
    // height.
    if (superview())
        superview()->setNeedsLayout();
}

void NavigationBar::updateTitles()
{
    const bool large = showsLargeTitle();
    // The small title hides both for the large title and when a title view takes its place.
    m_title->setHidden(large || m_borrowedTitleView != nullptr);
    m_largeTitle->setHidden(!large);
    setNeedsLayout();
    if (superview())
        superview()->setNeedsLayout();
}

void NavigationBar::applyBackButtonLook()
{
    const NavigationBarAppearance& a = m_appearance;
    // Only a colour that is set and fully clear hides the title; an unset colour shows it.
    const bool showsTitle = !(a.backButtonTitleColor && a.backButtonTitleColor->isClear());
    if (a.backIndicatorImage) {
        m_back->setImage(a.backIndicatorImage.withRenderingMode(RenderingMode::Template));
        m_back->setTitle(showsTitle ? m_backTitle : std::string());
    } else {
        m_back->setImage(Image());
        // Without an image the chevron is text, e.g. "‹ Settings", or "‹" alone when the title is
        // hidden.
        m_back->setTitle(showsTitle ? "‹ " + m_backTitle : "‹");
    }
    if (a.backButtonTitleColor && showsTitle)
        m_back->setTitleColor(*a.backButtonTitleColor);
    setNeedsLayout();
}

NavigationBar::~NavigationBar()
{
    // The search bar and title view go back to their owners before this bar's subviews are
    // destroyed with it.
    showSearchBarOf(nullptr);
    if (m_item && m_borrowedTitleView)
        m_item->returnTitleView(m_borrowedTitleView->removeFromSuperview());
}

void NavigationBar::show(NavigationItem* item, const std::string& backTitle)
{
    // m_item still points to the previous item here, so its title view goes back to the item it
    // came from.
    if (m_item && m_borrowedTitleView)
        m_item->returnTitleView(m_borrowedTitleView->removeFromSuperview());
    m_borrowedTitleView = nullptr;
    m_item = item;
    // removeFromSuperview hands back ownership, and the result is dropped, so the old bar buttons
    // are destroyed here.
    for (Button* b : m_left)
        b->removeFromSuperview();
    for (Button* b : m_right)
        b->removeFromSuperview();
    m_left.clear();
    m_right.clear();
    m_title->setText(item ? item->title() : "");
    m_largeTitle->setText(item ? item->title() : "");
    if (item && item->titleView()) {
        if (auto v = item->takeTitleView())
            m_borrowedTitleView = addSubview(std::move(v));
    }
    // This runs after the title view is borrowed, because showsLargeTitle depends on
    // m_borrowedTitleView.
    updateTitles();
    m_backTitle = backTitle;
    applyBackButtonLook();
    // An empty back title (the root of a stack) or an item that asks for it hides the back button.
    m_back->setHidden(backTitle.empty() || (item && item->hidesBackButton));
    showSearchBarOf(item ? item->searchController() : nullptr);
    auto make = [this](const BarButtonItem& bi) {
        auto b = std::make_unique<Button>(bi.title);
        if (bi.image)
            b->setImage(*bi.image);
        b->setEnabled(bi.isEnabled);
        b->setAccessibilityIdentifier(bi.accessibilityIdentifier);
        // Each button keeps its own copy of the action, not a reference into the item's list.
        auto action = bi.action;
        b->onTap([action] {
            if (action)
                action();
        });
        return addSubview(std::move(b));
    };
    if (item) {
        for (auto& bi : item->leftItems())
            m_left.push_back(make(bi));
        for (auto& bi : item->rightItems())
            m_right.push_back(make(bi));
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews()
{
    Rect b = bounds();
    const double strip = showsLargeTitle() ? kLargeTitleHeight : 0;
    const double searchStrip = showsSearchBar() ? SearchBar::kHeight : 0;
    if (m_borrowedSearchBar)
        m_borrowedSearchBar->setFrame({ 0, b.height() - searchStrip, b.width(), searchStrip });
    // Rows stack up from the bottom: search strip, then the large-title strip, then the 44-point
    // row at `top`. Example: 116 high with a large title and no search strip puts the row at 20
    // and the strip at 64.
    double top = b.height() - kHeight - strip - searchStrip;
    // A positive baseline offset lifts the large title.
    m_largeTitle->setFrame({ kLargeTitleInset, top + kHeight - m_appearance.largeTitleBaselineOffset,
        std::max(0.0, b.width() - 2 * kLargeTitleInset), strip });
    // Left side: the back button, 8 after it, then the left items, each at least 44 wide with 4
    // between them.
    double x = 8;
    if (!m_back->isHidden()) {
        Size s = m_back->sizeThatFits({});
        m_back->setFrame({ x, top, s.width, kHeight });
        x += s.width + 8;
    }
    for (Button* l : m_left) {
        Size s = l->sizeThatFits({});
        l->setFrame({ x, top, std::max(s.width, 44.0), kHeight });
        x += std::max(s.width, 44.0) + 4;
    }
    double rx = b.width() - 8;
    // Right items are placed from the right edge inward, so the last item in the list ends up
    // rightmost.
    for (auto it = m_right.rbegin(); it != m_right.rend(); ++it) {
        Size s = (*it)->sizeThatFits({});
        double w = std::max(s.width, 44.0);
        rx -= w;
        (*it)->setFrame({ rx, top, w, kHeight });
        rx -= 4;
    }
    // The wider side margin is used on both sides so the title stays centred. Example: width 375,
    // x 100, rx 320 gives side 100 and a title 175 wide from 100.
    double side = std::max(x, b.width() - rx);
    Rect titleRect { side, top, std::max(0.0, b.width() - 2 * side), kHeight };
    // A title wider than the centred space moves off centre into the room between the buttons
    // rather than being cut; wider than that room too, it wraps onto two smaller lines.
    // (Measured on a probe: changing the title's own font here would ask for another layout.)
    const Font titleFont = m_appearance.titleFont.value_or(kDefaultTitleFont);
    Label probe(m_title->text());
    probe.setFont(titleFont);
    const double natural = probe.sizeThatFits({}).width;
    bool wraps = false;
    // Continuing: a 200-wide title gets width min(200, 220) = 200, centre clamp(187.5, 200, 220) =
    // 200, and does not wrap. At 250 it gets width 220, centre 210, and wraps.
    if (natural > titleRect.width() && rx > x) {
        const double width = std::min(natural, rx - x);
        const double centre = std::clamp(b.width() / 2, x + width / 2, rx - width / 2);
        titleRect = { centre - width / 2, top, width, kHeight };
        wraps = natural > width + 0.5;
    }
    // Example: a 17-point title wraps at round(13.94) = 14. The Label setters skip equal values,
    // so repeating this on each layout does not ask for a new layout.
    m_title->setFont(wraps ? titleFont.withSize(std::round(titleFont.size * 0.82)) : titleFont);
    m_title->setNumberOfLines(wraps ? 2 : 1);
    m_title->setFrame(titleRect);
    if (m_borrowedTitleView) {
        // A title view that reports 0 in either dimension fills the title rect that way, and it
        // never grows past the rect or kHeight.
        Size s = m_borrowedTitleView->sizeThatFits({ titleRect.width(), kHeight });
        s.width = std::min(s.width > 0 ? s.width : titleRect.width(), titleRect.width());
        s.height = std::min(s.height > 0 ? s.height : kHeight, kHeight);
        m_borrowedTitleView->setFrame(Rect::centeredAt(titleRect.center(), s));
    }
}

void NavigationBar::draw(Painter& p)
{
    Rect b = bounds();
    // A half-point hairline along the bar's bottom edge.
    p.fillRect({ 0, b.maxY() - 0.5, b.width(), 0.5 }, Color::dynamic(Color::black().withAlpha(0.3), Color::white().withAlpha(0.15)));
}

// Controller -----------------------------------------------------------------------------------------------------------------

class NavigationController::ContainerView final : public View {
public:
    explicit ContainerView(NavigationController& owner) : m_owner(owner) { }
    const char* className() const override { return "NavigationContainerView"; }
    void layoutSubviews() override { m_owner.layoutContent(); }

private:
    NavigationController& m_owner;
};

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::unique_ptr<ViewController> root)
{
    if (root) {
        ViewController* r = addChild(std::move(root));
        // No view exists yet, so the root joins without a transition.
        r->didMoveToParent(this);
    }
}

NavigationController::~NavigationController()
{
    // The bar hands a borrowed title view back before the items' controllers go.
    if (m_bar)
        m_bar->show(nullptr, "");
    // The bar has handed back a borrowed title view above, so the controllers still leaving can go
    // now.
    m_leaving.clear();
}

void NavigationController::loadView()
{
    auto root = std::make_unique<ContainerView>(*this);
    root->setFrame({ 0, 0, 375, 667 });
    root->setBackgroundColor(Color::background());
    // The content view is added before the bar, so the bar sits above it.
    m_content = root->addSubview(std::make_unique<View>());
    m_content->setClipsToBounds(true);
    m_bar = root->addSubview(std::make_unique<NavigationBar>());
    // The bar is a subview of this controller's view.
    m_bar->onBack = [this] { popViewController(true); };
    setView(std::move(root));
    // A controller pushed before the view loaded gets its view placed here.
    if (ViewController* top = topViewController()) {
        View* tv = m_content->addSubview(top->takeView());
        tv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        tv->setFrame(m_content->bounds());
    }
    updateNavigationBar();
}

ViewController* NavigationController::topViewController() const
{
    auto c = children();
    return c.empty() ? nullptr : c.back();
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const
{
    ViewController* top = topViewController();
    // During a slide no child gets forwarded appearance calls; transition() sends them itself.
    if (!top || m_transitioning)
        return {};
    return { top };
}

Rect NavigationController::contentFrame() const
{
    const View* v = viewIfLoaded();
    if (!v)
        return {};
    Rect b = v->bounds();
    if (m_barHidden)
        return b;
    // The bar's frame includes the safe-area top, so the content begins below both.
    double barBottom = m_bar->frame().maxY();
    return { 0, barBottom, b.width(), b.height() - barBottom };
}

void NavigationController::layoutContent()
{
    View& v = *viewIfLoaded();
    Rect b = v.bounds();
    // The bar reaches under the status bar only where this view does: a sheet that starts below
    // it has a bar of its own height alone.
    double safeTop = v.safeAreaInsets().top;
    m_bar->setHidden(m_barHidden);
    // Example: a safe top of 20 and no large title or search strip give a bar 64 high.
    m_bar->setFrame({ 0, 0, b.width(), safeTop + m_bar->contentHeight() });
    m_content->setFrame(contentFrame());
    // During a slide, transition() owns the frames, and only a top view inside m_content follows
    // the content size.
    if (!m_transitioning)
        if (ViewController* top = topViewController())
            if (top->viewIfLoaded() && top->viewIfLoaded()->superview() == m_content)
                top->viewIfLoaded()->setFrame(m_content->bounds());
}

void NavigationController::updateNavigationBar()
{
    if (!m_bar)
        return;
    auto stack = children();
    ViewController* top = stack.empty() ? nullptr : stack.back();
    std::string back;
    // The back title is the lower controller's backButtonTitle, then its title. An empty title, or
    // one over 14 bytes, becomes "Back".
    if (stack.size() >= 2) {
        ViewController* below = stack[stack.size() - 2];
        back = below->navigationItem().backButtonTitle;
        if (back.empty())
            back = below->navigationItem().title();
        if (back.empty() || back.size() > 14)
            back = "Back";
    }
    // Every item is cleared first, so only the top item's changes refresh the bar.
    for (ViewController* vc : stack)
        vc->navigationItem().onChange = nullptr;
    if (top)
        // A controller popped off the stack may outlive this one with its item.
        top->navigationItem().onChange = platform::guard(*this, [this] { updateNavigationBar(); });
    m_bar->show(top ? &top->navigationItem() : nullptr, back);
}

void NavigationController::setNavigationBarHidden(bool hidden, Transition transition)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    // The flag is kept for when the view loads; there is nothing to lay out yet.
    if (!viewIfLoaded())
        return;
    // The 0.25 s animation only drives layoutContent, which resizes the bar and the content.
    if (transition.animated)
        animate(0.25, [this] { layoutContent(); });
    else
        layoutContent();
}

void NavigationController::transition(ViewController* from, ViewController* to, Move move, std::function<void()> done)
{
    const bool forward = move.forward;
    const bool animated = move.animated;
    View& root = view();
    // Pending layout is applied first, so the content bounds read next are current.
    root.layoutIfNeeded();
    bool visible = isVisible();
    Rect area = m_content->bounds();
    if (to && !to->viewIfLoaded()) {
        // view() loads the view.
        to->view();
    }
    if (to && to->viewIfLoaded() && !to->viewIfLoaded()->superview()) {
        // In place and sized before the callbacks.
        View* v = m_content->addSubview(to->takeView());
        // It is laid out at its final size before the will-appear callbacks run.
        v->setFrame(area);
        v->layoutIfNeeded();
    }
    if (visible && from)
        from->beginAppearanceTransition(false, { .animated = animated });
    View* toView = to ? to->viewIfLoaded() : nullptr;
    // On a pop the leaving view is brought in front, so it slides off over the one it uncovers.
    if (toView && !forward && from && from->viewIfLoaded())
        m_content->bringSubviewToFront(from->viewIfLoaded());
    if (visible && to)
        to->beginAppearanceTransition(true, { .animated = animated });
    // The callbacks may have shown or hidden the bar: the views slide within the area as it is now.
    area = m_content->bounds();
    // Appearance begins before the bar changes: the leaving controller gets will-disappear first,
    // then the new one gets will-appear.
    updateNavigationBar();
    // Runs at once when there is no animation, or when the slide ends. `from` stays alive through
    // it because m_leaving or the stack still owns it.
    auto finish = [this, from, to, visible, done = std::move(done)](bool) {
        m_transitioning = false;
        // A bar shown or hidden while the views slid resized the area without them.
        if (to && to == topViewController())
            if (View* toView = to->viewIfLoaded(); toView && toView->superview() == m_content)
                toView->setFrame(m_content->bounds());
        // The leaving view is reset to the identity transform after the slide.
        if (from) {
            from->detachView();
            if (from->viewIfLoaded())
                from->viewIfLoaded()->setTransform(Transform::identity());
        }
        if (visible) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        if (done)
            done();
        // Taken out of the stack while it slid away: it goes now.
        releaseLeaving(from);
        // The deferred stack runs before a deferred pop to the root. If it starts a new animated
        // slide, the pop is deferred again by its own check.
        if (auto stack = std::exchange(m_stackAfterTransition, std::nullopt))
            setViewControllers(std::move(stack->controllers), stack->animated);
        if (auto pending = std::exchange(m_popToRootAfterTransition, std::nullopt))
            popToRootViewController(*pending);
    };
    View* fromView = from ? from->viewIfLoaded() : nullptr;
    // With no animation, or no view on either side (e.g. the first push), frames are set and
    // finish runs before this returns.
    if (!animated || !fromView || !toView) {
        if (toView)
            toView->setFrame(area);
        finish(true);
        return;
    }
    m_transitioning = true;
    double w = area.width();
    // Example with w = 375: a push starts the new view at x 375 and moves the old one to -112.5. A
    // pop starts the new view at -112.5 and moves the old one out to 375.
    toView->setFrame(area.offsetBy(forward ? w : -w * 0.3, 0));
    fromView->setFrame(area);
    AnimationOptions o;
    o.duration = kPushDuration;
    o.curve = AnimationCurve::EaseInOut;
    // The block captures the views and numbers by value.
    animate(o, [=] {
        toView->setFrame(area);
        fromView->setFrame(area.offsetBy(forward ? -w * 0.3 : w, 0));
    }, platform::guard(*this, std::move(finish))); // the animated views may outlive this controller
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> vc, bool animated, std::function<void()> completion)
{
    if (!vc)
        return;
    ViewController* from = topViewController();
    // The new controller joins the stack first, so it is the top while the bar updates and the
    // callbacks run.
    ViewController* to = addChild(std::move(vc));
    if (!viewIfLoaded()) {
        to->didMoveToParent(this);
        if (completion)
            completion();
        return;
    }
    // The flag stays true until the slide ends, then didMoveToParent follows.
    to->m_movingToParent = true;
    transition(from, to, { .forward = true, .animated = animated }, [this, to, completion = std::move(completion)] {
        to->m_movingToParent = false;
        to->didMoveToParent(this);
        if (completion)
            completion();
    });
}

bool NavigationController::popViewController(bool animated, std::function<void()> completion)
{
    auto stack = children();
    // A plain pop during a slide is refused outright, unlike a pop to the root or a new stack,
    // which wait.
    if (stack.size() < 2 || m_transitioning)
        return false;
    ViewController* from = stack.back();
    ViewController* to = stack[stack.size() - 2];
    // The controller is told it is leaving before it leaves the stack, and the flag stays true
    // until the slide ends.
    from->willMoveToParent(nullptr);
    from->m_movingFromParent = true;
    // Out of the stack now (the bar shows the new top); alive until its callbacks are over.
    m_leaving.push_back(from->removeFromParentKeepingCallbacks());
    // `from` leaves the stack before the transition, so the bar shows the new top; m_leaving owns
    // it meanwhile.
    transition(from, to, { .forward = false, .animated = animated }, [this, from, completion = std::move(completion)] {
        from->m_movingFromParent = false;
        from->didMoveToParent(nullptr);
        // finish calls releaseLeaving(from) again after this; that second call finds nothing and
        // returns.
        releaseLeaving(from);
        if (completion)
            completion();
    });
    return true;
}

void NavigationController::releaseLeaving(ViewController* vc)
{
    // m_leaving holds few entries, searched by pointer.
    auto it = std::find_if(m_leaving.begin(), m_leaving.end(), [vc](auto& p) { return p.get() == vc; });
    if (it == m_leaving.end())
        return;
    std::shared_ptr<ViewController> gone(std::move(*it));
    m_leaving.erase(it);
    // The controller is destroyed when the posted task is released, not while its callbacks may
    // still be running on this stack.
    platform::mainLoop().post([gone] { });
}

void NavigationController::popToRootViewController(bool animated)
{
    // The controllers a running transition slides must outlive it, and the one it leaves may be
    // among those taken out below: go back once it has ended.
    if (m_transitioning) {
        // A later request overwrites an earlier one's animated flag.
        m_popToRootAfterTransition = animated;
        return;
    }
    auto stack = children();
    // Example: [A, B, C, D] loses C, then B, leaving [A, D], and a single pop then slides from D
    // to A.
    while (stack.size() > 2) {
        // The controller that is handed back is dropped, so it is destroyed here.
        removeViewController(stack[stack.size() - 2]);
        stack = children();
    }
    popViewController(animated);
}

std::unique_ptr<ViewController> NavigationController::removeViewController(ViewController* vc)
{
    // Null, the top, and controllers that belong to another parent are refused.
    if (!vc || vc == topViewController() || vc->parent() != this)
        return nullptr;
    vc->willMoveToParent(nullptr);
    auto owned = vc->removeFromParent();
    // The bar refreshes because the controller below the top, and so the back title, may have
    // changed.
    updateNavigationBar();
    // The one a running push slides away (its view still in the content) stays with the slide.
    if (m_transitioning && vc->viewIfLoaded() && vc->viewIfLoaded()->superview() == m_content) {
        // finish's releaseLeaving(from) lets it go once the slide ends.
        m_leaving.push_back(std::move(owned));
        return nullptr;
    }
    return owned;
}

void NavigationController::setViewControllers(std::vector<std::unique_ptr<ViewController>> vcs, bool animated)
{
    // As with a pop to the root: the controllers a running transition slides are among those
    // taken out below. The new stack replaces the old once it has ended; a pop to the root asked
    // for before this is dropped, as the new stack replaces that too.
    if (m_transitioning) {
        // A pending pop to the root is dropped; a later call replaces an earlier pending stack.
        m_popToRootAfterTransition.reset();
        m_stackAfterTransition = PendingStack { std::move(vcs), animated };
        return;
    }
    ViewController* oldTop = topViewController();
    std::vector<std::unique_ptr<ViewController>> old;
    // Every controller except the old top leaves and is destroyed when `old` goes out of scope;
    // the old top is kept so it can slide out.
    for (ViewController* c : children()) {
        if (c == oldTop)
            continue;
        c->willMoveToParent(nullptr);
        old.push_back(c->removeFromParent());
    }
    std::unique_ptr<ViewController> oldTopOwned;
    if (oldTop) {
        oldTop->willMoveToParent(nullptr);
        oldTopOwned = oldTop->removeFromParentKeepingCallbacks();
    }
    for (auto& vc : vcs) {
        ViewController* c = addChild(std::move(vc));
        c->didMoveToParent(this);
    }
    ViewController* newTop = topViewController();
    // Without a view there is no transition, and the old top is destroyed here with oldTopOwned.
    if (!viewIfLoaded()) {
        return;
    }
    if (oldTopOwned)
        m_leaving.push_back(std::move(oldTopOwned));
    // The slide always moves forward, and it is animated only when there was an old top to slide
    // away.
    transition(oldTop, newTop, { .forward = true, .animated = animated && oldTop }, [this, oldTop] {
        if (!oldTop)
            return;
        oldTop->didMoveToParent(nullptr);
        releaseLeaving(oldTop);
    });
}

} // namespace platform::kit
