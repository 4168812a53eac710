#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"

#include <initializer_list>

namespace platform::kit {

// What the value controls (switch, stepper, segmented control, check box) draw alike.

// The track of a switch that is off.
inline const Color kOffTrack = Color::dynamic(Color::hex(0xE9E9EA), Color::hex(0x39393D));
// The rounded background of a stepper or segmented control.
inline const Color kGroupFill = Color::dynamic(Color::hex(0x767680, 0.12), Color::hex(0x767680, 0.24));

// A round-capped line through `points` (a minus, a plus, a check mark).
inline void strokePolyline(Painter& p, std::initializer_list<Point> points, const Color& c, double width)
{
    Path path;
    bool first = true;
    for (Point pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    StrokeStyle s;
    s.width = width;
    s.cap = LineCap::Round;
    s.join = LineJoin::Round;
    p.strokePath(path, c, s);
}

} // namespace platform::kit
