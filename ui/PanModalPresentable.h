#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "ui/PanModalHeight.h"

#include <memory>

namespace platform::kit {
class PanGestureRecognizer;
class ScrollView;
class ViewController;
}

class PanModalPresentationController;

enum class PresentationState { shortForm, longForm };

// What a bottom sheet's content tells the sheet machinery. Every value has a default; adopters
// override what they need. Adopted by view controllers (asViewController). Main thread.
class PanModalPresentable {
public:
    virtual ~PanModalPresentable() = default;

    virtual platform::kit::ViewController& asViewController() = 0;

    virtual platform::kit::ScrollView* sheetScrollView() const { return nullptr; }
    virtual double topSpacing() const;
    virtual PanModalHeight shortFormHeight() const { return longFormHeight(); }
    virtual PanModalHeight longFormHeight() const;
    virtual double cornerRadius() const { return 8; }
    virtual double springDampingRatio() const { return 0.8; }
    virtual double animationDuration() const { return 0.5; }
    virtual platform::kit::Color panModalBackgroundColor() const { return platform::kit::Color::black().withAlpha(0.7); }
    virtual platform::kit::Color dragIndicatorColor() const { return platform::kit::Color::hex(0xAAAAAA); }
    virtual platform::kit::EdgeInsets sheetScrollIndicatorInsets() const;
    virtual bool anchorModalToLongForm() const { return false; }
    virtual bool extendsPanScrolling() const;
    virtual bool dismissibleByDrag() const { return true; }
    virtual bool dismissibleByTap() const { return true; }
    virtual bool sheetInteractionEnabled() const { return true; }
    virtual bool hapticFeedbackEnabled() const { return true; }
    virtual bool roundsTopCorners() const { return isPresentedAsSheet(); }
    virtual bool showDragIndicator() const { return roundsTopCorners(); }
    virtual bool shouldHandlePan(platform::kit::PanGestureRecognizer&) { return true; }
    virtual void willHandlePan(platform::kit::PanGestureRecognizer&) { }
    virtual bool prioritizesPan(platform::kit::PanGestureRecognizer&) { return false; }
    virtual bool canTransition(PresentationState) { return true; }
    virtual void sheetWillTransition(PresentationState) { }
    virtual void sheetWillDismiss() { }
    virtual void sheetDidDismiss() { }

    // Computed from the window and the presentation.
    platform::kit::ViewController* keyWindowRootController() const;
    double topSafeInset() const;
    double bottomSafeInset() const;
    PanModalPresentationController* panPresentationController() const;
    double bottomYPosition() const;
    double topMargin(const PanModalHeight& height) const;
    double computedShortFormYPosition() const;
    double computedLongFormYPosition() const;
    bool isPresentedAsSheet() const;

    // Moves the sheet to a form; nothing unless shown as a sheet.
    void transition(PresentationState state);
    // Re-reads every layout value after the content's heights changed.
    void setNeedsLayoutUpdate();

    // Stand-in for the platform's screen reader, which makes both forms the long one.
    static bool& isScreenReaderRunning();
};

// Shows `sheet` as a bottom sheet over `presenting`.
void presentPanModal(platform::kit::ViewController& presenting, std::unique_ptr<platform::kit::ViewController> sheet);
