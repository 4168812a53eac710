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
class BaseMvpBottomDialog : public MvpController<ViewT, P>, public BottomDialogPresentable {
public:
    ~BaseMvpBottomDialog() override { m_dialogDelegate.reset(); }

    BaseBottomDialogDelegate& dialogDelegate() override
    {
        if (!m_dialogDelegate)
            m_dialogDelegate = std::make_unique<BaseBottomDialogDelegate>(*this, *this,
                std::make_unique<platform::kit::TableView>(platform::kit::TableViewStyle::InsetGrouped));
        return *m_dialogDelegate;
    }

    platform::kit::ViewController& asViewController() override { return *this; }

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
    std::unique_ptr<BaseBottomDialogDelegate> m_dialogDelegate;
};
