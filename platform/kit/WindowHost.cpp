#include "platform/kit/WindowHost.h"
#include "platform/kit/Application.h"
#include "platform/kit/QtPainter_p.h"
#include "platform/kit/QtBridge_p.h"
#include "platform/kit/Window.h"

#include "platform/base/RunLoop.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace platform::kit {

namespace {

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
        switch (e->key()) {
        case Qt::Key_Backspace:
            m_window.sendKey("Backspace");
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_window.sendKey("Return");
            break;
        case Qt::Key_Escape:
            m_window.sendKey("Escape");
            break;
        case Qt::Key_Tab:
            m_window.sendKey("Tab");
            break;
        case Qt::Key_Left:
            m_window.sendKey("Left");
            break;
        case Qt::Key_Right:
            m_window.sendKey("Right");
            break;
        case Qt::Key_Up:
            m_window.sendKey("Up");
            break;
        case Qt::Key_Down:
            m_window.sendKey("Down");
            break;
        default:
            if (!e->text().isEmpty() && e->text().at(0).isPrint())
                m_window.sendText(e->text().toStdString());
        }
        pump();
    }

public:
    // Runs what the main loop has due and sets the timer for the next task.
    void pump()
    {
        RunLoop& loop = mainLoop();
        loop.runDue();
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
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pump(); });
    }

private:
    platform::kit::Window& m_window;
    QImage m_buffer;
    QTimer m_timer;
};

} // namespace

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

int WindowHost::exec()
{
    show();
    return QGuiApplication::exec();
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

void WindowHost::quit()
{
    QGuiApplication::quit();
}

} // namespace platform::kit
