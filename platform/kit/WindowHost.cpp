#include "platform/kit/WindowHost.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/Application.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/QtBackend_p.h"
#include "platform/kit/TextInput.h"
#include "platform/kit/Window.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointF>
#include <QRasterWindow>
#include <QRectF>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform::kit {

namespace {

// The kit's name for a key press that is a command ("Shift+Left", "Ctrl+C", ...): what
// Window::sendKey passes on to the focused view. Empty for keys that type text or do nothing.
std::string keyCommandName(const QKeyEvent& e)
{
    // The desktop's own clipboard bindings first (they follow the keyboard layout).
    if (e.matches(QKeySequence::Copy))
        return "Ctrl+C";
    if (e.matches(QKeySequence::Cut))
        return "Ctrl+X";
    if (e.matches(QKeySequence::Paste))
        return "Ctrl+V";
    if (e.matches(QKeySequence::SelectAll))
        return "Ctrl+A";
    Qt::KeyboardModifiers mods = e.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    bool shift = mods & Qt::ShiftModifier;
    bool ctrl = mods & Qt::ControlModifier;
    bool other = mods & (Qt::AltModifier | Qt::MetaModifier);
    if (other)
        return {};
    if (ctrl && !shift) {
        switch (e.key()) {
        case Qt::Key_A:
            return "Ctrl+A";
        case Qt::Key_C:
            return "Ctrl+C";
        case Qt::Key_V:
            return "Ctrl+V";
        case Qt::Key_X:
            return "Ctrl+X";
        default:
            break;
        }
    }
    switch (e.key()) {
    case Qt::Key_Backspace:
        return "Backspace";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "Return";
    case Qt::Key_Escape:
        return "Escape";
    case Qt::Key_Tab:
        return ctrl ? std::string() : shift ? "Shift+Tab" : "Tab";
    case Qt::Key_Backtab: // Shift-Tab, as most desktops send it
        return ctrl ? std::string() : "Shift+Tab";
    case Qt::Key_Delete:
        return ctrl || shift ? std::string() : "Delete";
    case Qt::Key_PageUp:
        return ctrl || shift ? std::string() : "PageUp";
    case Qt::Key_PageDown:
        return ctrl || shift ? std::string() : "PageDown";
    default:
        break;
    }
    // Caret movement; Shift extends the selection. Ctrl+Home and Ctrl+End go to the ends as well.
    const char* move = nullptr;
    switch (e.key()) {
    case Qt::Key_Left:
        move = ctrl ? nullptr : "Left";
        break;
    case Qt::Key_Right:
        move = ctrl ? nullptr : "Right";
        break;
    case Qt::Key_Up:
        move = ctrl ? nullptr : "Up";
        break;
    case Qt::Key_Down:
        move = ctrl ? nullptr : "Down";
        break;
    case Qt::Key_Home:
        move = "Home";
        break;
    case Qt::Key_End:
        move = "End";
        break;
    default:
        break;
    }
    if (!move)
        return {};
    return shift ? std::string("Shift+") + move : std::string(move);
}

// Whether a key press's text is something to type (not a control character). Judged by its first
// character as a whole: one outside the basic plane arrives as a surrogate pair.
bool typesText(const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    return !characters.isEmpty() && QChar::isPrint(char32_t(characters.front()));
}

// The desktop window: draws the kit window into a bitmap (redrawing only what changed) and shows
// it scaled; turns mouse, wheel and keys into touches, scrolling and typing.
class HostWindow final : public QRasterWindow {
public:
    explicit HostWindow(platform::kit::Window& window)
        : m_window(window)
    {
    }

    double viewScale = 1; // desktop pixels (logical) per point

protected:
    void paintEvent(QPaintEvent*) override
    {
        double dpr = devicePixelRatio();
        QSize pixels(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
        bool full = false;
        if (m_buffer.size() != pixels) {
            m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            setKitResolution(m_buffer);
            m_buffer.fill(Qt::black);
            full = true;
        }
        {
            QPainter p(&m_buffer);
            QtPainter kit(p, &m_buffer);
            kit.scale(viewScale * dpr, viewScale * dpr);
            m_window.renderFrame(kit, viewScale * dpr, full);
        }
        QPainter out(this);
        out.drawImage(QRectF(0, 0, width(), height()), m_buffer);
    }

    Point toPoints(QPointF p) const { return { p.x() / viewScale, p.y() / viewScale }; }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Began, toPoints(e->position()));
        pump();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Moved, toPoints(e->position()));
        pump();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Ended, toPoints(e->position()));
        pump();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        QPointF delta = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) / viewScale : QPointF(e->angleDelta()) / 120.0 * 40.0;
        // Turning the wheel towards you moves the content up, as a finger dragging upwards would.
        m_window.sendScroll(toPoints(e->position()), { -delta.x(), -delta.y() });
        pump();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Ctrl+Q ends the program as the close button does.
        const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        if (e->matches(QKeySequence::Quit) || (e->key() == Qt::Key_Q && mods == Qt::ControlModifier)) {
            close();
            return;
        }
        std::string command = keyCommandName(*e);
        if (!command.empty())
            m_window.sendKey(command);
        else if (typesText(e->text()))
            m_window.sendText(e->text().toStdString());
        pump();
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod) {
            inputMethodEvent(static_cast<QInputMethodEvent&>(*e));
            pump();
            return true;
        }
        if (e->type() == QEvent::InputMethodQuery) {
            inputMethodQuery(static_cast<QInputMethodQueryEvent&>(*e));
            return true;
        }
        return QRasterWindow::event(e);
    }

    TextInput* focusedInput() const { return dynamic_cast<TextInput*>(m_window.firstResponder()); }

    // Composition: the preedit string shows as the input's marked text; a commit string is typed.
    void inputMethodEvent(QInputMethodEvent& e)
    {
        // Composed text is typed as keys are: not into a field under work that holds off touches.
        if (!m_window.keysReachScreens())
            return;
        std::string commit = e.commitString().toStdString();
        std::string preedit = e.preeditString().toStdString();
        TextInput* input = focusedInput();
        if (!input) {
            if (!commit.empty())
                m_window.sendText(commit);
            return;
        }
        if (!commit.empty())
            input->insertText(commit); // replaces what was marked
        if (!preedit.empty())
            input->setMarkedText(preedit);
        else if (!input->markedText().empty())
            input->setMarkedText(""); // composition cancelled
    }

    void inputMethodQuery(QInputMethodQueryEvent& e)
    {
        TextInput* input = focusedInput();
        bool enabled = input && input->isEnabled() && input->isEditable;
        Qt::InputMethodQueries queries = e.queries();
        if (queries & Qt::ImEnabled)
            e.setValue(Qt::ImEnabled, enabled);
        if (!enabled)
            return;
        if (queries & Qt::ImCursorRectangle) {
            // The candidate list opens by the input.
            Rect r = input->convertTo(input->bounds(), nullptr);
            e.setValue(Qt::ImCursorRectangle, QRectF(r.x() * viewScale, r.y() * viewScale, r.width() * viewScale, r.height() * viewScale));
        }
        if (queries & Qt::ImHints) {
            Qt::InputMethodHints hints = Qt::ImhNone;
            if (input->isSecureTextEntry())
                hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
            if (input->keyboardType == KeyboardType::NumberPad)
                hints |= Qt::ImhDigitsOnly;
            else if (input->keyboardType == KeyboardType::DecimalPad)
                hints |= Qt::ImhFormattedNumbersOnly;
            else if (input->keyboardType == KeyboardType::EmailAddress)
                hints |= Qt::ImhEmailCharactersOnly;
            e.setValue(Qt::ImHints, int(hints));
        }
    }

    // The input method asks again whenever the focused view changes.
    void noticeFocusChange()
    {
        View* focus = m_window.firstResponder();
        if (focus == m_lastFocus)
            return;
        m_lastFocus = focus;
        if (QInputMethod* im = QGuiApplication::inputMethod()) {
            im->reset();
            im->update(Qt::ImQueryAll);
        }
    }

public:
    // Runs what the main loop has due and sets the timer for the next task.
    void pump()
    {
        RunLoop& loop = mainLoop();
        loop.runDue();
        noticeFocusChange();
        auto next = loop.nextDue();
        if (!next) {
            m_timer.stop();
            return;
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - loop.clock().monotonic());
        m_timer.start(int(std::clamp<int64_t>(wait.count(), 0, 1000)));
    }

    void startPump()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer is this window's member: it stops firing when the window goes.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pump(); });
    }

private:
    platform::kit::Window& m_window;
    View* m_lastFocus = nullptr;
    QImage m_buffer;
    QTimer m_timer;
};

// The first thing of the window's close, before anyone else sees it: the program begins to end, so
// long work on other threads gives up while the close is carried out (the event filter installed
// last runs first).
class ShutdownOnClose final : public QObject {
public:
    explicit ShutdownOnClose(QObject& window)
        : QObject(&window)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            platform::beginShutdown();
        return false;
    }
};

// SIGTERM (a logout, a service manager), SIGINT and SIGHUP end the program as closing its window
// does. The handler only marks the end and writes a byte into a pipe; the desktop loop reads it and
// closes the windows on the main thread.
int g_signalPipe[2] = { -1, -1 };

extern "C" void onTerminationSignal(int)
{
    const int saved = errno;
    platform::beginShutdown();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void closeHostWindows();

bool installTerminationHandlers()
{
    static const bool installed = [] {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : { SIGTERM, SIGINT, SIGHUP })
            ::sigaction(signal, &action, nullptr);
        return true;
    }();
    return installed;
}

// The desktop loop reads the signal pipe and closes the windows on the main thread.
void followTerminationSignals()
{
    static bool following = false;
    if (following || !installTerminationHandlers())
        return;
    following = true;
    // Lives for the process, as the handlers do.
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[64];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) { }
        closeHostWindows();
    });
}

// Closes every host window still open, as the desktop's close button does; the loop ends with the
// last one. Ends the loop itself when none was open.
void closeHostWindows()
{
    bool closed = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* host = dynamic_cast<HostWindow*>(window);
        if (host && host->isVisible()) {
            host->close();
            closed = true;
        }
    }
    if (!closed)
        QGuiApplication::quit();
}

} // namespace

// WindowLifecycle.cpp: reports the window's lifecycle to the handler set on WindowHost.
void watchWindowLifecycle(QWindow& window);

struct WindowHost::Impl {
    Window& window;
    std::unique_ptr<HostWindow> host;
};

WindowHost::WindowHost(Window& window, const char* title)
    : m(std::make_unique<Impl>(Impl { window, nullptr }))
{
    Application::ensure();
    mainLoop().bindToCurrentThread();
    m->host = std::make_unique<HostWindow>(window);
    HostWindow* host = m->host.get();
    host->setTitle(QString::fromUtf8(title));
    Size points = window.profile().screenSize;
    double scale = 1;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect avail = screen->availableGeometry();
        scale = std::min({ 1.0, avail.height() * 0.92 / points.height, avail.width() * 0.92 / points.width });
    }
    host->viewScale = scale;
    QSize size(int(std::lround(points.width * scale)), int(std::lround(points.height * scale)));
    host->setMinimumSize(size);
    host->setMaximumSize(size);
    host->resize(size);
    host->startPump();
    watchWindowLifecycle(*host);
    host->installEventFilter(new ShutdownOnClose(*host));
    window.setRedrawRequest([host] { host->update(); });
    // Tasks posted from any thread wake the desktop loop, which then runs them on this thread.
    mainLoop().setWakeup([host] {
        QMetaObject::invokeMethod(host, [host] { host->pump(); }, Qt::QueuedConnection);
    });
    window.invalidateAll();
}

WindowHost::~WindowHost()
{
    mainLoop().setWakeup(nullptr);
    m->window.setRedrawRequest(nullptr);
}

void WindowHost::show()
{
    m->host->show();
    m->host->pump();
}

void WindowHost::catchTerminationSignals() { installTerminationHandlers(); }

int WindowHost::exec()
{
    followTerminationSignals();
    show();
    // A signal (or a close) that came while the program was starting: the loop does not run.
    const int status = platform::isShuttingDown() ? 0 : QGuiApplication::exec();
    // Ended by quit(): the window still closes, so whoever follows its lifecycle sees the end (the
    // reminders are set, the pending saves made) as after the close button.
    if (m->host->isVisible())
        m->host->close();
    return status;
}

bool WindowHost::grabToPng(const std::string& path) const
{
    QScreen* screen = m->host->screen();
    if (!screen)
        return false;
    QPixmap shot = screen->grabWindow(m->host->winId());
    if (shot.isNull())
        return false;
    return shot.save(QString::fromStdString(path), "PNG");
}

void WindowHost::bringToFront()
{
    if (!QGuiApplication::instance())
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* host = dynamic_cast<HostWindow*>(window);
        if (!host)
            continue;
        host->setWindowStates(host->windowStates() & ~Qt::WindowMinimized);
        if (!host->isVisible())
            host->show();
        host->raise();
        host->requestActivate();
    }
}

UserInterfaceStyle WindowHost::desktopStyle()
{
    Application::ensure();
    QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light;
}

void WindowHost::quit()
{
    platform::beginShutdown();
    QGuiApplication::quit();
}

} // namespace platform::kit
