#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/View.h"

#include <functional>
#include <memory>

namespace platform::kit {

class ActivityIndicator;
class Window;

// A full-window overlay that blocks touches while work runs: a spinner in a rounded box, shown
// after a delay (quick work shows nothing), or a success / error mark flashed for a moment.
// The window owns it; hide() removes it. Main thread.
class ProgressOverlay final : public View {
public:
    enum class Mode { Spinner, Success, Error };

    // Adds an overlay to `window`; its box appears after `delay` seconds.
    static ProgressOverlay& show(Window& window, double delay = 0.3);
    // The overlay on `window`, if any.
    static ProgressOverlay* find(Window& window);

    ProgressOverlay();
    ~ProgressOverlay() override;
    const char* className() const override { return "ProgressOverlay"; }
    Mode mode() const { return m_mode; }
    bool isBoxShown() const;
    // Shows the mark for `duration` seconds, then removes the overlay and calls `completion`.
    void flash(Mode mode, double duration = 0.3, std::function<void()> completion = {});
    // Removes the overlay (the object is destroyed on a later turn).
    void hide();
    void layoutSubviews() override;

private:
    class Box;
    Box* m_box = nullptr;
    ActivityIndicator* m_spinner = nullptr;
    Mode m_mode = Mode::Spinner;
    platform::Cancellable m_timer;
};

} // namespace platform::kit
