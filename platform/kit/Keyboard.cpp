/*
 * KeyboardSubscription owns one keyboard-observer registration on a window and removes it when
 * stopped or destroyed. KeyboardObserver uses it to turn each window callback into a Will event at
 * once and a matching Did event after the animation time, tracking the previous frame as the next
 * begin frame. setKeyboardHeight changes the height stored in the window's device profile.
 */
#include "platform/kit/Keyboard.h"
#include "platform/kit/Window.h"

namespace platform::kit {

KeyboardSubscription::~KeyboardSubscription() { stop(); }

bool KeyboardSubscription::observe(Window* window, Handler handler)
{
    // A null window, or the window already being observed, returns false and leaves the current
    // registration in place.
    if (!window || window == m_window)
        return false;
    stop();
    m_window = window;
    m_id = window->addKeyboardObserver(std::move(handler));
    return true;
}

void KeyboardSubscription::stop()
{
    if (m_window)
        m_window->removeKeyboardObserver(m_id);
    m_window = nullptr;
    m_id = 0;
}

KeyboardObserver::KeyboardObserver(Window& window, std::function<void(const KeyboardEvent&)> handler)
    : m_handler(std::move(handler))
{
    m_lastFrame = window.keyboardFrame();
    if (m_lastFrame.isEmpty())
        m_lastFrame = { 0, window.bounds().height(), window.bounds().width(), 0 };
    // The subscription removes the callback when this goes.
    m_subscription.observe(&window, [this](bool willShow, Rect end) {
        // A new notification cancels the Did event still pending from the last one, so a
        // superseded change never reports Did.
        m_pending.cancel();
        KeyboardEvent e;
        e.kind = willShow ? KeyboardEventKind::WillShow : KeyboardEventKind::WillHide;
        e.beginFrame = m_lastFrame;
        e.endFrame = end;
        e.duration = kKeyboardAnimationDuration;
        m_lastFrame = end;
        m_handler(e);
        KeyboardEvent did = e;
        did.kind = willShow ? KeyboardEventKind::DidShow : KeyboardEventKind::DidHide;
        // The destructor cancels the pending call, so `this` is alive when it runs.
        m_pending = platform::mainLoop().postAfter(platform::seconds(kKeyboardAnimationDuration), [this, did] { m_handler(did); });
    });
}

KeyboardObserver::~KeyboardObserver()
{
    // The subscription stops first so no callback can schedule a new pending call after the
    // cancel.
    m_subscription.stop();
    m_pending.cancel();
}

void setKeyboardHeight(Window& window, double height)
{
    DeviceProfile p = window.profile();
    // An unchanged height returns without setting the profile again.
    if (p.keyboardHeight == height)
        return;
    p.keyboardHeight = height;
    window.setProfile(p);
}

} // namespace platform::kit
