/*
 * Draws a bottom tab bar of equal-width icon-and-title buttons, each with an optional "!" badge
 * dot, over a translucent background with a top hairline and a bottom pad for the inset. setItems
 * rebuilds the buttons and keeps buttons and badgeDots index-aligned, and layoutSubviews places
 * them. A tap goes through didTapButton, which updates selectedIndex, recolours through
 * updateSelection and then reports to onSelect.
 */
#include "shell/CustomTabBar.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

VerticalButton::VerticalButton(std::string title, Image icon)
{
    imageView = addSubview(std::make_unique<ImageView>(std::move(icon)));
    imageView->setContentMode(ContentMode::ScaleAspectFit);
    titleLabel = addSubview(std::make_unique<Label>(std::move(title)));
    titleLabel->setFont(Fonts::mediumSmallText());
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setUserInteractionEnabled(false);
}

void VerticalButton::setColor(const Color& color)
{
    setTintColor(color);
    imageView->setTintColor(color);
    titleLabel->setTextColor(color);
}

void VerticalButton::layoutSubviews()
{
    Control::layoutSubviews();
    // A button without an image gets a zero-size image slot, so the title moves up to the top
    // offset.
    const Size image = imageView->image().isNull() ? Size { 0, 0 } : Size { 24, 24 };
    const double titleHeight = titleLabel->sizeThatFits({ bounds().width(), 1000 }).height;
    // With a 49-point height and a 14-point title, (49 − 38 − spacing) / 2 is below 12 for any
    // non-negative spacing, so the icon starts at the 12-point floor.
    const double top = std::max((bounds().height() - (image.height + spacing + titleHeight)) * 0.5, 12.0);
    imageView->setFrame({ bounds().width() / 2 - image.width / 2, top, image.width, image.height });
    titleLabel->setFrame({ 0, top + image.height + spacing, bounds().width(), titleHeight });
}

bool VerticalButton::pointInside(Point p) const
{
    // Also accepts taps on the visible title, even where its frame lies outside the control's
    // bounds.
    if (Control::pointInside(p))
        return true;
    return titleLabel && !titleLabel->isHidden() && titleLabel->frame().contains(p);
}

Size VerticalButton::intrinsicContentSize() const
{
    // Height only: without a title label 14 points are used, and the 24-point icon plus 8 is
    // counted whenever imageView exists.
    const double titleHeight = titleLabel ? titleLabel->sizeThatFits({ 1000, 1000 }).height : 14;
    const double imageHeight = imageView ? 24 + 8 : 8;
    return { kNoIntrinsicMetric, titleHeight + imageHeight + spacing };
}

CustomTabBar::CustomTabBar()
    : selectedColor(ColorScheme::mainAccent())
    , normalColor(ColorScheme::mainAccentNotSelected())
    , hairlineColor(ColorScheme::divider())
    , badgeColor(ColorScheme::mainRed())
{
    // The bar itself is transparent; m_background supplies the visible colour.
    setBackgroundColor(Color());
    // The desktop has no blur behind a window: a translucent chrome colour stands in for it.
    m_background = addSubview(std::make_unique<View>());
    m_background->setBackgroundColor(ColorScheme::mainForeground().withAlpha(0.94));
    m_hairline = addSubview(std::make_unique<View>());
    m_bottomPad = addSubview(std::make_unique<View>());
    m_hairline->setBackgroundColor(hairlineColor);
    setClipsToBounds(false);
    updateSelection();
}

void CustomTabBar::setBottomInset(double inset)
{
    m_bottomInset = inset;
    // The bar's intrinsic height also depends on the inset, through heightFor.
    setNeedsLayout();
}

Size CustomTabBar::intrinsicContentSize() const { return { kNoIntrinsicMetric, heightFor(m_bottomInset) }; }

void CustomTabBar::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    m_background->setFrame({ 0, 0, width, height });
    m_hairline->setFrame({ 0, 0, width, kHairline });
    m_bottomPad->setFrame({ 0, height - m_bottomInset, width, m_bottomInset });
    const double buttonsHeight = height - m_bottomInset - kHairline;
    // Buttons share the width equally: 390 points across five items gives 78 each; with no items
    // nothing is placed.
    const double buttonWidth = buttons.empty() ? 0 : width / double(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setFrame({ buttonWidth * double(i), kHairline, buttonWidth, buttonsHeight });
        // The dot's centre: 12 points right of and 14 points above the button's centre.
        const Point centre { buttonWidth / 2 + 12, buttonsHeight / 2 - 14 };
        // Dots are subviews of their button, so this centre is in button coordinates: for a
        // 78-point button, x = 51.
        badgeDots[i]->setFrame({ centre.x - kBadgeSize / 2, centre.y - kBadgeSize / 2, kBadgeSize, kBadgeSize });
    }
}

void CustomTabBar::setItems(const std::vector<Item>& items)
{
    // Removing a button also removes its dot, which is its subview.
    for (auto* button : buttons)
        button->removeFromSuperview();
    buttons.clear();
    badgeDots.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = addSubview(std::make_unique<VerticalButton>(items[i].title, items[i].icon));
        const int index = int(i);
        // Each handler captures its own index.
        button->onTap([this, index] { didTapButton(index); });
        auto* dot = button->addSubview(std::make_unique<View>());
        dot->setBackgroundColor(badgeColor);
        dot->setCornerRadius(kBadgeSize / 2);
        dot->setClipsToBounds(true);
        dot->setUserInteractionEnabled(false);
        auto* mark = dot->addSubview(std::make_unique<Label>("!"));
        mark->setFont(Font::system(11, FontWeight::Bold));
        mark->setTextColor(Color::rgb(1, 1, 1));
        mark->setTextAlignment(TextAlignment::Center);
        mark->setFrame({ 0, -0.5, kBadgeSize, kBadgeSize + 1 });
        dot->setHidden(!items[i].hasBadge);
        buttons.push_back(button);
        badgeDots.push_back(dot);
    }
    if (!buttons.empty()) {
        // Keeps the selection in range: a selected 4 with three items becomes 2. With no items the
        // old index stays.
        selectedIndex = std::min(selectedIndex, int(buttons.size()) - 1);
        updateSelection();
    }
    setNeedsLayout();
}

void CustomTabBar::setTitles(const std::vector<std::string>& titles)
{
    // Only as many titles as both lists have are set; extra entries on either side are ignored.
    for (size_t i = 0; i < buttons.size() && i < titles.size(); ++i) {
        buttons[i]->titleLabel->setText(titles[i]);
        buttons[i]->setNeedsLayout();
    }
}

void CustomTabBar::updateSelection()
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setColor(int(i) == selectedIndex ? selectedColor : normalColor);
    // Reapplies badgeColor, so a changed colour shows on the next call.
    for (auto* dot : badgeDots)
        dot->setBackgroundColor(badgeColor);
}

void CustomTabBar::didTapButton(int index)
{
    // Out-of-range indexes are ignored; a tap on the selected tab still reaches onSelect.
    if (index < 0 || index >= int(buttons.size()))
        return;
    selectedIndex = index;
    updateSelection();
    if (onSelect)
        onSelect(index);
}
