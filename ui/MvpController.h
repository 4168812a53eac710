#pragma once

#include "ui/BaseController.h"
#include "ui/Detachable.h"
#include "ui/Presenter.h"
#include "ui/StatusDialogController.h"

// A screen of the model-view-presenter pattern: it implements its view interface `ViewT` and hands
// itself to its presenter `P` (which it owns in a field of its own) once its view has loaded. The
// presenter is detached when the screen leaves its parent, when the page sheet or other modal
// presentation holding it is dismissed, and when anything hosting it detaches it. Main thread.
template <class ViewT, class P = Presenter<ViewT>>
class MvpController : public BaseController, public Detachable {
public:
    using View = ViewT;

    P* attachedPresenter() const { return m_attachedPresenter; }
    StatusDialogController& statusDialogController() { return m_statusDialogController; }

    // Attaches the presenter to this screen when it implements the view interface, and records
    // it as attached either way.
    virtual void attachPresenter(P& presenter)
    {
        if (auto* view = dynamic_cast<ViewT*>(this))
            presenter.attach(*view);
        m_attachedPresenter = &presenter;
    }
    virtual void detachPresenter()
    {
        if (m_attachedPresenter)
            m_attachedPresenter->detach();
        m_attachedPresenter = nullptr;
    }
    void detach() override { detachPresenter(); }

    void didMoveToParent(platform::kit::ViewController* parent) override
    {
        if (!parent)
            detachPresenter();
        BaseController::didMoveToParent(parent);
    }
    // A page sheet is not removed from its navigation controller when it closes, and a screen
    // presented in another modal style has no parent to leave: both detach when they go away.
    // A screen merely covered by another stays attached.
    void viewDidDisappear(bool animated) override
    {
        if (isGoingAway())
            detachPresenter();
        BaseController::viewDidDisappear(animated);
    }

private:
    P* m_attachedPresenter = nullptr;
    StatusDialogController m_statusDialogController;
};
