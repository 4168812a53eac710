#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/View.h"

#include <functional>
#include <memory>
#include <vector>

// A screen's progress overlay: showProgress switches the key window's touches off at once and
// shows a progress view in the shared overlay only when the work lasts longer than 0.3 s; then
// touches come back. Touches switched off here always come back: at hideProgress, when the delayed
// show runs, and when the controller goes first. One per screen, owned by it. Main thread.
class StatusDialogController {
public:
    // Deferred callbacks are wrapped in guard(*this, ...): they do nothing once this has gone.
    platform::WeakPtr<StatusDialogController> weakPtr() { return m_weakFactory.weakPtr(); }
    StatusDialogController();
    virtual ~StatusDialogController();
    StatusDialogController(const StatusDialogController&) = delete;
    StatusDialogController& operator=(const StatusDialogController&) = delete;

    static constexpr double kShowDelay = 0.3;
    static constexpr double kProgressViewSize = 120;
    static constexpr double kProgressViewPadding = 20;

    bool waitingToShowProgress() const { return m_waitingToShowProgress; }

    // Returns the progress view at once, so the caller can report progress on it. The view stays
    // valid while this controller lives (after the overlay shows it, until the overlay goes).
    virtual platform::kit::View& showProgress();
    // Ends the waiting and gives touches back; the caller then hides or flashes the overlay.
    virtual void hideProgress();
    virtual void startWaiting();
    struct Waiting {
        bool waiting = false;
        bool touchesEnabled = true;
    };
    void setWaiting(Waiting state);

    // Makes the 120-point progress view (with 20-point padding) the overlay shows. A spinner until
    // the app installs its circular progress view.
    static std::function<std::unique_ptr<platform::kit::View>()>& progressViewFactory();

private:
    bool m_waitingToShowProgress = false;
    bool m_touchesDisabled = false;
    std::vector<std::unique_ptr<platform::kit::View>> m_unshownViews;
    platform::WeakPtrFactory<StatusDialogController> m_weakFactory { this }; // last member
};
