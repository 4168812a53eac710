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

// One handler registered for a window's will-show / will-hide keyboard calls, removed when this goes
// or moves to another window, so the handler may use its owner. The window must outlive it. Main
// thread.
class KeyboardSubscription {
public:
    using Handler = std::function<void(bool willShow, Rect endFrame)>;

    KeyboardSubscription() = default;
    ~KeyboardSubscription();
    KeyboardSubscription(const KeyboardSubscription&) = delete;
    KeyboardSubscription& operator=(const KeyboardSubscription&) = delete;

    // Registers the handler on `window` in place of an earlier one. Does nothing and returns false
    // when `window` is null or already the one observed.
    bool observe(Window* window, Handler handler);
    void stop();
    Window* window() const { return m_window; }

private:
    Window* m_window = nullptr;
    int m_id = 0;
};

// Calls `willShow(endFrame)` or `willHide()` for a subscription's keyboard calls.
inline KeyboardSubscription::Handler keyboardHandler(std::function<void(Rect endFrame)> willShow, std::function<void()> willHide)
{
    return [willShow = std::move(willShow), willHide = std::move(willHide)](bool shows, Rect endFrame) {
        if (shows)
            willShow(endFrame);
        else
            willHide();
    };
}

// Hears a window's on-screen keyboard, where its profile has one: will-show / will-hide when a
// text input gains or loses focus, did-show / did-hide once the keyboard's 0.25 s animation is
// over. Must not outlive the window; the owner keeps it as a member. Main thread.
class KeyboardObserver {
public:
    KeyboardObserver(Window& window, std::function<void(const KeyboardEvent&)> handler);
    ~KeyboardObserver();
    KeyboardObserver(const KeyboardObserver&) = delete;
    KeyboardObserver& operator=(const KeyboardObserver&) = delete;

private:
    std::function<void(const KeyboardEvent&)> m_handler;
    Rect m_lastFrame;
    platform::Cancellable m_pending;
    KeyboardSubscription m_subscription;
};

constexpr double kKeyboardAnimationDuration = 0.25;

// Gives the window an on-screen keyboard of that height (0: none, the desktop's hardware keyboard
// types), for tests of screens that make room for one.
void setKeyboardHeight(Window& window, double height);

} // namespace platform::kit
