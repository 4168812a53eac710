#include "platform/kit/Keyboard.h"
#include "platform/kit/Window.h"

namespace platform::kit {

KeyboardObserver::KeyboardObserver(Window& window, std::function<void(const KeyboardEvent&)> handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
    m_lastFrame = window.keyboardFrame();
    if (m_lastFrame.isEmpty())
        m_lastFrame = { 0, window.bounds().height(), window.bounds().width(), 0 };
    // The window keeps the callback until the destructor removes it.
    m_id = window.addKeyboardObserver([this](bool willShow, Rect end) {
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
    m_pending.cancel();
    m_window.removeKeyboardObserver(m_id);
}

void setKeyboardHeight(Window& window, double height)
{
    DeviceProfile p = window.profile();
    if (p.keyboardHeight == height)
        return;
    p.keyboardHeight = height;
    window.setProfile(p);
}

} // namespace platform::kit
