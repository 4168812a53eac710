#pragma once

#include "ui/CardView.h"

#include <memory>

namespace platform::kit {
class ViewController;
}

// The learning screen's card for a page state: it holds the page's view (the page is not made a
// child controller). Owns the hosted page. Main thread.
class ViewControllerCardView : public CardView {
public:
    using CardView::CardView;
    ~ViewControllerCardView() override;
    const char* className() const override { return "ViewControllerCardView"; }

    platform::kit::ViewController* vc() const { return m_vc.get(); }
    // Shows the page's view over the whole card, replacing the hosted one.
    void host(std::unique_ptr<platform::kit::ViewController> vc);

private:
    std::unique_ptr<platform::kit::ViewController> m_vc;
};
