#pragma once

#include "platform/kit/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RunLoop;
}

namespace platform::kit {

class View;
class Window;

// Drives a window as a person would, on the main run loop's virtual clock: taps, drags, typing,
// waiting; finds views; prints the tree; renders PNGs. For tests and screenshots. Over a desktop
// window on the real clock (a gallery's) it waits in real time instead.
class TestDriver {
public:
    explicit TestDriver(Window& window);

    Window& window() { return m_window; }

    // A tap at the centre of `view` (or a window point): down, then up 50 ms later.
    // False when the view is not on screen.
    bool tap(const View& view);
    void tap(Point windowPoint);
    // A finger pressed at `from` for `duration` seconds, then lifted.
    void press(Point windowPoint, double duration);
    // A drag through `points` (window coordinates): down at the first, `steps` moves between each
    // pair spread over `duration` seconds, up at the last (unless `lift` is false).
    void drag(const std::vector<Point>& points, int steps = 10, double duration = 0.3, bool lift = true);
    void drag(Point from, Point to, int steps = 10, double duration = 0.3) { drag({ from, to }, steps, duration); }
    // Text to the focused view, one character at a time; "\b" deletes backwards.
    void type(std::string_view text);
    // Moves the virtual clock on, running what falls due (animations, timers); on the real clock
    // runs the main loop for that long.
    void advance(double seconds);

    View* find(std::string_view accessibilityId) const;
    // The first view (depth first) whose accessibility text equals `text`.
    View* findText(std::string_view text) const;
    std::vector<View*> findAllText(std::string_view text) const;
    // The tree, one view per line, indented: class, frame, id, text, flags.
    std::string printTree() const;
    bool renderPng(const std::string& path, double scale = 0);

private:
    Window& m_window;
};

} // namespace platform::kit
