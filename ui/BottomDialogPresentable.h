#pragma once

#include "platform/kit/Color.h"
#include "ui/PanModalPresentable.h"

class BaseBottomDialogDelegate;

// The sheet values every list dialog shares, whichever base it has (BaseBottomDialog, or
// BaseMvpBottomDialog with a presenter): a sheet exactly as tall as the dialog's list, with the
// dialog's corner radius, dimming colour, handle, haptics and dismissal settings. The dialog
// supplies its list through dialogDelegate(). Main thread.
class BottomDialogPresentable : public PanModalPresentable {
public:
    bool allowDismiss = true;
    bool hasHapticFeedback = true;
    double dialogCornerRadius = 16;
    platform::kit::Color dialogBackgroundColor;
    bool dialogShowsDragIndicator = false;

    virtual BaseBottomDialogDelegate& dialogDelegate() = 0;

    platform::kit::ScrollView* sheetScrollView() const override;
    PanModalHeight shortFormHeight() const override { return longFormHeight(); }
    PanModalHeight longFormHeight() const override;
    double cornerRadius() const override { return dialogCornerRadius; }
    platform::kit::Color panModalBackgroundColor() const override { return dialogBackgroundColor; }
    bool showDragIndicator() const override { return dialogShowsDragIndicator; }
    bool hapticFeedbackEnabled() const override { return hasHapticFeedback; }
    bool dismissibleByDrag() const override { return allowDismiss; }
    bool dismissibleByTap() const override { return allowDismiss; }
    bool anchorModalToLongForm() const override { return false; }

protected:
    BottomDialogPresentable();

private:
    // The list is built on first use, so asking for it from a const override builds it too.
    BaseBottomDialogDelegate& delegate() const { return const_cast<BottomDialogPresentable*>(this)->dialogDelegate(); }
};
