#include "ui/PanModalPresentable.h"

#include "platform/kit/ScrollView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/PanModalPresentationController.h"
#include "ui/SheetGeometry.h"

using namespace platform::kit;

bool& PanModalPresentable::isScreenReaderRunning()
{
    static bool running = false;
    return running;
}

ViewController* PanModalPresentable::keyWindowRootController() const
{
    Window* window = Window::keyWindow();
    return window ? rootViewController(*window) : nullptr;
}

double PanModalPresentable::topSafeInset() const
{
    ViewController* root = keyWindowRootController();
    return root && root->viewIfLoaded() ? root->viewIfLoaded()->safeAreaInsets().top : 0;
}

double PanModalPresentable::bottomSafeInset() const
{
    ViewController* root = keyWindowRootController();
    return root && root->viewIfLoaded() ? root->viewIfLoaded()->safeAreaInsets().bottom : 0;
}

double PanModalPresentable::topSpacing() const
{
    return keyWindowRootController() ? topSafeInset() + 21 : 21;
}

PanModalHeight PanModalPresentable::longFormHeight() const
{
    if (ScrollView* scroll = sheetScrollView()) {
        scroll->layoutIfNeeded();
        return PanModalHeight::contentHeight(scroll->contentSize().height);
    }
    return PanModalHeight::maxHeight();
}

EdgeInsets PanModalPresentable::sheetScrollIndicatorInsets() const
{
    return { roundsTopCorners() ? cornerRadius() : 0, 0, bottomSafeInset(), 0 };
}

bool PanModalPresentable::extendsPanScrolling() const
{
    ScrollView* scroll = sheetScrollView();
    if (!scroll)
        return false;
    scroll->layoutIfNeeded();
    return scroll->contentSize().height > scroll->frame().height() - bottomSafeInset();
}

PanModalPresentationController* PanModalPresentable::panPresentationController() const
{
    auto* self = const_cast<PanModalPresentable*>(this);
    return dynamic_cast<PanModalPresentationController*>(self->asViewController().presentationController());
}

bool PanModalPresentable::isPresentedAsSheet() const
{
    auto* self = const_cast<PanModalPresentable*>(this);
    return dynamic_cast<PanModalPresentationDelegate*>(self->asViewController().transitioningDelegate) != nullptr;
}

double PanModalPresentable::bottomYPosition() const
{
    auto* pc = panPresentationController();
    if (pc && pc->containerView())
        return pc->containerView()->bounds().height() - topSpacing();
    auto* self = const_cast<PanModalPresentable*>(this);
    return self->asViewController().view().bounds().height();
}

double PanModalPresentable::topMargin(const PanModalHeight& height) const
{
    SheetGeometry::Metrics m { bottomYPosition(), bottomSafeInset(), topSpacing(), 0 };
    if (height.kind == PanModalHeight::Kind::intrinsicHeight) {
        auto* self = const_cast<PanModalPresentable*>(this);
        View& view = self->asViewController().view();
        auto* pc = panPresentationController();
        double width = pc && pc->containerView() ? pc->containerView()->bounds().width()
            : (Window::keyWindow() ? Window::keyWindow()->bounds().width() : view.bounds().width());
        view.layoutIfNeeded();
        m.intrinsicFittingHeight = view.sizeThatFits({ width, 0 }).height;
    }
    return SheetGeometry::topMargin(height, m);
}

double PanModalPresentable::computedLongFormYPosition() const
{
    return std::max(topMargin(longFormHeight()), 0.0) + topSpacing();
}

double PanModalPresentable::computedShortFormYPosition() const
{
    double longY = computedLongFormYPosition();
    if (isScreenReaderRunning())
        return longY;
    return std::max(topMargin(shortFormHeight()) + topSpacing(), longY);
}

void PanModalPresentable::transition(PresentationState state)
{
    if (auto* pc = panPresentationController())
        pc->transition(state);
}

void PanModalPresentable::setNeedsLayoutUpdate()
{
    if (auto* pc = panPresentationController())
        pc->setNeedsLayoutUpdate();
}

void presentPanModal(ViewController& presenting, std::unique_ptr<ViewController> sheet)
{
    sheet->modalPresentationStyle = ModalPresentationStyle::Custom;
    sheet->transitioningDelegate = &PanModalPresentationDelegate::shared();
    presenting.present(std::move(sheet), true);
}
