#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/View.h"
#include "ui/ProgressViews.h"

#include <functional>
#include <memory>
#include <vector>

// A screen's progress overlay: showProgress switches the key window's touches off at once and
// shows a progress view in the shared overlay (ProgressHud) only when the work lasts longer than
// 0.3 s; then touches come back. Touches switched off here always come back: at hideProgress, when
// the delayed show runs, and when the controller goes first. A job ends with endProgress or
// endProgressWithResult, which end the overlay the job showed; a controller that goes while its
// progress view shows takes the overlay away with it. One per screen, owned by it. Main thread.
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

    // Returns the round progress view at once, so the caller can report its percentage on it. The
    // view stays valid while this controller lives (after the overlay shows it, until the overlay
    // goes).
    virtual CircularProgressView& showProgress();
    // Ends the waiting and gives touches back; the caller then hides or flashes the overlay.
    virtual void hideProgress();
    // Ends the job of showProgress: hideProgress, then the overlay fades out; `completion` runs at once.
    void endProgress(std::function<void()> completion = {});
    // Ends it with the result: hideProgress, then the overlay (shown or not) flashes the success or
    // failure mark for `duration` seconds and fades out; `completion` runs when it has gone.
    void endProgressWithResult(bool success, double duration, std::function<void()> completion = {});
    virtual void startWaiting();
    struct Waiting {
        bool waiting = false;
        bool touchesEnabled = true;
    };
    void setWaiting(Waiting state);

    // Makes the 120-point round progress view (with 20-point padding) the overlay shows: a spinning
    // arc until the first progress, then the ring with its percentage.
    static std::unique_ptr<CircularProgressView> makeProgressView();

private:
    bool m_waitingToShowProgress = false;
    bool m_touchesDisabled = false;
    std::vector<std::unique_ptr<CircularProgressView>> m_unshownViews;
    platform::WeakPtr<platform::kit::View> m_shownView; // the view this controller put in the overlay
    platform::WeakPtrFactory<StatusDialogController> m_weakFactory { this }; // last member
};
