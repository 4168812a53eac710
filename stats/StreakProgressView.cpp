/*
 * Draws the week as seven circles from per-day stats. setData turns each stat into a Day: it
 * classifies the day against today's start of day, maps the calendar weekday to a Monday-first
 * index, divides the memorized count by the goal, and then requests a redraw. draw reads those
 * Days with the cached palette for the current appearance and the short weekday names. It draws
 * nothing unless exactly seven Days are present.
 */
#include "stats/StreakProgressView.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/StringHelper.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Painter.h"
#include "platform/kit/TextLayout.h"

#include <array>
#include <cmath>
#include <numbers>

using namespace platform::kit;

StreakProgressView::StreakProgressView()
{
    dayTexts = StringHelper::localizedArray("stats_weekdays_short");
    setBackgroundColor(Color::clear());
}

double StreakProgressView::radius()
{
    // The radius scales with the label font size, so viewHeight and the drawing follow font
    // changes together.
    return Fonts::mediumSmallText().size * 1.1428;
}

double StreakProgressView::viewHeight()
{
    // Leaves 16 above the circle and 16 below it. The today triangle ends 12 below the circle,
    // leaving 4.
    return 2 * radius() + 16 + 8 + 8;
}

const StreakProgressView::Palette& StreakProgressView::palette(UserInterfaceStyle style)
{
    // One palette per appearance: a switch to dark must not keep the light colours.
    static std::array<std::optional<Palette>, 3> palettes;
    // Slots are indexed by the style's integer value, and draw only asks for Light or Dark. Each
    // palette is built once and never rebuilt.
    auto& slot = palettes[size_t(style)];
    if (!slot) {
        const Rgba accent = ColorScheme::mainAccent().resolved(style);
        Rgba half = accent;
        // The half accent is the accent with its alpha halved, for days with some but not all of
        // the goal.
        half.a *= 0.5f;
        slot = Palette { accent, half, ColorScheme::mainWhite().resolved(style), ColorScheme::chartCategoryWordNew().resolved(style),
            ColorScheme::textNormal().resolved(style) };
    }
    return *slot;
}

void StreakProgressView::setData(const std::vector<DataRepository::StatValue>& weekStats, std::optional<int64_t> dailyGoal,
    std::optional<int64_t> today)
{
    m_days.clear();
    const auto calendar = platform::Calendar::current();
    // Days are compared by start of day in the current calendar, so any moment of a day matches
    // that day.
    const int64_t todayStart = calendar->startOfDay(today.value_or(platform::currentClock().unixSeconds()));
    // A missing goal becomes 0, and a goal below 1 gives progress 0 for every day, so all circles
    // are outlined.
    const int64_t goal = dailyGoal.value_or(0);
    for (const auto& value : weekStats) {
        if (!value.periodStart)
            continue;
        const int64_t start = *value.periodStart;
        const int64_t dayStart = calendar->startOfDay(start);
        Day day;
        if (dayStart == todayStart)
            day.type = DayType::Today;
        else
            day.type = dayStart < todayStart ? DayType::Past : DayType::Future;
        const int w = calendar->parts(start).weekday;
        // Maps weekday values 2…7 to 0…5 and 1 to 6, to index the Monday-first dayTexts. For
        // example, w = 2 gives 0 and w = 1 gives 6.
        day.dayNum = w + 5 < 7 ? w + 5 : w - 2;
        // Progress is not capped: 15 words against a goal of 10 gives 1.5, drawn like 1.0, and 5
        // of 10 gives 0.5.
        day.goalProgress = goal >= 1 ? float(value.memorized) / float(goal) : 0.0f;
        m_days.push_back(day);
    }
    setNeedsDisplay();
}

void StreakProgressView::draw(Painter& painter)
{
    // Skipped stats without a period start leave fewer than seven Days, and then nothing is drawn
    // at all.
    if (m_days.size() != 7)
        return;
    const Palette& colors = palette(painter.style() == UserInterfaceStyle::Dark ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
    const Font font = Fonts::mediumSmallText();
    const double ps = font.size;
    const double r = radius();
    const double cy = r + 16;
    // Centres run from cy to width − cy in six equal steps, and gap is the space between
    // neighbouring circles. With r 16 (cy 32) and width 360, step is 49.33 and gap is 17.33.
    const double step = (bounds().width() - 2 * cy) / 6;
    const double gap = step - 2 * r;
    for (size_t i = 0; i < 7; ++i) {
        const Day& day = m_days[i];
        const double p = day.goalProgress;
        const Point centre { cy + step * double(i), cy };
        Path circle;
        circle.arc(centre, r, 0, 2 * std::numbers::pi);
        circle.close();
        Rgba labelColor;
        // Any progress fills the circle and uses white text: full accent at 1 or more, half accent
        // below 1. No progress draws a 2-point outline with normal text.
        if (p != 0) {
            painter.fillPath(circle, Color(p >= 1 ? colors.fullAccent : colors.halfAccent));
            labelColor = colors.white;
        } else {
            StrokeStyle outline;
            outline.width = 2;
            painter.strokePath(circle, Color(colors.outline), outline);
            labelColor = colors.text;
        }
        // A weekday index outside dayTexts, as with a short localized array, leaves the circle
        // without a label.
        if (day.dayNum >= 0 && size_t(day.dayNum) < dayTexts.size()) {
            TextLayoutOptions options;
            options.width = 2 * r;
            options.font = font;
            options.color = Color(labelColor);
            options.alignment = TextAlignment::Center;
            options.maxLines = 1;
            TextLayout layout { AttributedText(dayTexts[size_t(day.dayNum)]), options };
            // The baseline sits at cy + ps / 2 − 2, which puts the letters inside the circle.
            const double baseline = cy + ps / 2 - 2;
            // The layout box is the circle's width, and it is shifted up by its first baseline so
            // that the baseline lands on the computed line.
            painter.drawText(layout, { centre.x - r, baseline - layout.firstBaseline() });
        }
        if (day.type == DayType::Today) {
            Path triangle;
            // The triangle's tip sits 4 below the circle, and its 16-wide base sits 12 below.
            triangle.moveTo({ centre.x, cy + r + 4 });
            triangle.lineTo({ centre.x + 8, cy + r + 12 });
            triangle.lineTo({ centre.x - 8, cy + r + 12 });
            triangle.close();
            painter.fillPath(triangle, Color(colors.fullAccent));
        }
        if (i == 0)
            continue;
        const double u = m_days[i - 1].goalProgress;
        // A connector joins this circle to the previous one only when both days have progress. It
        // runs from the previous circle's right edge to this one's left edge.
        if (p == 0 || u == 0)
            continue;
        const double x0 = centre.x - step + r;
        const double x1 = centre.x - r;
        // When both days are in the same tier the connector is a solid 2-point line. Otherwise a
        // gradient runs from the previous day's colour on the left to this day's colour on the
        // right.
        if ((p >= 1) == (u >= 1)) {
            StrokeStyle line;
            line.width = 2;
            painter.drawLine({ x0, cy }, { x1, cy }, Color(p >= 1 ? colors.fullAccent : colors.halfAccent), line);
        } else {
            // The same 2-point band as the straight connector, centred on the circles' line.
            const Rgba from = p >= 1 ? colors.halfAccent : colors.fullAccent;
            const Rgba to = p >= 1 ? colors.fullAccent : colors.halfAccent;
            LinearGradient gradient { { x0, cy }, { x1, cy }, { { 0, Color(from) }, { 1, Color(to) } } };
            painter.save();
            painter.fillPath(Path::rect({ x0, cy - 1, gap, 2 }), gradient);
            painter.restore();
        }
    }
}
