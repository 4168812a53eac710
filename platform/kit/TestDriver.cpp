/*
 * Drives a Window the way a person would: it sends synthetic touches, keys and text, and moves the
 * main run loop on between steps so timers and animations fire in between. Each gesture first lays
 * the window out, so hit-testing uses current frames. Each gesture ends by running the loop until
 * it is idle, so handlers posted by the gesture have run before the caller checks the result.
 * advance either steps the virtual clock or really runs the loop for the wait. Lookups and
 * printTree walk the window's subview tree depth first, parents before children, reading
 * accessibility text and identifiers.
 */
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace platform::kit {

TestDriver::TestDriver(Window& window)
    : m_window(window)
{
}

void TestDriver::advance(double s)
{
    RunLoop& loop = mainLoop();
    // Under a VirtualClock the wait is instantaneous and only the due work runs; every other clock
    // takes the real-time branch.
    if (dynamic_cast<const VirtualClock*>(&loop.clock())) {
        loop.advance(seconds(s));
    } else {
        // A desktop window on the real clock (a gallery staging its page): the time passes for
        // real while the loop runs what falls due.
        const Cancellable stop = loop.postAfter(seconds(std::max(0.0, s)), [&loop] { loop.quit(); });
        loop.run();
        // Cancelling after run returns keeps a still-pending quit from ending some later run of
        // the loop.
        stop.cancel();
    }
    // Work run during the wait may have changed frames; laying out here keeps the next hit-test
    // accurate.
    m_window.layoutIfNeeded();
    // As the frame drawn after the wait would.
    m_window.settleFocus();
}

static bool isShown(const View& v)
{
    // A view counts as shown only if it and every ancestor are visible with alpha above 0.01. A
    // view at alpha 0.005, or one under a hidden superview, fails. Its position on screen is not
    // checked.
    for (const View* x = &v; x; x = x->superview())
        if (x->isHidden() || x->alpha() <= 0.01)
            return false;
    return true;
}

bool TestDriver::tap(const View& view)
{
    // Refuses views in another window as well as hidden or transparent ones, sending no touch in
    // either case.
    if (view.window() != &m_window || !isShown(view))
        return false;
    m_window.layoutIfNeeded();
    // A null target converts the centre into the window coordinates that the point overload
    // expects.
    tap(view.convertTo(view.bounds().center(), nullptr));
    return true;
}

void TestDriver::tap(Point p)
{
    m_window.layoutIfNeeded();
    m_window.sendTouch(TouchPhase::Began, p);
    // The 50 ms wait goes through advance, so work that falls due between down and up runs first.
    advance(0.05);
    m_window.sendTouch(TouchPhase::Ended, p);
    mainLoop().runUntilIdle();
}

void TestDriver::press(Point p, double duration)
{
    m_window.layoutIfNeeded();
    m_window.sendTouch(TouchPhase::Began, p);
    advance(duration);
    m_window.sendTouch(TouchPhase::Ended, p);
    mainLoop().runUntilIdle();
}

void TestDriver::drag(const std::vector<Point>& points, int steps, double duration, bool lift)
{
    if (points.empty())
        return;
    m_window.layoutIfNeeded();
    // Example: three points with steps 10 and duration 0.3 give 2 segments, so each of the 20
    // moves waits 0.015 s. Because i reaches steps, the last move of each segment lands exactly on
    // its end point. A single point gives no moves, only down and up.
    steps = std::max(1, steps);
    size_t segments = points.size() > 1 ? points.size() - 1 : 1;
    double stepTime = duration / double(segments * size_t(steps));
    m_window.sendTouch(TouchPhase::Began, points.front());
    for (size_t s = 1; s < points.size(); ++s) {
        Point a = points[s - 1], b = points[s];
        for (int i = 1; i <= steps; ++i) {
            advance(stepTime);
            m_window.sendTouch(TouchPhase::Moved, a + (b - a) * (double(i) / steps));
        }
    }
    // With lift false the finger stays down, so a test can inspect the view mid-drag.
    if (lift)
        m_window.sendTouch(TouchPhase::Ended, points.back());
    mainLoop().runUntilIdle();
}

void TestDriver::type(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // Backspace and newline bytes become key events, not text.
        if (text[i] == '\b') {
            m_window.sendKey("Backspace");
            ++i;
            continue;
        }
        if (text[i] == '\n') {
            m_window.sendKey("Return");
            ++i;
            continue;
        }
        // One UTF-8 character at a time.
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets how long the sequence is: from 0xF0 up it is 4 bytes, from 0xE0 up 3,
        // from 0xC0 up 2, and anything else 1. A two-byte character therefore goes out as one
        // string. substr stops at the end of text.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        m_window.sendText(std::string(text.substr(i, len)));
        i += len;
    }
    mainLoop().runUntilIdle();
}

View* TestDriver::find(std::string_view id) const
{
    return m_window.viewWithAccessibilityIdentifier(id);
}

std::vector<View*> TestDriver::findAllText(std::string_view text) const
{
    std::vector<View*> out;
    // Preorder walk that includes the window itself, so findText returns the first match in that
    // order.
    std::function<void(View*)> walk = [&](View* v) {
        if (v->accessibilityText() == text)
            out.push_back(v);
        for (auto& s : v->subviews())
            walk(s.get());
    };
    walk(&m_window);
    return out;
}

View* TestDriver::findText(std::string_view text) const
{
    auto all = findAllText(text);
    return all.empty() ? nullptr : all.front();
}

std::string TestDriver::printTree() const
{
    std::string out;
    std::function<void(const View*, int)> walk = [&](const View* v, int depth) {
        // Two spaces per level of depth; id, text and alpha are printed only when they differ from
        // empty or 1.
        out.append(size_t(depth) * 2, ' ');
        out += v->className();
        out += ' ' + toString(v->frame());
        if (!v->accessibilityIdentifier().empty())
            out += " id=" + v->accessibilityIdentifier();
        std::string text = v->accessibilityText();
        if (!text.empty())
            out += " \"" + text + "\"";
        if (v->isHidden())
            out += " hidden";
        if (v->alpha() < 1) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " alpha=%.2g", v->alpha());
            out += buf;
        }
        if (!v->transform().isIdentity())
            out += " transformed";
        out += '\n';
        for (auto& s : v->subviews())
            walk(s.get(), depth + 1);
    };
    walk(&m_window, 0);
    return out;
}

bool TestDriver::renderPng(const std::string& path, double scale)
{
    return m_window.snapshotToPng(path, scale);
}

} // namespace platform::kit
