/*
 * Manages view controllers: it loads each controller's view on first use and moves it through four
 * appearance states (appearing, appeared, disappearing, disappeared), passing each step on to
 * children whose views sit inside its own. It also handles parent–child links, modal presentation
 * and dismissal, and the window's root controller, which lives in a RootHostView at the back of
 * the window. Presentation links (m_presented, m_presenting) are read and written on a
 * controller's root ancestor. present() puts a presentation container over the window and starts
 * the appearance calls, and its finish closure ends them. dismissPresented() first settles any
 * presentation that is still running. finishDismissal() then updates the stack before it calls
 * out, and frees the dismissed controller and its container on a later turn of the main loop.
 */
#include "platform/kit/ViewController.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Presentation.h"
#include "platform/kit/SearchController.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/Window.h"

namespace platform::kit {

// Navigation item ------------------------------------------------------------------------------------------------

void NavigationItem::setTitle(std::string t)
{
    m_title = std::move(t);
    changed();
}

void NavigationItem::setTitleView(std::unique_ptr<View> v)
{
    // A raw pointer with no owner means the item gave its view away (to a bar). The old view is
    // pulled back, and the discarded unique_ptr destroys it before the pointer is replaced.
    if (m_titleViewRaw && !m_titleView)
        m_titleViewRaw->removeFromSuperview(); // shown by a bar right now
    // Read before the move, because `v` is empty afterwards.
    m_titleViewRaw = v.get();
    m_titleView = std::move(v);
    changed();
}

void NavigationItem::setLeftItems(std::vector<BarButtonItem> items)
{
    m_left = std::move(items);
    changed();
}

void NavigationItem::setRightItems(std::vector<BarButtonItem> items)
{
    m_right = std::move(items);
    changed();
}

// View controller --------------------------------------------------------------------------------------------------

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // First, so that deferred closures holding a weak pointer to this controller (the present and
    // dismiss finishers check `alive`) do nothing once teardown has begun.
    m_weakFactory.invalidateWeakPtrs();
    if (m_presented) {
        ViewController* p = m_presented.get();
        // Read before the presented controller goes, since the presentation controller that knows
        // the container belongs to it.
        View* container = p->m_presentationController ? p->m_presentationController->containerView() : nullptr;
        p->detachView();
        // Out of the tree while the presented controller is still whole (the removal calls out).
        std::unique_ptr<View> removed = container ? container->removeFromSuperview() : nullptr;
        // The presented controller is destroyed here. `removed` keeps the container until the end
        // of this block, so the container goes after it.
        m_presented.reset();
    }
    m_children.clear();
    // A view that sits in a superview was taken out of m_ownedView. The superview owns it, so
    // removing it and dropping the result destroys it.
    if (m_view && m_view->superview())
        m_view->removeFromSuperview();
}

View& ViewController::view()
{
    if (!m_view) {
        // A subclass's loadView may set m_view itself. If it leaves it null, a plain View with an
        // empty frame stands in. viewDidLoad runs once, only on the first access.
        loadView();
        if (!m_view) {
            m_ownedView = std::make_unique<View>();
            m_view = m_ownedView.get();
        }
        viewDidLoad();
    }
    return *m_view;
}

void ViewController::loadView()
{
    // The base view has a fixed default size. Containers reset the frame when they place it
    // (embedChild and setRootViewController fill their bounds).
    m_ownedView = std::make_unique<View>(Rect { 0, 0, 375, 667 });
    m_ownedView->setBackgroundColor(Color::background());
    m_view = m_ownedView.get();
}

void ViewController::setTitle(std::string t)
{
    m_title = t;
    // The item is updated when its title differs from `t`, and also when that title is empty, so
    // setting an empty title still notifies the item.
    if (m_navigationItem.title().empty() || m_navigationItem.title() != t)
        m_navigationItem.setTitle(t);
}

void ViewController::setTabBarItem(TabBarItem item)
{
    m_tabBarItem = std::move(item);
    // Only a controller inside a tab bar controller has a tab bar to refresh.
    if (auto* tab = tabBarController())
        tab->updateTabBar();
}

std::unique_ptr<View> ViewController::takeView()
{
    // Loads the view first. The result is null when the view was already handed out, or when
    // loadView set m_view without an owner. m_view keeps pointing at the view either way.
    view();
    return std::move(m_ownedView);
}

void ViewController::detachView()
{
    // Takes ownership back from the superview. Nothing happens when the view is already owned here
    // or is in no tree.
    if (m_view && m_view->superview() && !m_ownedView)
        m_ownedView = m_view->removeFromSuperview();
}

ViewController* ViewController::rootAncestor()
{
    ViewController* v = this;
    while (v->m_parent)
        v = v->m_parent;
    return v;
}

// Appearance ----------------------------------------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool isAppearing, Transition transition)
{
    const bool animated = transition.animated;
    if (isAppearing) {
        // A repeated begin in the same direction is ignored and is not passed to children. A begin
        // in the opposite direction in the middle of a transition is accepted and reverses it.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        // The view is loaded before viewWillAppear. Disappearing never loads it.
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    // Children get the same transition, so their animated flag matches the parent's.
    for (ViewController* c : childrenForAppearance())
        c->beginAppearanceTransition(isAppearing, transition);
}

void ViewController::endAppearanceTransition()
{
    // Ends whichever direction is in progress, with the animated flag saved at begin. With no
    // transition pending, it returns without touching the children.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (ViewController* c : childrenForAppearance())
        c->endAppearanceTransition();
}

// Containment ---------------------------------------------------------------------------------------------------------

std::vector<ViewController*> ViewController::children() const
{
    std::vector<ViewController*> out;
    for (auto& c : m_children)
        out.push_back(c.get());
    return out;
}

std::vector<ViewController*> ViewController::childrenForAppearance() const
{
    std::vector<ViewController*> out;
    // Only children whose loaded views lie inside this controller's view take part. A child whose
    // view is unloaded or placed elsewhere does not follow the parent's appearance.
    for (auto& c : m_children)
        if (c->m_view && m_view && c->m_view->isDescendantOf(m_view))
            out.push_back(c.get());
    // The results of this screen's search stand over its view as a child's would: they appear and
    // go with it (back from a screen a result opened, they show what changed there).
    if (SearchController* search = m_navigationItem.searchController())
        if (ViewController* results = search->searchResultsController(); results && results->m_view && m_view && results->m_view->isDescendantOf(m_view))
            out.push_back(results);
    return out;
}

void ViewController::adoptChild(std::unique_ptr<ViewController> child)
{
    if (!child)
        return;
    // Only logged: the child is adopted anyway.
    if (child->m_parent)
        platform::log("ViewController: a child already has a parent");
    // willMoveToParent runs before the link. didMoveToParent is left to the caller, and embedChild
    // calls it after placing the view.
    child->willMoveToParent(this);
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

std::unique_ptr<ViewController> ViewController::removeFromParent()
{
    auto self = removeFromParentKeepingCallbacks();
    // The notification runs after the parent's list no longer holds this controller. The
    // KeepingCallbacks variant skips it and leaves it to the caller.
    if (self)
        didMoveToParent(nullptr);
    return self;
}

std::unique_ptr<ViewController> ViewController::removeFromParentKeepingCallbacks()
{
    // Null when there is no parent, or when the parent's list does not hold this controller.
    if (!m_parent)
        return nullptr;
    ViewController* parent = m_parent;
    auto it = std::find_if(parent->m_children.begin(), parent->m_children.end(), [this](auto& c) { return c.get() == this; });
    if (it == parent->m_children.end())
        return nullptr;
    std::unique_ptr<ViewController> self = std::move(*it);
    parent->m_children.erase(it);
    m_parent = nullptr;
    return self;
}

ViewController* ViewController::embedChild(std::unique_ptr<ViewController> child, View* container)
{
    ViewController* c = addChild(std::move(child));
    View& into = container ? *container : view();
    // The child's view fills the container (or this controller's view) and follows its size.
    View* v = into.addSubview(c->takeView());
    v->setFrame(into.bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // If this controller is still appearing, the child only begins. The child then completes when
    // this controller's endAppearanceTransition reaches it through childrenForAppearance, because
    // its view now lies inside this controller's view.
    bool visible = m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    if (visible)
        c->beginAppearanceTransition(true, {});
    c->didMoveToParent(this);
    if (m_appearance == Appearance::Appeared)
        c->endAppearanceTransition();
    return c;
}

std::unique_ptr<ViewController> ViewController::unembed()
{
    if (!m_parent)
        return nullptr;
    willMoveToParent(nullptr);
    // Only a fully appeared child gets disappearance calls. Its view is taken back between begin
    // and end, and removeFromParent then sends didMoveToParent(nullptr).
    bool visible = m_appearance == Appearance::Appeared;
    if (visible)
        beginAppearanceTransition(false, {});
    detachView();
    if (visible)
        endAppearanceTransition();
    return removeFromParent();
}

NavigationController* ViewController::navigationController() const
{
    // The nearest ancestor of that type. The controller itself is not checked.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* n = dynamic_cast<NavigationController*>(p))
            return n;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* t = dynamic_cast<TabBarController*>(p))
            return t;
    return nullptr;
}

// Presentation ----------------------------------------------------------------------------------------------------------

ViewController* ViewController::presentedViewController() const
{
    // Presentation links live on the root ancestor, so a child reports what its outermost
    // container presents.
    const ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_presented.get();
}

ViewController* ViewController::presentingViewController() const
{
    const ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_presenting;
}

namespace {

class RootHostView final : public View {
public:
    explicit RootHostView(const Rect& r) : View(r) { }
    // The root controller goes before the base View destructor releases the subviews, so its own
    // teardown still finds its view and presentation containers in the host.
    ~RootHostView() override { root.reset(); }
    const char* className() const override { return "RootHostView"; }
    std::unique_ptr<ViewController> root;
};

RootHostView* findHost(const Window& w)
{
    // Only the window's direct subviews are searched. The first RootHostView found wins.
    for (auto& v : w.subviews())
        if (auto* h = dynamic_cast<RootHostView*>(v.get()))
            return h;
    return nullptr;
}

} // namespace

namespace {

// The full-window view a presentation happens in; the presentation controller hears its layout.
class PresentationContainerView final : public View {
public:
    explicit PresentationContainerView(const Rect& r) : View(r) { }
    const char* className() const override { return "PresentationContainerView"; }
    PresentationController* controller = nullptr;
    void boundsSizeDidChange(Size oldSize) override
    {
        // The base handles relayout and autoresizing first, then the controller hears the new
        // size.
        View::boundsSizeDidChange(oldSize);
        if (controller)
            controller->viewWillTransitionToSize(bounds().size);
    }
    void layoutSubviews() override
    {
        // The base places nothing, so skipping it loses no layout.
        if (!controller)
            return;
        controller->containerViewWillLayoutSubviews();
        controller->containerViewDidLayoutSubviews();
    }
};

// Keeps a transition's animator alive until it completes.
struct TransitionRun {
    std::unique_ptr<AnimatedTransitioning> animator;
    std::unique_ptr<TransitionContext> context;
};

std::unique_ptr<PresentationController> makeController(ViewController& presented, ViewController* presenting, Window* window)
{
    switch (presented.modalPresentationStyle) {
    case ModalPresentationStyle::FullScreen:
        return std::make_unique<FullScreenPresentationController>(presented, presenting);
    case ModalPresentationStyle::OverFullScreen:
        return std::make_unique<PresentationController>(presented, presenting);
    case ModalPresentationStyle::PageSheet:
        return std::make_unique<PageSheetPresentationController>(presented, presenting);
    case ModalPresentationStyle::Popover:
        // A popover is a real popover only on the Pad idiom. Elsewhere it is shown as a page
        // sheet.
        if (window && window->profile().idiom == DeviceIdiom::Pad)
            return std::make_unique<PopoverPresentationController>(presented, presenting);
        return std::make_unique<PageSheetPresentationController>(presented, presenting);
    case ModalPresentationStyle::Custom:
        // A custom style asks the delegate for its controller and falls back to a plain one when
        // there is no delegate or it returns null.
        if (presented.transitioningDelegate)
            if (auto pc = presented.transitioningDelegate->presentationController(presented, presenting))
                return pc;
        return std::make_unique<PresentationController>(presented, presenting);
    }
    return nullptr;
}

} // namespace

void ViewController::present(std::unique_ptr<ViewController> vc, bool animated, std::function<void()> completion)
{
    // Follows the stack to its top. For example, if A presents B and B presents C, calling present
    // on a child of A makes C the host.
    ViewController* host = rootAncestor();
    while (host->m_presented)
        host = host->m_presented.get();
    Window* window = host->m_view ? host->m_view->window() : nullptr;
    if (!window || !vc) {
        platform::log("ViewController: present needs a presenter whose view is in a window");
        return;
    }
    // A controller outside the window's tree of controllers (the results of a search, shown in
    // its owner's view) presents over the screen on top, so what it presents is on top and takes
    // the keyboard.
    if (ViewController* root = rootViewController(*window); root && host == rootAncestor() && host != root && !host->m_presenting)
        if (ViewController* top = topViewController(*window); top && top->m_view && top->m_view->window() == window)
            host = top;
    // What is presented takes the keyboard: the field being edited under it stops taking text.
    if (View* editing = window->firstResponder()) {
        // Kept weakly on the new controller, so finishDismissal can give the field its text back
        // if it still exists.
        vc->m_coveredField = editing->weakPtr();
        editing->resignFirstResponder();
    }
    if (host->m_beingDismissed || host->m_beingPresented) {
        platform::log("ViewController: present while a transition runs; presenting anyway");
    }
    ViewController* presented = vc.get();
    // The stack links are set before anything calls out, so callbacks see the new presentation.
    host->m_presented = std::move(vc);
    presented->m_presenting = host;
    presented->m_beingPresented = true;
    presented->m_presentationController = makeController(*presented, host, window);
    PresentationController& pc = *presented->m_presentationController;

    // Inside the root's host when there is one, so tearing the root down ends its presentations
    // before their views go.
    View* parentView = findHost(*window);
    if (!parentView)
        parentView = window;
    auto* container = parentView->addSubview(std::make_unique<PresentationContainerView>(parentView->bounds()));
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container->controller = &pc;
    pc.setContainerView(container);
    // The view is loaded before the transition starts. If the presentation controller did not
    // place the moving view itself, the presented controller's view goes straight into the
    // container.
    presented->view();
    pc.beginTransition();
    pc.presentationTransitionWillBegin();
    View& moving = pc.presentedView();
    if (!moving.superview())
        container->addSubview(presented->takeView());
    Rect final = pc.frameOfPresentedViewInContainerView();
    moving.setFrame(final);
    // Laid out at its final frame before any animation starts.
    moving.layoutIfNeeded();
    // The presenter disappears only for styles that remove its view. Its view is hidden once the
    // transition ends.
    bool removesPresenter = pc.shouldRemovePresentersView();
    if (removesPresenter)
        host->beginAppearanceTransition(false, { .animated = animated });
    presented->beginAppearanceTransition(true, { .animated = animated });

    auto run = std::make_shared<TransitionRun>();
    platform::WeakPtr<ViewController> alive = presented->weakPtr();
    auto finish = [alive, presented, host, removesPresenter, completion = std::move(completion), run](bool completed) mutable {
        // A dismissal that came first ended this presentation already.
        if (!alive || !presented->m_beingPresented || presented->m_presenting != host)
            return;
        presented->m_beingPresented = false;
        presented->m_completePresentation = nullptr;
        presented->m_presentationController->endTransition(completed);
        presented->m_presentationController->presentationTransitionDidEnd(completed);
        if (removesPresenter) {
            host->endAppearanceTransition();
            if (host->m_view)
                host->m_view->setHidden(true);
        }
        presented->endAppearanceTransition();
        if (run->animator)
            run->animator->animationEnded(completed);
        // The animator may be on the stack: release it on a later turn.
        platform::mainLoop().post([run] { });
        if (completion)
            completion();
    };
    if (!animated) {
        // Without animation, finish runs at once, so the completion runs before present returns.
        pc.runAlongside(0);
        finish(true);
        return;
    }
    if (presented->transitioningDelegate)
        run->animator = presented->transitioningDelegate->animationControllerForPresented(*presented, *host);
    if (!run->animator)
        run->animator = presented->modalPresentationStyle == ModalPresentationStyle::Popover && dynamic_cast<PopoverPresentationController*>(&pc)
            ? makeFadeAnimator(true)
            : makeSlideUpAnimator(true);
    run->context = std::make_unique<TransitionContext>(*container, *host, *presented, true, std::move(finish));
    run->context->toView = &moving;
    run->context->toFinal = final;
    // The start frame sits just below the container. For a container 800 high and a final y of
    // 100, the offset is 700, so the view starts at y 800.
    run->context->toInitial = final.offsetBy(0, container->bounds().height() - final.y());
    double duration = run->animator->transitionDuration(run->context.get());
    TransitionContext* ctx = run->context.get();
    PresentationController* pcp = &pc;
    // A dismissal while the presentation still runs ends the presentation first.
    std::weak_ptr<TransitionRun> running = run;
    // Lets dismissPresented finish this presentation early. It holds only a weak pointer, so it
    // does not keep the run alive.
    presented->m_completePresentation = [running] {
        if (auto r = running.lock(); r && r->context)
            r->context->completeEarly(r);
    };
    run->animator->animateTransition(*ctx);
    // The animator may finish synchronously, so side animations run only if the transition is
    // still open.
    if (pcp->isTransitioning())
        pcp->runAlongside(duration);
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    ViewController* root = rootAncestor();
    // If the root ancestor presents something, that is dismissed. Otherwise the root ancestor
    // itself is dismissed by its presenter. A controller that both is presented and presents only
    // closes what it presents.
    if (root->m_presented) {
        root->dismissPresented({ .animated = animated }, std::move(completion));
    } else if (root->m_presenting) {
        root->m_presenting->dismissPresented({ .animated = animated }, std::move(completion));
    }
}

void ViewController::dismissByUser()
{
    ViewController* root = rootAncestor();
    // Only a presented controller can be dismissed by the user. The presentation delegate hears
    // the will and did dismiss calls.
    if (root->m_presenting)
        root->m_presenting->dismissPresented({ .animated = true, .byUser = true }, {});
}

void ViewController::dismissPresented(Dismissal dismissal, std::function<void()> completion)
{
    const bool animated = dismissal.animated;
    const bool byUser = dismissal.byUser;
    ViewController* presented = m_presented.get();
    if (!presented || presented->m_beingDismissed)
        return;
    platform::WeakPtr<ViewController> self = weakPtr();
    // A presentation still sliding in ends first, so that its completion never runs on a sheet
    // that is gone. Its callbacks (and whatever the presented one presents, dismissed first and at
    // once) call out: the stack is read again after each.
    for (int round = 0; round < 8 && presented && (presented->m_completePresentation || presented->m_presented); ++round) {
        if (auto complete = std::move(presented->m_completePresentation)) {
            presented->m_completePresentation = nullptr;
            complete();
        } else {
            presented->dismissPresented({ .animated = false }, {});
        }
        // Those callbacks may destroy this controller.
        if (!self)
            return;
        presented = m_presented.get();
    }
    if (!presented || presented->m_beingDismissed)
        return;
    PresentationController& pc = *presented->m_presentationController;
    // Set before the delegate is called, so a dismissal started from inside the callback returns
    // early.
    presented->m_beingDismissed = true;
    if (byUser && presented->presentationDelegate)
        presented->presentationDelegate->presentationControllerWillDismiss(*presented);
    pc.beginTransition();
    pc.dismissalTransitionWillBegin();
    bool restoresPresenter = pc.shouldRemovePresentersView();
    presented->beginAppearanceTransition(false, { .animated = animated });
    // The presenter's view is unhidden and it begins appearing only if presenting removed it.
    if (restoresPresenter) {
        if (m_view)
            m_view->setHidden(false);
        beginAppearanceTransition(true, { .animated = animated });
    }
    auto run = std::make_shared<TransitionRun>();
    platform::WeakPtr<ViewController> alive = weakPtr();
    // The closure captures `this`, guarded by `alive`. The completed flag is ignored, and the
    // dismissal always finishes.
    auto finish = [this, alive, presented, byUser, completion = std::move(completion), run](bool) mutable {
        if (!alive)
            return;
        if (run->animator)
            run->animator->animationEnded(true);
        finishDismissal(presented, byUser, std::move(completion));
        platform::mainLoop().post([run] { });
    };
    View* container = pc.containerView();
    // With no container there is nothing to animate in, so the dismissal ends at once.
    if (!animated || !container) {
        pc.runAlongside(0);
        finish(true);
        return;
    }
    if (presented->transitioningDelegate)
        run->animator = presented->transitioningDelegate->animationControllerForDismissed(*presented);
    if (!run->animator)
        run->animator = dynamic_cast<PopoverPresentationController*>(&pc) ? makeFadeAnimator(false) : makeSlideUpAnimator(false);
    run->context = std::make_unique<TransitionContext>(*container, *presented, *this, true, std::move(finish));
    View& moving = pc.presentedView();
    run->context->fromView = &moving;
    run->context->fromInitial = moving.frame();
    // The end frame moves the view down until its top meets the container's bottom edge.
    run->context->fromFinal = moving.frame().offsetBy(0, container->bounds().height() - moving.frame().y());
    double duration = run->animator->transitionDuration(run->context.get());
    PresentationController* pcp = &pc;
    run->animator->animateTransition(*run->context);
    if (pcp->isTransitioning())
        pcp->runAlongside(duration);
}

namespace {

// The field a presented controller covered, when it still shows on the screen on top and nothing
// else took the text meanwhile, takes it again.
void giveTextBack(View& field)
{
    Window* window = field.window();
    ViewController* top = window ? topViewController(*window) : nullptr;
    View* screen = top ? top->viewIfLoaded() : nullptr;
    // The text goes back only when nothing else is first responder and the field lies in the
    // loaded view of the window's top controller.
    if (!screen || window->firstResponder() || !field.isDescendantOf(screen))
        return;
    // A field under any hidden ancestor is not shown, so it is left alone.
    for (View* v = &field; v; v = v->superview())
        if (v->isHidden())
            return;
    field.becomeFirstResponder();
}

} // namespace

void ViewController::finishDismissal(ViewController* presented, bool byUser, std::function<void()> completion)
{
    // Runs once per dismissal: a second finish, or one for a controller that was already replaced,
    // does nothing.
    if (m_presented.get() != presented)
        return;
    // The stack changes first, then the callbacks run: they may present or dismiss again and must
    // find the presented controller gone. The controller and its container are destroyed on a
    // later turn, as callers up the stack (a button in the sheet) may belong to them.
    std::shared_ptr<ViewController> owned(std::move(m_presented));
    owned->m_presenting = nullptr;
    owned->m_beingPresented = false;
    owned->m_completePresentation = nullptr;
    PresentationController& pc = *owned->m_presentationController;
    owned->detachView();
    std::shared_ptr<View> container;
    // The unique_ptr from removeFromSuperview becomes a shared_ptr so the same task can keep the
    // container alive.
    if (View* c = pc.containerView())
        container = c->removeFromSuperview();
    platform::mainLoop().post([owned, container] { });
    // The callbacks below may destroy this controller, so the presenter's end call is checked
    // against this pointer.
    platform::WeakPtr<ViewController> self = weakPtr();
    pc.endTransition(true);
    pc.dismissalTransitionDidEnd(true);
    // Its disappearance callbacks still see it being dismissed.
    owned->endAppearanceTransition();
    // Cleared only after endAppearanceTransition.
    owned->m_beingDismissed = false;
    if (self && pc.shouldRemovePresentersView())
        endAppearanceTransition();
    // Only if the covered field still exists.
    if (View* field = owned->m_coveredField.get())
        giveTextBack(*field);
    if (byUser && owned->presentationDelegate)
        owned->presentationDelegate->presentationControllerDidDismiss(*owned);
    if (completion)
        completion();
}

// Window root --------------------------------------------------------------------------------------------------------------


void setRootViewController(Window& window, std::unique_ptr<ViewController> vc, bool crossDissolve, std::function<void()> completion)
{
    RootHostView* host = findHost(window);
    if (!host) {
        // Index 0 keeps the host behind the presentation containers added over it. The cast holds
        // because insertSubview returns the inserted view.
        host = static_cast<RootHostView*>(window.insertSubview(std::make_unique<RootHostView>(window.bounds()), 0));
        host->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    // A shared_ptr, so both closures can keep the old root alive until the transition ends.
    // detachView takes its view back, so the view is destroyed with it.
    std::shared_ptr<ViewController> old(std::move(host->root));
    auto change = [&] {
        if (old) {
            old->beginAppearanceTransition(false, { .animated = crossDissolve });
            old->detachView();
        }
        if (vc) {
            ViewController* next = vc.get();
            host->root = std::move(vc);
            View* v = host->addSubview(next->takeView());
            v->setFrame(host->bounds());
            v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            v->layoutIfNeeded();
            // The incoming root begins appearing only after its view has been laid out at the
            // host's bounds.
            next->beginAppearanceTransition(true, { .animated = crossDissolve });
        }
    };
    ViewController* next = vc.get();
    auto finish = [old, next, completion = std::move(completion)](bool) {
        if (old)
            old->endAppearanceTransition();
        if (next)
            next->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Without the dissolve, both roots finish their appearance calls before this function returns.
    if (!crossDissolve) {
        change();
        finish(true);
        return;
    }
    transitionCrossDissolve(*host, 0.3, change, finish);
}

ViewController* rootViewController(const Window& window)
{
    RootHostView* host = findHost(window);
    return host ? host->root.get() : nullptr;
}

ViewController* topViewController(const Window& window)
{
    ViewController* v = rootViewController(window);
    // Follows the chain of presented controllers from the root to the topmost one.
    while (v && v->presentedViewController())
        v = v->presentedViewController();
    return v;
}

ViewController* shownChild(ViewController& container)
{
    // The controller that currently shows: a tab bar's selected tab or a navigation stack's top.
    // Any other controller gives null.
    if (auto* tabs = dynamic_cast<TabBarController*>(&container))
        return tabs->selectedViewController();
    if (auto* stack = dynamic_cast<NavigationController*>(&container))
        return stack->topViewController();
    return nullptr;
}

} // namespace platform::kit
