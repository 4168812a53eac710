/*
 * Draws the x-axis grid lines shifted right by half the distance between the first two label
 * positions, clipped to the grid area.
 */
#include "stats/CustomAxisRenderer.h"

#include "platform/charts/ValueTransform.h"
#include "platform/charts/XAxis.h"
#include "platform/kit/Painter.h"

using namespace platform::kit;

void CustomAxisRenderer::renderGridLines(Painter& painter)
{
    auto& axis = xAxis();
    if (!transform() || !axis.drawsGridLines || !axis.isEnabled)
        return;
    const auto& positions = axis.entries;
    // Without two labels there is no step to shift by.
    if (positions.size() < 2)
        return;
    // Labels at 0 and 2 give a shift of 1, so lines fall at 1, 3, 5; the first gap is used for all
    // of them.
    const double shift = (positions[1] - positions[0]) / 2;
    painter.save();
    painter.clipToRect(gridClippingRect());
    for (double p : positions)
        drawGridLine(painter, transform()->pixelX(p + shift), 0);
    painter.restore();
}
