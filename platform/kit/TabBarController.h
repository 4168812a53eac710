#pragma once

#include "platform/kit/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::kit {

class Button;

// The bar of tabs: one button per item with title, image and badge.
class TabBar final : public View {
public:
    const char* className() const override { return "TabBar"; }
    void setItems(const std::vector<TabBarItem>& items, int selected);
    std::function<void(int)> onSelect;
    static constexpr double kHeight = 49;
    void layoutSubviews() override;
    void draw(Painter& painter) override;

private:
    std::vector<Button*> m_buttons;
    std::vector<View*> m_badges;
    int m_selected = -1;
};

// Tabs of controllers; the selected one fills the area above the bar. The bar may be hidden, with
// room kept at the bottom for a bar of the app's own. Owns its controllers. Main thread.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;
    void loadView() override;
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> vcs);
    std::vector<ViewController*> viewControllers() const { return children(); }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    // Asked before a tap switches tabs; told after.
    std::function<bool(ViewController&)> shouldSelect;
    std::function<void(ViewController&)> didSelect;
    TabBar& tabBar() { view(); return *m_bar; }
    bool isTabBarHidden() const { return m_barHidden; }
    void setTabBarHidden(bool hidden);
    // Height kept free at the bottom (above the safe area) when the system bar is hidden.
    void setBottomBarRoom(double height);
    void updateTabBar();
    std::vector<ViewController*> childrenForAppearance() const override;
    Rect contentFrame() const;

private:
    class ContainerView;
    void layoutContent();
    void userSelected(int index);

    TabBar* m_bar = nullptr;
    int m_selected = -1;
    bool m_barHidden = false;
    double m_room = 0;
};

} // namespace platform::kit
