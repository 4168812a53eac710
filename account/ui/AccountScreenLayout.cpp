#include "account/ui/AccountScreenLayout.h"

#include "ui/ActionFab.h"

using namespace platform::kit;

AccountScreenLayout::AccountScreenLayout()
    : View(Rect { 0, 0, 375, 667 })
{
}

double AccountScreenLayout::otherButtonsTop() const
{
    for (size_t i = 1; i < buttons.size(); ++i)
        if (!buttons[i]->isHidden())
            return buttons[i]->frame().origin.y;
    return bounds().height() - safeAreaInsets().bottom;
}

void AccountScreenLayout::layoutSubviews()
{
    View::layoutSubviews();
    Rect area = bounds();
    if (table)
        table->setFrame(area);
    const EdgeInsets safe = safeAreaInsets();
    double y = area.height() - safe.bottom - bottomMargin;
    double width = area.width() - safe.left - safe.right - 2 * kMargin;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        ActionFab* button = *it;
        if (button->isHidden())
            continue;
        y -= kButtonHeight;
        button->setFrame({ safe.left + kMargin, y, width, kButtonHeight });
        y -= kSpacing;
    }
}
