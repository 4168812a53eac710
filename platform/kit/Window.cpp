#include "platform/kit/Window.h"
#include "platform/kit/Animation_p.h"
#include "platform/kit/FocusMemory_p.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Presentation.h"
#include "platform/kit/ViewController.h"

namespace platform::kit {

namespace {
Window* g_keyWindow = nullptr;
// How far a touch may move and still be a tap, as a tap recogniser allows.
constexpr double kTapMovement = 10;
}

Window::Window(DeviceProfile profile)
    : m_profile(std::move(profile))
    , m_focusMemory(std::make_unique<FocusMemory>())
{
    setFrame({ { 0, 0 }, m_profile.screenSize });
    setBackgroundColor(Color::background());
    setWindowRecursive(this);
    if (!g_keyWindow)
        g_keyWindow = this;
}

Window::~Window()
{
    m_redrawRequest = nullptr;
    if (m_touch)
        m_touch.reset();
    m_recognizers.clear();
    m_keyFocus = {};
    m_focusMemory->retry.cancel();
    removeAllSubviews();
    removeAllAnimations();
    m_firstResponder = nullptr;
    m_window = nullptr;
    if (g_keyWindow == this)
        g_keyWindow = nullptr;
}

Window* Window::keyWindow() { return g_keyWindow; }
void Window::makeKey() { g_keyWindow = this; }

void Window::setProfile(DeviceProfile profile)
{
    m_profile = std::move(profile);
    setFrame({ { 0, 0 }, m_profile.screenSize });
    invalidateAll();
}

EdgeInsets Window::windowSafeAreaInsets() const
{
    EdgeInsets e = m_profile.safeArea;
    e.top += m_additionalInsets.top;
    e.left += m_additionalInsets.left;
    e.bottom += m_additionalInsets.bottom;
    e.right += m_additionalInsets.right;
    return e;
}

void Window::setAdditionalSafeAreaInsets(const EdgeInsets& e)
{
    m_additionalInsets = e;
    // Every view may see a new safe area.
    std::function<void(View*)> walk = [&](View* v) {
        v->safeAreaInsetsDidChange();
        v->setNeedsLayout();
        for (auto& s : v->subviews())
            walk(s.get());
    };
    walk(this);
}

void Window::setSystemStyle(UserInterfaceStyle s)
{
    if (s == m_systemStyle)
        return;
    UserInterfaceStyle before = effectiveUserInterfaceStyle();
    m_systemStyle = s;
    if (effectiveUserInterfaceStyle() != before)
        notifyStyleChange();
    invalidateAll();
}

void Window::showKeyboard()
{
    // A hardware keyboard types: nothing covers the window, so no screen makes room for it.
    if (!m_profile.hasSoftwareKeyboard())
        return;
    Size s = m_profile.screenSize;
    double h = m_profile.keyboardHeight + m_profile.safeArea.bottom;
    Rect end { 0, s.height - h, s.width, h };
    m_keyboardFrame = end;
    auto observers = m_keyboardObservers;
    for (auto& [id, fn] : observers)
        fn(true, end);
}

void Window::hideKeyboard()
{
    if (m_keyboardFrame.isEmpty())
        return;
    Size s = m_profile.screenSize;
    Rect end { 0, s.height, s.width, m_keyboardFrame.height() };
    m_keyboardFrame = {};
    auto observers = m_keyboardObservers;
    for (auto& [id, fn] : observers)
        fn(false, end);
}

int Window::addKeyboardObserver(std::function<void(bool, Rect)> observer)
{
    int id = m_nextObserverId++;
    m_keyboardObservers[id] = std::move(observer);
    return id;
}

void Window::removeKeyboardObserver(int id) { m_keyboardObservers.erase(id); }

void Window::setFirstResponder(View* v)
{
    if (v == m_firstResponder)
        return;
    View* old = m_firstResponder;
    m_firstResponder = v;
    if (v)
        setKeyFocus(nullptr);
    if (v)
        fieldDidBeginEditing(*v);
    else if (old)
        fieldDidEndEditing(*old);
    if (old)
        old->didResignFirstResponder();
    if (v && m_firstResponder == v)
        v->didBecomeFirstResponder();
}

void Window::viewWillBeRemoved(View* v)
{
    if (v->m_drawnSubtree.width() > 0)
        m_pendingDirty = m_pendingDirty.united(v->m_drawnSubtree);
    if (m_firstResponder && m_firstResponder->isDescendantOf(v)) {
        setFirstResponder(nullptr);
        editedFieldWasRemoved();
    }
    if (View* focus = m_keyFocus.get(); focus && (focus == v || focus->isDescendantOf(v)))
        keyFocusWillBeRemoved();
    if (m_touch && m_touch->view && m_touch->view->isDescendantOf(v))
        m_touch->view = nullptr;
    std::vector<GestureRecognizer*> keep;
    for (GestureRecognizer* g : m_recognizers) {
        if (g->view() && g->view()->isDescendantOf(v)) {
            if (g->isActive())
                g->touchCancelled(*m_touch);
            g->reset();
        } else {
            keep.push_back(g);
        }
    }
    m_recognizers = std::move(keep);
}

void Window::forgetRecognizer(GestureRecognizer* g)
{
    std::erase(m_recognizers, g);
}

// Input ------------------------------------------------------------------------------------------------------

void Window::sendTouch(TouchPhase phase, Point p)
{
    double now = animationNow();
    if (phase == TouchPhase::Began) {
        // The pointer takes over from the keyboard: no ring stays behind, and none comes back
        // by itself.
        if (!m_pressingKey) {
            setKeyFocus(nullptr);
            m_focusMemory->retry.cancel();
            // What each screen's taps pressed stays, for the keyboard to take up at later.
            auto screens = std::move(m_focusMemory->screens);
            *m_focusMemory = FocusMemory {};
            m_focusMemory->screens = std::move(screens);
        }
        if (m_touch)
            sendTouch(TouchPhase::Cancelled, m_touch->windowLocation);
        m_touch = std::make_unique<Touch>();
        m_touch->window = this;
        m_touch->windowLocation = m_touch->previousWindowLocation = m_touch->startWindowLocation = p;
        m_touch->timestamp = now;
        bool quick = m_lastTapTime >= 0 && now - m_lastTapTime < 0.35 && (p - m_lastTapPoint).length() < 20;
        m_tapCount = quick ? m_tapCount + 1 : 1;
        m_touch->tapCount = m_tapCount;
        m_touch->view = hitTest(p);
        m_viewTouchesCancelled = false;
        m_recognizers.clear();
        for (View* v = m_touch->view; v; v = v->superview())
            for (auto& g : v->gestureRecognizers())
                if (g->isEnabled()) {
                    g->reset();
                    // A recogniser may outlive this window (its view taken out and kept).
                    g->onRecognize = platform::guard(*this, [this](GestureRecognizer& winner) { recognizerRecognized(winner); });
                    m_recognizers.push_back(g.get());
                }
        deliverTouch(TouchPhase::Began);
        return;
    }
    if (!m_touch)
        return;
    m_touch->previousWindowLocation = m_touch->windowLocation;
    m_touch->windowLocation = p;
    m_touch->timestamp = now;
    // A tap, not a drag, presses what it began on: before it acts, as what it brings may cover it.
    if (phase == TouchPhase::Ended && !m_pressingKey && (p - m_touch->startWindowLocation).length() <= kTapMovement)
        pointerPressed(m_touch->view);
    deliverTouch(phase);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (phase == TouchPhase::Ended) {
            m_lastTapTime = now;
            m_lastTapPoint = p;
        }
        for (GestureRecognizer* g : m_recognizers)
            g->reset();
        m_recognizers.clear();
        m_touch.reset();
    }
}

void Window::deliverTouch(TouchPhase phase)
{
    m_touch->phase = phase;
    // Recognisers first (the innermost view's first), then the view itself.
    auto recognizers = m_recognizers;
    for (GestureRecognizer* g : recognizers) {
        if (!m_touch)
            return;
        if (std::find(m_recognizers.begin(), m_recognizers.end(), g) == m_recognizers.end())
            continue; // removed meanwhile
        if (g->state() == GestureState::Failed || g->state() == GestureState::Cancelled || g->state() == GestureState::Ended)
            continue;
        switch (phase) {
        case TouchPhase::Began:
            g->touchBegan(*m_touch);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            g->touchMoved(*m_touch);
            break;
        case TouchPhase::Ended:
            g->touchEnded(*m_touch);
            break;
        case TouchPhase::Cancelled:
            g->touchCancelled(*m_touch);
            break;
        }
    }
    if (!m_touch || m_viewTouchesCancelled || !m_touch->view)
        return;
    View* v = m_touch->view;
    switch (phase) {
    case TouchPhase::Began:
        v->touchesBegan(*m_touch);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        v->touchesMoved(*m_touch);
        break;
    case TouchPhase::Ended:
        v->touchesEnded(*m_touch);
        break;
    case TouchPhase::Cancelled:
        v->touchesCancelled(*m_touch);
        break;
    }
}

void Window::recognizerRecognized(GestureRecognizer& winner)
{
    for (GestureRecognizer* g : m_recognizers) {
        if (g == &winner || g->isFinished())
            continue;
        bool together = (winner.shouldRecognizeSimultaneously && winner.shouldRecognizeSimultaneously(winner, *g))
            || (g->shouldRecognizeSimultaneously && g->shouldRecognizeSimultaneously(*g, winner));
        if (together)
            continue;
        if (g->state() == GestureState::Possible)
            g->fail();
    }
    if (winner.cancelsTouchesInView)
        cancelViewTouches();
}

void Window::cancelViewTouches()
{
    if (!m_touch || m_viewTouchesCancelled)
        return;
    m_viewTouchesCancelled = true;
    if (View* v = m_touch->view) {
        TouchPhase phase = m_touch->phase;
        m_touch->phase = TouchPhase::Cancelled;
        v->touchesCancelled(*m_touch);
        if (m_touch)
            m_touch->phase = phase;
    }
}

void Window::sendScroll(Point p, Point delta)
{
    for (View* v = hitTest(p); v; v = v->superview())
        if (v->scrollWheel(delta))
            return;
}

void Window::sendText(const std::string& text)
{
    if (!keysReachScreens())
        return;
    if (m_firstResponder) {
        m_focusMemory->keyboardInUse = true;
        m_firstResponder->insertText(text);
        return;
    }
    settleFocus();
    View* focus = keyFocus();
    if (!focus)
        return;
    // Space presses the button that has the focus, unless letters went to it first: the learner
    // is typing, believing a field has the focus, and a space of that text must not press it.
    if (text != " ") {
        m_focusMemory->typedOnFocus = true;
        return;
    }
    if (!m_focusMemory->typedOnFocus && !focus->keyCommand("Space"))
        pressKeyFocus();
}

void Window::sendKey(const std::string& key)
{
    // Work that keeps touches away runs on: no key may close, press or change what waits for it.
    if (!keysReachScreens())
        return;
    const bool tab = key == "Tab" || key == "Shift+Tab";
    settleFocus();
    if (!m_firstResponder) {
        if (View* focus = keyFocus()) {
            if (focus->keyCommand(key))
                return;
            if (key == "Return") {
                pressKeyFocus();
                return;
            }
        }
        if (tab)
            focusNext(key == "Shift+Tab");
        else if (key == "Escape")
            escapeToPrevious();
        return;
    }
    m_focusMemory->keyboardInUse = true;
    if (key == "Backspace")
        m_firstResponder->deleteBackward();
    else if (!m_firstResponder->keyCommand(key)) {
        if (tab)
            focusNext(key == "Shift+Tab");
        else if (key == "Escape")
            escapeToPrevious();
    }
}

bool Window::escapeToPrevious()
{
    ViewController* root = rootViewController(*this);
    // Nothing closes or goes back under a mark laid over the screens, as no tap reaches them.
    if (!root || layerOverScreens(*this))
        return false;
    ViewController* top = root;
    while (top->presentedViewController() && !top->presentedViewController()->isBeingDismissed())
        top = top->presentedViewController();
    if (top != root && top->presentationController() && top->presentationController()->dismissByEscape())
        return true;
    // The stack whose top screen shows: one holding the tab bar alone goes back in the selected
    // tab's own stack. A screen with a back button of its own (one that asks first) or none is not
    // gone back from.
    NavigationController* navigation = nullptr;
    for (ViewController* at = top; at && !navigation; at = shownChild(*at))
        if (auto* stack = dynamic_cast<NavigationController*>(at); stack && stack->viewControllers().size() >= 2)
            navigation = stack;
    if (navigation) {
        NavigationItem& item = navigation->topViewController()->navigationItem();
        if (item.hidesBackButton || !item.leftItems().empty())
            navigation = nullptr;
    }
    // A page pushed inside a sheet goes back as its back button does; the sheet's first page closes it.
    if (!navigation && top != root && (top->modalPresentationStyle == ModalPresentationStyle::PageSheet || top->modalPresentationStyle == ModalPresentationStyle::Popover)) {
        // As a swipe down or a tap beside it: a sheet that may not go is only told of the attempt.
        auto* delegate = top->presentationDelegate;
        if (top->isModalInPresentation || (delegate && !delegate->presentationControllerShouldDismiss(*top))) {
            if (delegate)
                delegate->presentationControllerDidAttemptToDismiss(*top);
            return true;
        }
        top->dismissByUser();
        return true;
    }
    return navigation && navigation->popViewController(true);
}

// Rendering --------------------------------------------------------------------------------------------------

void Window::requestRedraw()
{
    if (m_redrawPending || !m_redrawRequest)
        return;
    m_redrawPending = true;
    m_redrawRequest();
}

void Window::invalidateAll()
{
    m_fullRedraw = true;
    requestRedraw();
}

Rect Window::renderFrame(Painter& painter, double, bool full)
{
    m_redrawPending = false;
    settleFocus();
    layoutIfNeeded();
    Rect dirty = m_pendingDirty;
    m_pendingDirty = {};
    prepareRender(painter.transform(), dirty);
    // The focus ring is drawn over everything, where it stood last time taken away.
    const Rect ring = focusRingRect();
    const Rect ringDevice = ring.isEmpty() ? Rect {} : painter.transform().apply(ring.insetBy(-4, -4));
    if (ringDevice != m_drawnFocusRing)
        dirty = dirty.united(m_drawnFocusRing).united(ringDevice);
    m_drawnFocusRing = ringDevice;
    Rect deviceBounds = painter.transform().apply(bounds());
    if (full || m_fullRedraw)
        dirty = deviceBounds;
    m_fullRedraw = false;
    dirty = dirty.intersection(deviceBounds);
    if (dirty.isEmpty())
        return {};
    // Whole device pixels, so antialiased edges are redrawn in full.
    double x0 = std::floor(dirty.minX()), y0 = std::floor(dirty.minY());
    dirty = Rect { x0, y0, std::ceil(dirty.maxX()) - x0, std::ceil(dirty.maxY()) - y0 };
    painter.save();
    painter.setStyle(effectiveUserInterfaceStyle());
    Rect clipInPoints = painter.transform().inverted().apply(dirty);
    painter.clipToRect(clipInPoints);
    // An opaque window background covers what was there; otherwise clear it first.
    if (backgroundColor().resolved(painter.style()).a < 1 || presentationAlpha() < 1 || cornerRadius() > 0)
        painter.fillPath(Path::rect(clipInPoints), Color::black(), BlendMode::Clear);
    render(painter, &dirty);
    if (!ring.isEmpty())
        drawFocusRing(painter, ring);
    painter.restore();
    ++m_frames;
    // Things drawn for the first time may have asked for layout while drawing; try again soon.
    if (needsLayout())
        requestRedraw();
    return dirty;
}

Image Window::snapshot(double scale)
{
    double s = scale > 0 ? scale : m_profile.scale;
    ImagePainter ip(bounds().size, s);
    renderFrame(ip.painter(), s, true);
    // Cached device rects now belong to this snapshot's scale: the next host frame redraws all.
    m_fullRedraw = true;
    return ip.finish();
}

bool Window::snapshotToPng(const std::string& path, double scale)
{
    return snapshot(scale).savePng(path);
}

} // namespace platform::kit
