#include "study/ViewControllerCardView.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/ViewController.h"

using namespace platform::kit;

ViewControllerCardView::~ViewControllerCardView()
{
    // The page's view lives in this card's tree; the controller takes it back before it goes.
    if (m_vc)
        m_vc->detachView();
}

void ViewControllerCardView::host(std::unique_ptr<ViewController> vc)
{
    if (m_vc) {
        m_vc->detachView();
        // The old page may be the sender of the action that replaced it: it goes on the next turn.
        auto old = std::shared_ptr<ViewController>(m_vc.release());
        platform::RunLoop::main().post([old] { });
    }
    if (!vc)
        return;
    vc->view().setFrame({ 0, 0, bounds().width(), bounds().height() });
    vc->view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(vc->takeView());
    m_vc = std::move(vc);
}
