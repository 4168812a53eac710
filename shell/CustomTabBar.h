#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Control.h"
#include "platform/kit/Image.h"
#include "platform/kit/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::kit {
class ImageView;
class Label;
}

// One button of the custom bar: its icon above its title, the pair centred as a group but the icon
// never closer than 12 points to the top.
class VerticalButton final : public platform::kit::Control {
public:
    VerticalButton(std::string title, platform::kit::Image icon);
    const char* className() const override { return "VerticalButton"; }
    double spacing = 6;
    platform::kit::ImageView* imageView = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    void setColor(const platform::kit::Color& color);
    void layoutSubviews() override;
    platform::kit::Size intrinsicContentSize() const override;
    // The title may hang below the button's frame (into the bottom inset): it answers taps too.
    bool pointInside(platform::kit::Point p) const override;
};

// The bottom tab bar of phones with a notch: a translucent background with a hairline on top, one
// vertical button per tab with a red "!" dot, and a spacer as tall as the bottom safe-area inset.
// Laid out by its owner at its own height (49 points of buttons plus the inset). Main thread.
class CustomTabBar final : public platform::kit::View {
public:
    struct Item {
        std::string title;
        platform::kit::Image icon;
        bool hasBadge = false;
    };
    static constexpr double kButtonsHeight = 49;
    static constexpr double kHairline = 0.5;
    static constexpr double kBadgeSize = 14;

    CustomTabBar();
    const char* className() const override { return "CustomTabBar"; }

    platform::kit::Color selectedColor;
    platform::kit::Color normalColor;
    platform::kit::Color hairlineColor;
    platform::kit::Color badgeColor;
    std::function<void(int)> onSelect;
    int selectedIndex = 0;
    std::vector<VerticalButton*> buttons;
    std::vector<platform::kit::View*> badgeDots;

    void setItems(const std::vector<Item>& items);
    // New titles for the buttons there are, in order (a change of interface language).
    void setTitles(const std::vector<std::string>& titles);
    void updateSelection();
    // What a tap on the button with this index does (out-of-range indexes are ignored).
    void didTapButton(int index);
    // The bar's own height for a bottom safe-area inset.
    static double heightFor(double bottomInset) { return bottomInset + kButtonsHeight; }
    double bottomInset() const { return m_bottomInset; }
    void setBottomInset(double inset);

    platform::kit::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    platform::kit::View* m_background = nullptr;
    platform::kit::View* m_hairline = nullptr;
    platform::kit::View* m_bottomPad = nullptr;
    double m_bottomInset = 0;
};
