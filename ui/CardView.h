#pragma once

#include "core/Fonts.h"
#include "platform/kit/View.h"

// The rounded panel of the study screens: the learning card and the page card of the card stack
// derive from it. Gives its owners and subclasses three spacings chosen by the device class when the
// view is made; lays nothing out itself. Owned by its superview; main thread.
class CardView : public platform::kit::View {
public:
    struct Paddings {
        double cornerRadius = 16;
        double smallPadding = 10;
        double largePadding = 24;
        double spaceBetweenLabels = 32;
        bool operator==(const Paddings&) const = default;
    };
    static Paddings paddingsFor(Fonts::DeviceClass deviceClass);

    CardView();
    explicit CardView(const platform::kit::Rect& frame);
    const char* className() const override { return "CardView"; }

    void layoutSubviews() override;

    const double cornerRadius;
    const double smallPadding;
    const double largePadding;
    const double spaceBetweenLabels;

private:
    explicit CardView(const platform::kit::Rect& frame, const Paddings& paddings);
};
