#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Image.h"
#include "platform/kit/Transition.h"
#include "platform/kit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {

class NavigationController;
class TabBarController;
class PresentationController;
class SearchController;
class TransitioningDelegate;
class ViewController;

// A button of a navigation bar: a title or an image and an action.
struct BarButtonItem {
    std::string title;
    std::optional<Image> image;
    std::function<void()> action;
    bool isEnabled = true;
    std::string accessibilityIdentifier;
};

// What a navigation bar shows for a view controller: title or title view, bar buttons, back title.
// Changes show at once when the controller is on top of a navigation stack.
class NavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string t);
    // A custom view in place of the title; the item owns it while the bar does not show it.
    View* titleView() const { return m_titleViewRaw; }
    void setTitleView(std::unique_ptr<View> v);
    const std::vector<BarButtonItem>& leftItems() const { return m_left; }
    void setLeftItems(std::vector<BarButtonItem> items);
    const std::vector<BarButtonItem>& rightItems() const { return m_right; }
    void setRightItems(std::vector<BarButtonItem> items);
    // The search controller whose bar the navigation bar shows below its buttons (not owned: the
    // controller of this item owns it). Set again to show a change of its folded state.
    SearchController* searchController() const { return m_searchController; }
    void setSearchController(SearchController* searchController)
    {
        m_searchController = searchController;
        changed();
    }
    // The back button title shown by the controller pushed above this one ("Back" when empty).
    std::string backButtonTitle;
    bool hidesBackButton = false;

    // Bar internals: the bar borrows the title view while it shows it.
    std::unique_ptr<View> takeTitleView() { return std::move(m_titleView); }
    void returnTitleView(std::unique_ptr<View> v) { m_titleView = std::move(v); }
    std::function<void()> onChange;

private:
    void changed()
    {
        if (onChange)
            onChange();
    }
    std::string m_title;
    std::unique_ptr<View> m_titleView;
    View* m_titleViewRaw = nullptr;
    std::vector<BarButtonItem> m_left;
    std::vector<BarButtonItem> m_right;
    SearchController* m_searchController = nullptr;
};

// What a tab bar shows for a view controller.
struct TabBarItem {
    std::string title;
    std::optional<Image> image;
    std::string badgeValue; // empty: no badge
    std::string accessibilityIdentifier;
};

enum class ModalPresentationStyle { FullScreen, PageSheet, Custom, Popover, OverFullScreen };

// Told about presentations the learner ends (a page sheet swiped down, a popover tapped away).
class AdaptivePresentationDelegate {
public:
    virtual ~AdaptivePresentationDelegate() = default;
    virtual bool presentationControllerShouldDismiss(ViewController&) { return true; }
    virtual void presentationControllerWillDismiss(ViewController&) { }
    virtual void presentationControllerDidDismiss(ViewController&) { }
    virtual void presentationControllerDidAttemptToDismiss(ViewController&) { }
};

// Manages one screen: loads its view on first use and hears when it appears and disappears.
//
// Ownership: a container owns its children (addChild); a presenting controller owns the one it
// presents; the window root is owned through setRootViewController. The controller owns its view
// while the view is not in a tree, and the tree owns it while it is. Main thread.
//
// Appearance callbacks come in pairs, in this order for a transition from A to B:
// B.viewDidLoad (first time), A.viewWillDisappear, B.viewWillAppear, then after the animation
// A.viewDidDisappear, B.viewDidAppear. Containers pass them on to the children they show.
class ViewController {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded (loadView, then viewDidLoad) on first use.
    View& view();
    bool isViewLoaded() const { return m_view != nullptr; }
    View* viewIfLoaded() const { return m_view; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string t);
    NavigationItem& navigationItem() { return m_navigationItem; }
    TabBarItem& tabBarItem() { return m_tabBarItem; }
    void setTabBarItem(TabBarItem item);

    // Lifecycle ---------------------------------------------------------------------------------------------
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool /*animated*/) { }
    virtual void viewDidAppear(bool /*animated*/) { }
    virtual void viewWillDisappear(bool /*animated*/) { }
    virtual void viewDidDisappear(bool /*animated*/) { }
    // For containers and custom transitions: drives the callbacks above, once per change.
    void beginAppearanceTransition(bool isAppearing, Transition transition);
    void endAppearanceTransition();
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    // Containment -----------------------------------------------------------------------------------------
    ViewController* parent() const { return m_parent; }
    std::vector<ViewController*> children() const;
    // Takes ownership; calls willMoveToParent(this). The container adds the child's view and then
    // calls child->didMoveToParent(this).
    template<typename T>
    T* addChild(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        adoptChild(std::move(child));
        return raw;
    }
    // Calls didMoveToParent(nullptr) and hands the child back.
    std::unique_ptr<ViewController> removeFromParent();
    virtual void willMoveToParent(ViewController*) { }
    virtual void didMoveToParent(ViewController*) { }
    // Adds `child`, puts its view into `container` (this controller's view when null) filling it,
    // and sends the appearance callbacks when this controller is on screen.
    ViewController* embedChild(std::unique_ptr<ViewController> child, View* container = nullptr);
    // The reverse: callbacks, view removed, child handed back.
    std::unique_ptr<ViewController> unembed();
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // The children whose appearance follows this controller's, and the results screen its search
    // bar shows over its view.
    virtual std::vector<ViewController*> childrenForAppearance() const;

    bool isMovingToParent() const { return m_movingToParent; }
    bool isMovingFromParent() const { return m_movingFromParent; }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }

    // Presentation --------------------------------------------------------------------------------------------
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    TransitioningDelegate* transitioningDelegate = nullptr;
    AdaptivePresentationDelegate* presentationDelegate = nullptr;
    // True keeps a page sheet from being swiped away.
    bool isModalInPresentation = false;
    // Size of a popover (tablets) and where it points, in window coordinates.
    Size preferredContentSize { 375, 500 };
    std::optional<Point> popoverSourcePoint;

    // Presents above the top-most presented controller of this one's root; the completion runs
    // after the appearance callbacks.
    void present(std::unique_ptr<ViewController> vc, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its root) presented, or this controller itself when it
    // was presented. Controllers presented above it go along without animation.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    PresentationController* presentationController() const { return m_presentationController.get(); }

    // View ownership, for containers and transitions -------------------------------------------------------
    // Hands the loaded view to a tree (the controller keeps a pointer).
    std::unique_ptr<View> takeView();
    // Takes the view back from its tree.
    void detachView();
    ViewController* rootAncestor();

    // Called by presentation controllers for the learner's own dismissal (swipe, tap outside).
    void dismissByUser();

    // A pointer that reads as null once this controller is gone; guard(*this, callback) wraps a
    // deferred callback so it does nothing then.
    platform::WeakPtr<ViewController> weakPtr() { return m_weakFactory.weakPtr(); }

protected:
    // For loadView overrides: installs the controller's view.
    void setView(std::unique_ptr<View> v)
    {
        m_view = v.get();
        m_ownedView = std::move(v);
    }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // Leaves the parent without didMoveToParent (containers send it when their transition ends).
    std::unique_ptr<ViewController> removeFromParentKeepingCallbacks();
    friend class NavigationController;
    friend class TabBarController;
    void adoptChild(std::unique_ptr<ViewController> child);
    void finishDismissal(ViewController* presented, bool byUser, std::function<void()> completion);
    struct Dismissal {
        bool animated = true;
        // The user swiped the sheet away (the presented controller's delegate hears of it).
        bool byUser = false;
    };
    void dismissPresented(Dismissal dismissal, std::function<void()> completion);

    std::string m_title;
    NavigationItem m_navigationItem;
    TabBarItem m_tabBarItem;
    View* m_view = nullptr;
    std::unique_ptr<View> m_ownedView;
    ViewController* m_parent = nullptr;
    std::vector<std::unique_ptr<ViewController>> m_children;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_movingToParent = false;
    bool m_movingFromParent = false;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    ViewController* m_presenting = nullptr;
    std::unique_ptr<ViewController> m_presented;
    std::unique_ptr<PresentationController> m_presentationController;
    // Ends a running animated presentation at once (set while it runs).
    std::function<void()> m_completePresentation;
    // The field that was being edited under this controller when it was presented: it takes the
    // text again when this one goes, if it is still on the screen on top.
    platform::WeakPtr<View> m_coveredField;
    platform::WeakPtrFactory<ViewController> m_weakFactory { this }; // last member
};

// The window's root controller: its view fills the window. With `crossDissolve` the window fades
// from the old root to the new one over 0.3 s. The old root is destroyed after its callbacks.
void setRootViewController(Window& window, std::unique_ptr<ViewController> vc, bool crossDissolve = false,
    std::function<void()> completion = {});
ViewController* rootViewController(const Window& window);
// The controller on top: the root's top-most presented one.
ViewController* topViewController(const Window& window);
// The screen a container shows: a tab bar's selected tab, a stack's top screen; null for others.
ViewController* shownChild(ViewController& container);

} // namespace platform::kit
