#pragma once

#include "platform/kit/Font.h"
#include "platform/kit/Image.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/SearchController.h"
#include "platform/kit/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {

class Button;
class Label;
class SearchBar;
class SearchController;

// The look of a navigation bar. What is left unset keeps the bar's built-in look.
struct NavigationBarAppearance {
    // Back and bar buttons (and template images on them) draw in the tint.
    std::optional<Color> tintColor;
    std::optional<Color> titleColor;
    std::optional<Font> titleFont;
    // For bars that show large titles.
    std::optional<Color> largeTitleColor;
    std::optional<Font> largeTitleFont;
    double largeTitleBaselineOffset = 0;
    // The back button's chevron, drawn in the tint; null keeps the text chevron.
    Image backIndicatorImage;
    // What masks the title under the chevron while a push slides it.
    Image backIndicatorTransitionMaskImage;
    // The back button's title colour; a fully clear colour shows the chevron alone.
    std::optional<Color> backButtonTitleColor;
};

// A bar across the top: back button, title (or title view) and bar buttons of the top item.
class NavigationBar final : public View {
public:
    NavigationBar();
    ~NavigationBar() override;
    const char* className() const override { return "NavigationBar"; }

    // The look every bar made from now on starts with; bars already made keep theirs. Set once at
    // start-up, before the first bar is shown. Main thread.
    static void setDefaultAppearance(NavigationBarAppearance appearance);
    static const NavigationBarAppearance& defaultAppearance();
    // This bar's look.
    const NavigationBarAppearance& appearance() const { return m_appearance; }
    void setAppearance(NavigationBarAppearance appearance);
    // Shows `item`; `backTitle` empty hides the back button.
    void show(NavigationItem* item, const std::string& backTitle);
    std::function<void()> onBack;
    static constexpr double kHeight = 44;

    // Large titles: the top item's title, big and leading, in a strip below the buttons, in place of
    // the small title. An item without a title, or with a title view, keeps the small layout.
    bool prefersLargeTitles() const { return m_prefersLargeTitles; }
    void setPrefersLargeTitles(bool prefers);
    bool showsLargeTitle() const;
    static constexpr double kLargeTitleHeight = 52;
    // The search strip of the top item's search controller, unless scrolling folded it away.
    bool showsSearchBar() const;
    // The height below the safe area: kHeight, and the large-title strip while it shows.
    double contentHeight() const;
    void layoutSubviews() override;
    void draw(Painter& painter) override;

private:
    void applyBackButtonLook();
    // Shows the small or the large title and has the container lay out the new height.
    void updateTitles();

    NavigationBarAppearance m_appearance;
    std::string m_backTitle;
    NavigationItem* m_item = nullptr;
    View* m_borrowedTitleView = nullptr;
    void showSearchBarOf(SearchController* source);
    SearchBar* m_borrowedSearchBar = nullptr;
    platform::WeakPtr<SearchController> m_searchSource;
    Label* m_title = nullptr;
    Label* m_largeTitle = nullptr;
    bool m_prefersLargeTitles = false;
    Button* m_back = nullptr;
    std::vector<Button*> m_left;
    std::vector<Button*> m_right;
};

// A stack of controllers: the top one fills the area below the bar. Push and pop slide the views
// sideways (0.35 s). Owns its controllers. Main thread.
class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::unique_ptr<ViewController> root);
    ~NavigationController() override;

    void loadView() override;
    void pushViewController(std::unique_ptr<ViewController> vc, bool animated, std::function<void()> completion = {});
    // Pops the top controller (destroyed after its callbacks); false when only the root is left.
    bool popViewController(bool animated, std::function<void()> completion = {});
    // Pops every controller above the root; during a push or pop, once that has ended.
    void popToRootViewController(bool animated);
    // Replaces the stack; during a push or pop, once that has ended.
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> vcs, bool animated);
    // Takes a controller out of the stack without a transition (not the top one). The one a running
    // push slides away stays with the push until it ends, and null is returned.
    std::unique_ptr<ViewController> removeViewController(ViewController* vc);
    std::vector<ViewController*> viewControllers() const { return children(); }
    ViewController* topViewController() const;
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, Transition transition = {});
    NavigationBar& navigationBar() { view(); return *m_bar; }
    // Shows the top controller's navigation item again.
    void updateNavigationBar();
    bool isTransitioning() const { return m_transitioning; }

    std::vector<ViewController*> childrenForAppearance() const override;
    Rect contentFrame() const;

private:
    class ContainerView;
    void layoutContent();
    struct Move {
        bool forward = true; // a push; false for a pop
        bool animated = false;
    };
    void transition(ViewController* from, ViewController* to, Move move, std::function<void()> done);
    // Lets go of a controller kept in m_leaving, on a later turn (its callbacks may still be on the stack).
    void releaseLeaving(ViewController* vc);

    NavigationBar* m_bar = nullptr;
    View* m_content = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::vector<std::unique_ptr<ViewController>> m_leaving;
    // A pop to the root asked for during a transition (animated or not), made when it ends.
    std::optional<bool> m_popToRootAfterTransition;
    // A stack set during a transition, set when it ends.
    struct PendingStack {
        std::vector<std::unique_ptr<ViewController>> controllers;
        bool animated = false;
    };
    std::optional<PendingStack> m_stackAfterTransition;
};

} // namespace platform::kit
