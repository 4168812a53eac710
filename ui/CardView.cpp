/*
 * Chooses the card's four spacings from the device class once, at construction, and rounds and
 * clips the view on every layout.
 */
#include "ui/CardView.h"

using namespace platform::kit;

CardView::Paddings CardView::paddingsFor(Fonts::DeviceClass deviceClass)
{
    switch (deviceClass) {
    case Fonts::DeviceClass::Tablet:
        return { 16, 48, 64, 48 };
    case Fonts::DeviceClass::SmallPhone:
        return { 16, 4, 10, 12 };
    case Fonts::DeviceClass::Phone568:
        return { 16, 10, 24, 20 };
    case Fonts::DeviceClass::RegularPhone:
        break;
    }
    // RegularPhone and any unmatched value get the struct's defaults, 16, 10, 24 and 32, in field
    // order.
    return { 16, 10, 24, 32 };
}

CardView::CardView()
    : CardView(Rect {})
{
}

CardView::CardView(const Rect& frame)
    : CardView(frame, paddingsFor(Fonts::currentDeviceClass()))
{
}

CardView::CardView(const Rect& frame, const Paddings& paddings)
    : View(frame)
    , cornerRadius(paddings.cornerRadius)
    , smallPadding(paddings.smallPadding)
    , largePadding(paddings.largePadding)
    , spaceBetweenLabels(paddings.spaceBetweenLabels)
{
}

void CardView::layoutSubviews()
{
    View::layoutSubviews();
    // Reapplied each layout; clipping cuts subviews at the rounded corners.
    setCornerRadius(cornerRadius);
    setClipsToBounds(true);
}
