#pragma once

#include "core/ColorScheme.h"
#include "platform/kit/TableView.h"
#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"
#include "ui/MvpController.h"

#include <memory>

// A list dialog in a bottom sheet with a presenter: the BaseBottomDialog behaviour on top of
// MvpController. Its table is inset-grouped with no background of its own, and its list starts
// with the handle's spacer only; the presenter fills it through dialogDelegate().setSections.
// Main thread.
template <class ViewT, class P = Presenter<ViewT>>
class BaseMvpBottomDialog : public MvpController<ViewT, P>, public PanModalPresentable {
public:
    bool allowDismiss = true;
    bool hasHapticFeedback = true;
    double dialogCornerRadius = 16;
    platform::kit::Color dialogBackgroundColor = ColorScheme::dialogDim();
    bool dialogShowsDragIndicator = false;

    ~BaseMvpBottomDialog() override { m_dialogDelegate.reset(); }

    BaseBottomDialogDelegate& dialogDelegate()
    {
        if (!m_dialogDelegate)
            m_dialogDelegate = std::make_unique<BaseBottomDialogDelegate>(*this, *this,
                std::make_unique<platform::kit::TableView>(platform::kit::TableViewStyle::InsetGrouped));
        return *m_dialogDelegate;
    }

    platform::kit::ViewController& asViewController() override { return *this; }
    platform::kit::ScrollView* sheetScrollView() const override { return &self().dialogDelegate().tableView(); }
    PanModalHeight shortFormHeight() const override { return longFormHeight(); }
    PanModalHeight longFormHeight() const override { return self().dialogDelegate().sheetHeight(); }
    double cornerRadius() const override { return dialogCornerRadius; }
    platform::kit::Color panModalBackgroundColor() const override { return dialogBackgroundColor; }
    bool showDragIndicator() const override { return dialogShowsDragIndicator; }
    bool hapticFeedbackEnabled() const override { return hasHapticFeedback; }
    bool dismissibleByDrag() const override { return allowDismiss; }
    bool dismissibleByTap() const override { return allowDismiss; }
    bool anchorModalToLongForm() const override { return false; }

    void loadView() override
    {
        auto root = std::make_unique<DialogRootView>();
        // The root view belongs to this dialog, so the hook may call back into it.
        root->onLayout = [this] { dialogDelegate().layout(); };
        this->setView(std::move(root));
    }
    void viewDidLoad() override
    {
        MvpController<ViewT, P>::viewDidLoad();
        dialogDelegate().setup({}, dynamic_cast<DiffAdapterListener*>(this));
    }
    void viewWillAppear(bool animated) override
    {
        MvpController<ViewT, P>::viewWillAppear(animated);
        dialogDelegate().observeKeyboard();
    }
    void viewWillDisappear(bool animated) override
    {
        MvpController<ViewT, P>::viewWillDisappear(animated);
        dialogDelegate().stopObservingKeyboard();
    }

private:
    BaseMvpBottomDialog& self() const { return const_cast<BaseMvpBottomDialog&>(*this); }
    std::unique_ptr<BaseBottomDialogDelegate> m_dialogDelegate;
};
