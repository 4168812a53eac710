/*
 * Lays out the section header: one wrapping label inset 20 points on each side, with 16 points
 * above and 8 below, and the header's height computed from the label's text.
 */
#include "ui/TableHeaderCell.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Label.h"

using namespace platform::kit;

TableHeaderCell::TableHeaderCell()
    : TableViewHeaderFooterView(kReuseIdentifier)
{
    // Zero lines lets the title wrap onto as many lines as it needs.
    auto label = std::make_unique<Label>();
    label->setFont(Fonts::mediumSmallText());
    label->setTextColor(ColorScheme::textLight());
    label->setNumberOfLines(0);
    headerTitleLabel = label.get();
    contentView().addSubview(std::move(label));
}

Size TableHeaderCell::sizeThatFits(Size size) const
{
    // The 1e6 height leaves the height unbounded. For a 375-point width the label gets 335 points,
    // and a 36-point-tall text gives a height of 16 + 36 + 8 = 60.
    Size text = headerTitleLabel->sizeThatFits({ size.width - 2 * kHorizontalInset, 1e6 });
    return { size.width, kTopInset + text.height + kBottomInset };
}

void TableHeaderCell::layoutSubviews()
{
    TableViewHeaderFooterView::layoutSubviews();
    Size size = bounds().size;
    Size text = headerTitleLabel->sizeThatFits({ size.width - 2 * kHorizontalInset, 1e6 });
    headerTitleLabel->setFrame({ kHorizontalInset, kTopInset, size.width - 2 * kHorizontalInset, text.height });
}
