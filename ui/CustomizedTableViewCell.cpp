/*
 * Builds each row cell with the default style and a clear background, and on every layout hides
 * the separator or sets the corner radius as the cell's two flags ask.
 */
#include "ui/CustomizedTableViewCell.h"

#include "core/ColorScheme.h"
#include "ui/UiUtils.h"

CustomizedTableViewCell::CustomizedTableViewCell(std::string reuseIdentifier)
    : TableViewCell(platform::kit::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    setBackgroundColor(ColorScheme::clear());
}

void CustomizedTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // A left inset equal to the full width (375 for a 375-wide cell) starts the line past the
    // right edge.
    if (!hasDividers)
        separatorInset = platform::kit::EdgeInsets { 0, bounds().size.width, 0, 0 };
    if (UiUtils::usesIOS26Design())
        setCornerRadius(supportsRoundedCorners ? kRoundedCornerRadius : 0);
}
