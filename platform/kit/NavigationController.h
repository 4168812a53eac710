#pragma once

#include "platform/kit/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::kit {

class Button;
class Label;

// A bar across the top: back button, title (or title view) and bar buttons of the top item.
class NavigationBar final : public View {
public:
    NavigationBar();
    ~NavigationBar() override;
    const char* className() const override { return "NavigationBar"; }
    // Shows `item`; `backTitle` empty hides the back button.
    void show(NavigationItem* item, const std::string& backTitle);
    std::function<void()> onBack;
    static constexpr double kHeight = 44;
    void layoutSubviews() override;
    void draw(Painter& painter) override;

private:
    NavigationItem* m_item = nullptr;
    View* m_borrowedTitleView = nullptr;
    Label* m_title = nullptr;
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
    void popToRootViewController(bool animated);
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> vcs, bool animated);
    // Takes a controller out of the stack without a transition (not the top one).
    std::unique_ptr<ViewController> removeViewController(ViewController* vc);
    std::vector<ViewController*> viewControllers() const { return children(); }
    ViewController* topViewController() const;
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    NavigationBar& navigationBar() { view(); return *m_bar; }
    // Shows the top controller's navigation item again.
    void updateNavigationBar();
    bool isTransitioning() const { return m_transitioning; }

    std::vector<ViewController*> childrenForAppearance() const override;
    Rect contentFrame() const;

private:
    class ContainerView;
    void layoutContent();
    void transition(ViewController* from, ViewController* to, bool forward, bool animated, std::function<void()> done);

    NavigationBar* m_bar = nullptr;
    View* m_content = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::vector<std::unique_ptr<ViewController>> m_leaving;
};

} // namespace platform::kit
