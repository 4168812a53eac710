#pragma once

#include "platform/kit/View.h"

namespace platform::kit {
class BlurView;
class Button;
class Label;
class ShapeView;
} // namespace platform::kit

namespace gallery {

// The kit's elements on one screen: a word card that follows the finger and springs back, buttons,
// icons, shapes, an animated list, text in three languages and a frosted sheet. A developer's page
// for checking the kit by eye; owned by the window like any view.
class GalleryView final : public platform::kit::View {
public:
    GalleryView();
    const char* className() const override { return "GalleryView"; }
    void layoutSubviews() override;
    void didMoveToWindow() override;

    // Starts the entrance animations (rows sliding in, the ring filling).
    void playIntro();

private:
    void buildCard();
    void buildControls();
    void buildList();
    void buildSheet();

    platform::kit::Label* m_title = nullptr;
    platform::kit::Label* m_subtitle = nullptr;
    platform::kit::View* m_card = nullptr;
    platform::kit::View* m_controls = nullptr;
    platform::kit::View* m_icons = nullptr;
    platform::kit::ShapeView* m_ring = nullptr;
    platform::kit::Label* m_ringLabel = nullptr;
    platform::kit::View* m_gradient = nullptr;
    platform::kit::View* m_list = nullptr;
    platform::kit::BlurView* m_sheet = nullptr;
    double m_sheetOffset = 0; // how far the sheet is pulled down from its resting place
    bool m_introPlayed = false;
};

} // namespace gallery
