#include "account/ui/AccountScreenLayout.h"

#include "platform/kit/ScrollView.h"
#include "ui/ActionFab.h"

#include <algorithm>

using namespace platform::kit;

AccountScreenLayout::AccountScreenLayout()
    : View(Rect { 0, 0, 375, 667 })
{
}

AccountScreenLayout::~AccountScreenLayout()
{
    // The table is a subview: it is still here, and goes after this body.
    if (m_table) {
        m_table->removeOffsetObserver(m_offsetObserver);
        m_table->removeContentSizeObserver(m_sizeObserver);
    }
}

void AccountScreenLayout::setTable(ScrollView& table)
{
    m_table = &table;
    // The table is this view's subview, so it never outlives the observers' target.
    m_offsetObserver = table.addOffsetObserver([this](Point, Point) { placeButtons(); });
    m_sizeObserver = table.addContentSizeObserver([this](Size, Size) { placeButtons(); });
    setNeedsLayout();
}

double AccountScreenLayout::columnHeight() const
{
    double height = 0;
    for (const ActionFab* button : buttons)
        if (!button->isHidden())
            height += (height > 0 ? kSpacing : 0) + kButtonHeight;
    return height;
}

double AccountScreenLayout::tableBottomInset() const
{
    const double column = columnHeight();
    return column > 0 ? kSpacing + column + bottomMargin : 0;
}

void AccountScreenLayout::updateTableInset()
{
    if (!m_table)
        return;
    EdgeInsets inset = m_table->contentInset();
    inset.bottom = tableBottomInset();
    if (inset != m_table->contentInset())
        m_table->setContentInset(inset);
}

bool AccountScreenLayout::showsWholeColumn() const
{
    const double bottom = bounds().height() - safeAreaInsets().bottom;
    for (auto button = buttons.rbegin(); button != buttons.rend(); ++button)
        if (!(*button)->isHidden())
            return (*button)->convertTo((*button)->bounds(), this).maxY() <= bottom + 0.5;
    return true;
}

void AccountScreenLayout::layoutSubviews()
{
    View::layoutSubviews();
    if (m_table) {
        m_table->setFrame(bounds());
        updateTableInset();
    }
    placeButtons();
}

void AccountScreenLayout::placeButtons()
{
    const Rect area = bounds();
    const EdgeInsets safe = safeAreaInsets();
    // At the bottom, or right after the form's last row where that lies lower.
    double y = area.height() - safe.bottom - bottomMargin - columnHeight();
    if (m_table) {
        const double formBottom = m_table->frame().minY() + m_table->contentSize().height - m_table->contentOffset().y;
        y = std::max(y, formBottom + kSpacing);
    }
    const double width = area.width() - safe.left - safe.right - 2 * kMargin;
    for (ActionFab* button : buttons) {
        if (button->isHidden())
            continue;
        // A button in the table stands in its content, which the table's bounds show from the offset on.
        Rect frame { safe.left + kMargin, y, width, kButtonHeight };
        if (m_table && button->superview() == m_table)
            frame = convertTo(frame, m_table);
        if (button->frame() != frame)
            button->setFrame(frame);
        y += kButtonHeight + kSpacing;
    }
}
