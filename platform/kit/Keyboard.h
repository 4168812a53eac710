#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/Geometry.h"

#include <functional>
#include <memory>

namespace platform::kit {

class Window;

enum class KeyboardEventKind { WillShow, DidShow, WillHide, DidHide };

// A keyboard notification: the frames in window coordinates and the animation's length.
struct KeyboardEvent {
    KeyboardEventKind kind = KeyboardEventKind::WillShow;
    Rect beginFrame;
    Rect endFrame;
    double duration = 0.25;
    bool operator==(const KeyboardEvent&) const = default;
};

// Hears a window's on-screen keyboard: will-show / will-hide when a text input gains or loses
// focus, did-show / did-hide once the keyboard's 0.25 s animation is over. Must not outlive the
// window; the owner keeps it as a member. Main thread.
class KeyboardObserver {
public:
    KeyboardObserver(Window& window, std::function<void(const KeyboardEvent&)> handler);
    ~KeyboardObserver();
    KeyboardObserver(const KeyboardObserver&) = delete;
    KeyboardObserver& operator=(const KeyboardObserver&) = delete;

private:
    Window& m_window;
    int m_id = 0;
    std::function<void(const KeyboardEvent&)> m_handler;
    Rect m_lastFrame;
    platform::Cancellable m_pending;
};

constexpr double kKeyboardAnimationDuration = 0.25;

// Sets the height of the window's keyboard (the profile's by default), for tests and devices.
void setKeyboardHeight(Window& window, double height);

} // namespace platform::kit
