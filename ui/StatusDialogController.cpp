/*
 * Manages the delayed progress overlay of one screen. showProgress turns touches off, keeps the
 * new view in m_unshownViews, and posts a guarded callback for kShowDelay seconds later. If
 * waiting is still on when it fires, that callback moves the view into the shared ProgressHud,
 * records it in m_shownView, and always gives touches back. setWaiting is the single place that
 * switches touches and records m_touchesDisabled, which the destructor reads. m_shownView lets the
 * destructor hide the overlay only when it still holds this controller's view.
 */
#include "ui/StatusDialogController.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Window.h"
#include "ui/ProgressHud.h"

using namespace platform::kit;

std::unique_ptr<CircularProgressView> StatusDialogController::makeProgressView()
{
    auto view = std::make_unique<CircularProgressView>(Rect { 0, 0, kProgressViewSize, kProgressViewSize });
    view->appearance = CircularProgressView::Appearance::AlertDialog; // on the overlay's box
    view->padding = kProgressViewPadding;
    view->updateColors();
    view->startIndeterminateAnimation();
    return view;
}

StatusDialogController::StatusDialogController() = default;

StatusDialogController::~StatusDialogController()
{
    // A screen that goes while its delayed show is pending must not leave the window deaf.
    if (m_touchesDisabled)
        if (Window* window = Window::keyWindow())
            window->setUserInteractionEnabled(true);
    // Nor the overlay with this screen's progress view over the window, swallowing every touch.
    if (m_shownView && ProgressHud::shared().contentView() == m_shownView.get())
        ProgressHud::shared().hide(false);
}

// m_touchesDisabled changes only when a key window exists; with no window, the flag keeps its
// earlier value.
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

void StatusDialogController::endProgress(std::function<void()> completion)
{
    hideProgress();
    // The shared overlay is hidden with animation whether or not this controller's view ever
    // reached it; completion is called right after, without waiting for the fade.
    ProgressHud::shared().hide(true);
    m_shownView = nullptr;
    if (completion)
        completion();
}

void StatusDialogController::endProgressWithResult(bool success, double duration, std::function<void()> completion)
{
    hideProgress();
    m_shownView = nullptr;
    ProgressHud::shared().flash(success, duration, std::move(completion));
}

CircularProgressView& StatusDialogController::showProgress()
{
    // While a delayed show is still pending, earlier views are kept, so the pending callback can
    // still find its view by address.
    if (!m_waitingToShowProgress)
        m_unshownViews.clear(); // views of earlier, finished operations
    startWaiting();
    auto view = makeProgressView();
    view->setNeedsLayout();
    // The reference stays valid after the move, since the vector holds the view through a
    // unique_ptr whose pointee does not move when the vector grows.
    CircularProgressView& result = *view;
    m_unshownViews.push_back(std::move(view));

    // Only compared by address in the callback, never dereferenced there, so a view already
    // dropped from the list is simply not found.
    View* shown = &result;
    platform::RunLoop::main().postAfter(platform::seconds(kShowDelay), platform::guard(*this, [this, shown] {
        // Nothing once this controller has gone: its destructor gave touches back.
        if (m_waitingToShowProgress) {
            // No match when a hideProgress and a later showProgress cleared the list before this
            // callback ran; then nothing is shown.
            auto it = std::find_if(m_unshownViews.begin(), m_unshownViews.end(), [&](const auto& v) { return v.get() == shown; });
            if (it != m_unshownViews.end()) {
                std::unique_ptr<CircularProgressView> view = std::move(*it);
                m_unshownViews.erase(it);
                m_shownView = view->weakPtr();
                ProgressHud::shared().setContentView(std::move(view));
                ProgressHud::shared().show();
            }
        }
        // Runs whether or not the view was shown, so touches return once the delay has passed; it
        // also clears waiting, so any later pending callbacks show nothing.
        hideProgress();
    }));
    return result;
}
