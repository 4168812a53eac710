#pragma once

#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Image.h"
#include "platform/kit/Touch.h"
#include "platform/kit/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::kit {

class GestureRecognizer;

// The root of a view tree: the screen of a device profile. It owns the tree, delivers touches to
// views and their gesture recognisers, keeps the first responder and the keyboard frame, resolves
// light/dark and tells its host (a desktop window or nothing, offscreen) when to redraw.
// Main thread.
class Window : public View {
public:
    explicit Window(DeviceProfile profile = DeviceProfile::defaultProfile());
    ~Window() override;
    const char* className() const override { return "Window"; }

    const DeviceProfile& profile() const { return m_profile; }
    void setProfile(DeviceProfile profile);
    EdgeInsets windowSafeAreaInsets() const;
    // Extra insets added to the device's safe area (a hidden system bar, for example).
    void setAdditionalSafeAreaInsets(const EdgeInsets& e);

    // The style a window follows when it has no override: the system's.
    UserInterfaceStyle systemStyle() const { return m_systemStyle; }
    void setSystemStyle(UserInterfaceStyle s);

    // The window the app shows (the last one made key).
    static Window* keyWindow();
    void makeKey();

    // The on-screen keyboard (only where the profile has one): the frame it covers in window
    // coordinates; empty when hidden. Observers hear will-show / will-hide with the end frame.
    Rect keyboardFrame() const { return m_keyboardFrame; }
    void showKeyboard();
    void hideKeyboard();
    int addKeyboardObserver(std::function<void(bool willShow, Rect endFrame)> observer);
    void removeKeyboardObserver(int id);

    View* firstResponder() const { return m_firstResponder; }

    // Keyboard focus: Tab and Shift-Tab (sendKey) move it between the stops of the screen on top
    // (the top-most presented controller's view, or the whole window) in reading order, top to
    // bottom and left to right: its text fields and whatever a tap presses (see
    // View::acceptsKeyboardPress). A list scrolls on to stops in rows not laid out yet, and the stop
    // focused is scrolled into view. Returns false when nothing took the focus; without `wrap` the
    // search stops at the last (first, backward) stop and the lists stay where they were.
    // focusNextField visits the text fields only, as Return in a one-line field does.
    bool focusNext(bool backward = false, bool wrap = true);
    bool focusNextField(bool backward = false, bool wrap = true);
    // The stop that is not a text field and has the focus, ringed by the window; null when none.
    // A touch of the mouse or a field beginning to edit takes it away.
    View* keyFocus() const { return m_keyFocus.get(); }
    void setKeyFocus(View* view);
    // Presses the focused stop (Space and Return do): a tap at its middle, or at another of its
    // points where its middle holds a stop of its own. False when there was nothing to press.
    bool pressKeyFocus();
    // Keeps the keyboard focus with the learner while the screen changes under it. The focus stays
    // on a stop while it is in the window and shown; a stop that went (taken away, hidden, or left
    // under a screen that came forward) hands it to the first stop of what came in its place, and
    // a screen on top again gets back the stop it had. Nothing moves once the mouse has taken over
    // or while a field is edited. Frames and keys call it, and each change to the stops retries for
    // a moment while what comes forward is still arriving.
    void settleFocus();

    // Input -------------------------------------------------------------------------------------------
    // One finger: began / moved / ended / cancelled at a window point. Time is the run loop's clock.
    void sendTouch(TouchPhase phase, Point windowPoint);
    void sendScroll(Point windowPoint, Point delta);
    void sendText(const std::string& text);
    // "Backspace", "Return", "Escape", "Tab", "Shift+Tab", ...: to the focused view first; a Tab it
    // leaves moves the focus, an Escape it leaves closes the sheet on top or goes back a screen.
    void sendKey(const std::string& key);
    bool isTouching() const { return m_touch != nullptr; }
    // Keys reach the screens only where a tap would: not while the window takes no touches, nor
    // while a layer laid over the screens (a progress overlay) takes the touches meant for them.
    // sendKey and sendText do nothing then.
    bool keysReachScreens();

    // Rendering ---------------------------------------------------------------------------------------
    // Host hook: called (once per batch) when something needs drawing.
    void setRedrawRequest(std::function<void()> request) { m_redrawRequest = std::move(request); }
    void requestRedraw();
    void invalidateAll();
    // Lays out, then draws what changed since the last frame (everything when `full`) at the
    // painter's current transform (points → device). Returns the device rect that was redrawn.
    Rect renderFrame(Painter& painter, double scale, bool full);
    // Lays out and draws the whole window into a new image at `scale` (the profile's when 0).
    Image snapshot(double scale = 0);
    bool snapshotToPng(const std::string& path, double scale = 0);
    // Number of frames rendered (tests, benchmarks).
    int frameCount() const { return m_frames; }

    // Called by views.
    void viewWillBeRemoved(View* v);
    void forgetRecognizer(GestureRecognizer* g);
    void setFirstResponder(View* v);

private:
    // Escape that nothing on screen took: goes back one screen as the navigation bar's back button
    // does, in a sheet on top too; on a sheet's first page, closes the sheet as a swipe down would.
    // False when it did neither.
    bool escapeToPrevious();

    // Where Tab looks for fields: the view of the controller on top, or the whole window.
    View& focusScope();
    bool moveFocus(bool backward, bool wrap, bool fieldsOnly);
    // The focused stop is being taken out of the window.
    void keyFocusWillBeRemoved();
    // A field took the text, or gave it up with no other field taking it; a field being edited
    // was taken out of the window (after it gave the text up).
    void fieldDidBeginEditing(View& field);
    void fieldDidEndEditing(View& field);
    void editedFieldWasRemoved();
    // The stop the screen on top remembers as its focus, without a ring: where the keyboard takes up
    // on that screen again.
    void rememberStop(View& view);
    // A tap on `hit`: the stop it presses is where the keyboard takes up after what the press
    // brought (a question answered by a key), as a field clicked into is.
    void pointerPressed(View* hit);
    // Where the focus ring goes, in window points; empty when no stop shows it.
    Rect focusRingRect();
    void drawFocusRing(Painter& painter, const Rect& ring);
    void deliverTouch(TouchPhase phase);
    void recognizerRecognized(GestureRecognizer& g);
    void cancelViewTouches();

    DeviceProfile m_profile;
    EdgeInsets m_additionalInsets;
    UserInterfaceStyle m_systemStyle = UserInterfaceStyle::Light;
    Rect m_keyboardFrame;
    std::map<int, std::function<void(bool, Rect)>> m_keyboardObservers;
    int m_nextObserverId = 1;
    View* m_firstResponder = nullptr;
    platform::WeakPtr<View> m_keyFocus;
    struct FocusMemory;
    std::unique_ptr<FocusMemory> m_focusMemory;
    Rect m_drawnFocusRing; // device rect of the ring at the last frame
    bool m_pressingKey = false;

    std::unique_ptr<Touch> m_touch;
    std::vector<GestureRecognizer*> m_recognizers; // taking part in the current touch sequence
    bool m_viewTouchesCancelled = false;
    double m_lastTapTime = -1;
    Point m_lastTapPoint;
    int m_tapCount = 0;

    std::function<void()> m_redrawRequest;
    bool m_redrawPending = false;
    bool m_fullRedraw = true;
    Rect m_pendingDirty; // device rects of views removed since the last frame
    int m_frames = 0;
};

} // namespace platform::kit
