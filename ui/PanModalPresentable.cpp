/*
 * Supplies the default calculations behind a bottom sheet. Safe-area insets come from the key
 * window's root view, the long form's height comes from the sheet's scroll view, and y positions
 * are computed by SheetGeometry from a Metrics bundle. sheetMetrics rereads the positions and
 * insets on every call and measures the view only when a height needs it. transition and
 * setNeedsLayoutUpdate forward to the pan presentation controller and do nothing when there is
 * none.
 */
#include "ui/PanModalPresentable.h"

#include "platform/kit/ScrollView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/PanModalPresentationController.h"
#include "ui/SheetGeometry.h"

#include <algorithm>
#include <initializer_list>

using namespace platform::kit;

bool& PanModalPresentable::isScreenReaderRunning()
{
    // One flag for every sheet in the process, returned by reference so callers can set it.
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
    // Zero when there is no key window, no root controller or no loaded root view.
    return root && root->viewIfLoaded() ? root->viewIfLoaded()->safeAreaInsets().top : 0;
}

double PanModalPresentable::bottomSafeInset() const
{
    ViewController* root = keyWindowRootController();
    return root && root->viewIfLoaded() ? root->viewIfLoaded()->safeAreaInsets().bottom : 0;
}

double PanModalPresentable::topSpacing() const
{
    // A 21-point gap below the top safe inset. Example: an inset of 47 gives 68; without a root
    // the result is 21.
    return keyWindowRootController() ? topSafeInset() + 21 : 21;
}

PanModalHeight PanModalPresentable::longFormHeight() const
{
    // Layout is forced first so contentSize reflects the current rows; without a scroll view the
    // sheet takes maximum height.
    if (ScrollView* scroll = sheetScrollView()) {
        scroll->layoutIfNeeded();
        return PanModalHeight::contentHeight(scroll->contentSize().height);
    }
    return PanModalHeight::maxHeight();
}

EdgeInsets PanModalPresentable::sheetScrollIndicatorInsets() const
{
    // The top inset equals the corner radius when corners are rounded, so the indicator starts
    // below the curve; the bottom inset clears the safe area.
    return { roundsTopCorners() ? cornerRadius() : 0, 0, bottomSafeInset(), 0 };
}

bool PanModalPresentable::extendsPanScrolling() const
{
    ScrollView* scroll = sheetScrollView();
    if (!scroll)
        return false;
    scroll->layoutIfNeeded();
    // Example: content 900, frame 800 and bottom inset 34 give 900 > 766, which is true.
    return scroll->contentSize().height > scroll->frame().height() - bottomSafeInset();
}

PanModalPresentationController* PanModalPresentable::panPresentationController() const
{
    // The cast is needed because asViewController is non-const.
    auto* self = const_cast<PanModalPresentable*>(this);
    return dynamic_cast<PanModalPresentationController*>(self->asViewController().presentationController());
}

bool PanModalPresentable::isPresentedAsSheet() const
{
    auto* self = const_cast<PanModalPresentable*>(this);
    // Tells sheets apart by their transitioning delegate, which presentPanModal sets.
    return dynamic_cast<PanModalPresentationDelegate*>(self->asViewController().transitioningDelegate) != nullptr;
}

double PanModalPresentable::bottomYPosition() const
{
    auto* pc = panPresentationController();
    // Example: container height 812 and topSpacing 68 give 744; without a container the view's own
    // height is used.
    if (pc && pc->containerView())
        return pc->containerView()->bounds().height() - topSpacing();
    auto* self = const_cast<PanModalPresentable*>(this);
    return self->asViewController().view().bounds().height();
}

namespace {

// The layout values of the sheet's container. The content's fitting height is measured only when
// one of `heights` asks for it.
SheetGeometry::Metrics sheetMetrics(const PanModalPresentable& presentable, std::initializer_list<PanModalHeight> heights)
{
    SheetGeometry::Metrics m { presentable.bottomYPosition(), presentable.bottomSafeInset(), presentable.topSpacing(), 0 };
    // Only an intrinsicHeight request pays for a layout pass and a fitting measurement.
    bool intrinsic = std::any_of(heights.begin(), heights.end(), [](const PanModalHeight& h) {
        return h.kind == PanModalHeight::Kind::intrinsicHeight;
    });
    if (intrinsic) {
        View& view = const_cast<PanModalPresentable&>(presentable).asViewController().view();
        auto* pc = presentable.panPresentationController();
        // The width is taken from the container, then the key window, then the view itself.
        double width = pc && pc->containerView() ? pc->containerView()->bounds().width()
            : (Window::keyWindow() ? Window::keyWindow()->bounds().width() : view.bounds().width());
        view.layoutIfNeeded();
        m.intrinsicFittingHeight = view.sizeThatFits({ width, 0 }).height;
    }
    return m;
}

} // namespace

double PanModalPresentable::topMargin(const PanModalHeight& height) const
{
    return SheetGeometry::topMargin(height, sheetMetrics(*this, { height }));
}

double PanModalPresentable::computedLongFormYPosition() const
{
    PanModalHeight longForm = longFormHeight();
    return SheetGeometry::longFormYPosition(longForm, sheetMetrics(*this, { longForm }));
}

double PanModalPresentable::computedShortFormYPosition() const
{
    PanModalHeight longForm = longFormHeight();
    PanModalHeight shortForm = shortFormHeight();
    // Both heights are passed so the view is measured if either form uses intrinsicHeight.
    return SheetGeometry::shortFormYPosition(shortForm, longForm, sheetMetrics(*this, { shortForm, longForm }), isScreenReaderRunning());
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
    // The style and delegate are set before presenting, so the sheet presentation is used and
    // isPresentedAsSheet can recognise it.
    sheet->modalPresentationStyle = ModalPresentationStyle::Custom;
    sheet->transitioningDelegate = &PanModalPresentationDelegate::shared();
    presenting.present(std::move(sheet), true);
}
