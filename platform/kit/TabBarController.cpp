/*
 * Builds a tab bar with one button and an optional badge per item, and a controller that hosts
 * child view controllers above it. The controller's root is a ContainerView whose layout calls
 * layoutContent, which frames the bar over the bottom safe area and the selected child's view in
 * contentFrame. setSelectedIndex puts the new child's view at index 0, under the bar. It sends the
 * appearance transitions in a fixed order and detaches the old view. updateTabBar then rebuilds
 * the bar from each child's tabBarItem.
 */
#include "platform/kit/TabBarController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Window.h"

namespace platform::kit {

// Bar ---------------------------------------------------------------------------------------------------------------------

void TabBar::setItems(const std::vector<TabBarItem>& items, int selected)
{
    // The earlier buttons and badges are removed first, so each call replaces the bar's contents
    // instead of adding to them.
    for (Button* b : m_buttons)
        b->removeFromSuperview();
    for (View* v : m_badges)
        if (v)
            v->removeFromSuperview();
    m_buttons.clear();
    m_badges.clear();
    m_selected = selected;
    for (size_t i = 0; i < items.size(); ++i) {
        const TabBarItem& item = items[i];
        auto b = std::make_unique<Button>(item.title);
        b->setFont(Font::system(10, FontWeight::Medium));
        if (item.image)
            b->setImage(*item.image);
        b->setAccessibilityIdentifier(item.accessibilityIdentifier);
        // The selected tab takes the tint of the screen around the bar (set at layout, once the bar is
        // in the view tree), the others stay grey.
        b->setTitleColor(Color::gray());
        if (int(i) == selected)
            b->setTintColor(std::nullopt);
        else
            b->setTintColor(Color::gray());
        b->dimsWhenHighlighted = false;
        // The index is copied on each pass of the loop, so each handler reports its own tab.
        int index = int(i);
        // The bar owns its buttons; the handler captures the bar.
        b->onTap([this, index] {
            if (onSelect)
                onSelect(index);
        });
        m_buttons.push_back(addSubview(std::move(b)));
        View* badge = nullptr;
        if (!item.badgeValue.empty()) {
            auto l = std::make_unique<Label>(item.badgeValue);
            l->setFont(Font::system(12, FontWeight::Semibold));
            l->setTextColor(Color::white());
            l->setTextAlignment(TextAlignment::Center);
            l->setBackgroundColor(Color::hex(0xFF3B30));
            l->setAccessibilityIdentifier("badge");
            l->setUserInteractionEnabled(false);
            badge = addSubview(std::move(l));
        }
        // A null entry keeps m_badges the same length as m_buttons, so layout can index both with
        // the same i.
        m_badges.push_back(badge);
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews()
{
    if (m_buttons.empty())
        return;
    // The buttons share the width equally: a 375-wide bar with 4 items gives each one a
    // 93.75-point slot.
    double w = bounds().width() / double(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        Rect r { w * double(i), 0, w, kHeight };
        m_buttons[i]->setFrame(r);
        if (int(i) == m_selected)
            m_buttons[i]->setTitleColor(tintColor());
        // Each entry is either null or the Label made in setItems, which is what lets this cast
        // hold.
        if (auto* badge = static_cast<Label*>(m_badges[i])) {
            Size s = badge->sizeThatFits({});
            // The badge is at least 18 wide, a circle with the radius of 9 below, and it grows to
            // fit its text plus 10 points.
            double bw = std::max(18.0, s.width + 10);
            badge->setFrame({ r.midX() + 6, 3, bw, 18 });
            badge->setCornerRadius(9);
            badge->setClipsToBounds(true);
        }
    }
}

void TabBar::draw(Painter& p)
{
    p.fillRect({ 0, 0, bounds().width(), 0.5 }, Color::dynamic(Color::black().withAlpha(0.3), Color::white().withAlpha(0.15)));
}

// Controller -----------------------------------------------------------------------------------------------------------------

class TabBarController::ContainerView final : public View {
public:
    explicit ContainerView(TabBarController& owner) : m_owner(owner) { }
    const char* className() const override { return "TabBarContainerView"; }
    // Each layout pass of the root view frames the bar and the selected child again, so size
    // changes reach both.
    void layoutSubviews() override { m_owner.layoutContent(); }

private:
    TabBarController& m_owner;
};

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

void TabBarController::loadView()
{
    auto root = std::make_unique<ContainerView>(*this);
    root->setFrame({ 0, 0, 375, 667 });
    root->setBackgroundColor(Color::background());
    m_bar = root->addSubview(std::make_unique<TabBar>());
    m_bar->setBackgroundColor(Color::dynamic(Color::hex(0xF9F9F9, 0.94), Color::hex(0x1D1D1D, 0.94)));
    // The bar is a subview of this controller's view.
    m_bar->onSelect = [this](int i) { userSelected(i); };
    setView(std::move(root));
    // Index 0 keeps the child's view beneath the bar.
    if (ViewController* sel = selectedViewController())
        view().insertSubview(sel->takeView(), 0);
    updateTabBar();
}

void TabBarController::setViewControllers(std::vector<std::unique_ptr<ViewController>> vcs)
{
    // Visibility is read once, so the old child's disappear transition and the new child's appear
    // transition match.
    bool visible = isVisible();
    ViewController* old = selectedViewController();
    if (old && visible)
        old->beginAppearanceTransition(false, {});
    if (old)
        old->detachView();
    if (old && visible)
        old->endAppearanceTransition();
    // Each old child is told it is leaving before it is removed. The new children are then added
    // and told they have arrived.
    for (ViewController* c : children()) {
        c->willMoveToParent(nullptr);
        c->removeFromParent();
    }
    for (auto& vc : vcs) {
        ViewController* c = addChild(std::move(vc));
        c->didMoveToParent(this);
    }
    m_selected = children().empty() ? -1 : 0;
    // Before the view loads there is nothing to swap, and loadView inserts the selected child's
    // view and builds the bar later.
    if (!viewIfLoaded())
        return;
    if (ViewController* sel = selectedViewController()) {
        view().insertSubview(sel->takeView(), 0);
        layoutContent();
        if (visible)
            sel->beginAppearanceTransition(true, {});
        if (visible)
            sel->endAppearanceTransition();
    }
    updateTabBar();
}

ViewController* TabBarController::selectedViewController() const
{
    auto c = children();
    return m_selected >= 0 && m_selected < int(c.size()) ? c[size_t(m_selected)] : nullptr;
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const
{
    if (ViewController* s = selectedViewController())
        return { s };
    return {};
}

void TabBarController::userSelected(int index)
{
    auto c = children();
    // Out-of-range taps and taps that shouldSelect vetoes change nothing and fire no didSelect.
    if (index < 0 || index >= int(c.size()))
        return;
    if (shouldSelect && !shouldSelect(*c[size_t(index)]))
        return;
    setSelectedIndex(index);
    if (didSelect)
        didSelect(*c[size_t(index)]);
}

void TabBarController::setSelectedIndex(int index)
{
    auto c = children();
    // Picking the current tab again does nothing, so the view swap and transitions below run only
    // when the tab really changes.
    if (index < 0 || index >= int(c.size()) || index == m_selected)
        return;
    ViewController* from = selectedViewController();
    ViewController* to = c[size_t(index)];
    // The index is stored before the loaded check, so a selection made before the view exists is
    // picked up by loadView.
    m_selected = index;
    if (!viewIfLoaded())
        return;
    bool visible = isVisible();
    // The new tab's view is in place and sized before it hears that it will appear.
    view().insertSubview(to->takeView(), 0);
    layoutContent();
    to->viewIfLoaded()->layoutIfNeeded();
    if (visible && from)
        from->beginAppearanceTransition(false, {});
    if (visible)
        to->beginAppearanceTransition(true, {});
    // The old view is detached between the begin and end calls, so both controllers hear begin
    // before the swap and end after it.
    if (from)
        from->detachView();
    if (visible && from)
        from->endAppearanceTransition();
    if (visible)
        to->endAppearanceTransition();
    updateTabBar();
}

void TabBarController::updateTabBar()
{
    if (!m_bar)
        return;
    std::vector<TabBarItem> items;
    for (ViewController* c : children())
        items.push_back(c->tabBarItem());
    m_bar->setItems(items, m_selected);
}

void TabBarController::setTabBarHidden(bool hidden)
{
    m_barHidden = hidden;
    if (viewIfLoaded())
        layoutContent();
}

void TabBarController::setBottomBarRoom(double height)
{
    m_room = height;
    if (viewIfLoaded())
        layoutContent();
}

Rect TabBarController::contentFrame() const
{
    const View* v = viewIfLoaded();
    if (!v)
        return {};
    Rect b = v->bounds();
    double safeBottom = v->window() ? v->window()->windowSafeAreaInsets().bottom : 0;
    // Worked example with a 34-point safe bottom: a shown bar leaves the height minus 83, a hidden
    // bar with m_room 50 leaves the height minus 84, and a hidden bar with no room gives the full
    // height.
    double bottom = m_barHidden ? (m_room > 0 ? m_room + safeBottom : 0) : TabBar::kHeight + safeBottom;
    return { 0, 0, b.width(), b.height() - bottom };
}

void TabBarController::layoutContent()
{
    // The view is loaded here: every caller in this file checks viewIfLoaded first, or is the
    // container's own layout.
    View& v = *viewIfLoaded();
    Rect b = v.bounds();
    double safeBottom = v.window() ? v.window()->windowSafeAreaInsets().bottom : 0;
    m_bar->setHidden(m_barHidden);
    // The bar's frame grows by the safe bottom inset so it covers that strip too. It is framed
    // even when hidden, so it is in place if shown again.
    m_bar->setFrame({ 0, b.height() - TabBar::kHeight - safeBottom, b.width(), TabBar::kHeight + safeBottom });
    // The child's view is framed only while it is a direct subview of this view, so a view that
    // was handed elsewhere is left alone.
    if (ViewController* sel = selectedViewController())
        if (View* sv = sel->viewIfLoaded(); sv && sv->superview() == &v)
            sv->setFrame(contentFrame());
}

} // namespace platform::kit
