#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Keyboard.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::kit {
class Window;
}
class DiffAdapter;
class TableViewWithoutProgrammaticalScrolling;

// Keeps the focused text row of a full-screen list visible above the keyboard: on the first
// will-show the table gets a bottom inset of the keyboard's height and, 0.1 s later, scrolls the
// row last focused to the middle; will-hide takes the inset away and reloads. Owned by its screen;
// the table and adapter must outlive it. Main thread.
class KeyboardScrollHelper {
public:
    // Deferred callbacks are wrapped in guard(*this, ...): they do nothing once this has gone.
    platform::WeakPtr<KeyboardScrollHelper> weakPtr() { return m_weakFactory.weakPtr(); }
    static constexpr double kScrollDelay = 0.1;

    KeyboardScrollHelper();
    ~KeyboardScrollHelper();

    std::optional<std::string> lastFocusedTextItemId;
    bool keyboardVisible() const { return m_keyboardVisible; }

    void attach(TableViewWithoutProgrammaticalScrolling& tableView, DiffAdapter& adapter, platform::kit::Window& window);
    void keyboardWillShow(platform::kit::Rect endFrame);
    void keyboardWillHide();
    void scrollToFocusedRow();

private:
    TableViewWithoutProgrammaticalScrolling* m_tableView = nullptr;
    DiffAdapter* m_adapter = nullptr;
    platform::kit::KeyboardSubscription m_keyboard;
    bool m_keyboardVisible = false;
    platform::WeakPtrFactory<KeyboardScrollHelper> m_weakFactory { this }; // last member
};
