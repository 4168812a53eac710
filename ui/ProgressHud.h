#pragma once

#include "platform/kit/View.h"

#include <functional>
#include <memory>

// The process's progress overlay: one content view shown in a rounded box over the whole key
// window, blocking touches underneath. Hidden with or without a fade, or flashed with a result
// mark. The window owns the overlay while it shows. Main thread.
class ProgressHud {
public:
    static ProgressHud& shared();

    // The view the next show() presents (replacing the one shown now, if any).
    void setContentView(std::unique_ptr<platform::kit::View> view);
    platform::kit::View* contentView() const;
    // Shows the overlay over the key window; nothing without one.
    void show();
    void hide(bool animated);
    // Shows a success or failure mark for `duration` seconds, then hides and calls `completion`.
    void flash(bool success, double duration = 0.8, std::function<void()> completion = {});
    bool isVisible() const;

    static constexpr double kFadeDuration = 0.2;

private:
    class Overlay;
    std::unique_ptr<platform::kit::View> m_pendingContent;
    platform::WeakPtr<Overlay> m_overlay; // owned by the window; null once it has gone
};
