#include "ui/StatusDialogController.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Window.h"
#include "ui/ProgressHud.h"

using namespace platform::kit;

namespace {

std::unique_ptr<View> makeSpinnerView()
{
    auto host = std::make_unique<View>();
    auto spinner = std::make_unique<ActivityIndicator>();
    spinner->setFrame({ StatusDialogController::kProgressViewPadding, StatusDialogController::kProgressViewPadding,
        StatusDialogController::kProgressViewSize - 2 * StatusDialogController::kProgressViewPadding,
        StatusDialogController::kProgressViewSize - 2 * StatusDialogController::kProgressViewPadding });
    spinner->startAnimating();
    host->addSubview(std::move(spinner));
    return host;
}

} // namespace

std::function<std::unique_ptr<View>()>& StatusDialogController::progressViewFactory()
{
    static std::function<std::unique_ptr<View>()> factory = makeSpinnerView;
    return factory;
}

StatusDialogController::StatusDialogController() = default;

StatusDialogController::~StatusDialogController()
{
    // A screen that goes while its delayed show is pending must not leave the window deaf.
    if (m_touchesDisabled)
        if (Window* window = Window::keyWindow())
            window->setUserInteractionEnabled(true);
}

void StatusDialogController::setWaiting(Waiting state)
{
    m_waitingToShowProgress = state.waiting;
    if (Window* window = Window::keyWindow()) {
        window->setUserInteractionEnabled(state.touchesEnabled);
        m_touchesDisabled = !state.touchesEnabled;
    }
}

void StatusDialogController::startWaiting()
{
    setWaiting({ .waiting = true, .touchesEnabled = false });
}

void StatusDialogController::hideProgress()
{
    setWaiting({ .waiting = false, .touchesEnabled = true });
}

View& StatusDialogController::showProgress()
{
    if (!m_waitingToShowProgress)
        m_unshownViews.clear(); // views of earlier, finished operations
    startWaiting();
    auto view = progressViewFactory()();
    view->setFrame({ 0, 0, kProgressViewSize, kProgressViewSize });
    view->setNeedsLayout();
    View& result = *view;
    m_unshownViews.push_back(std::move(view));

    View* shown = &result;
    platform::RunLoop::main().postAfter(platform::seconds(kShowDelay), platform::guard(*this, [this, shown] {
        // Nothing once this controller has gone: its destructor gave touches back.
        if (m_waitingToShowProgress) {
            auto it = std::find_if(m_unshownViews.begin(), m_unshownViews.end(), [&](const auto& v) { return v.get() == shown; });
            if (it != m_unshownViews.end()) {
                std::unique_ptr<View> view = std::move(*it);
                m_unshownViews.erase(it);
                ProgressHud::shared().setContentView(std::move(view));
                ProgressHud::shared().show();
            }
        }
        hideProgress();
    }));
    return result;
}
