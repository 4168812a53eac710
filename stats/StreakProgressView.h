#pragma once

#include "persistence/repository/DataRepository.h"
#include "platform/kit/Color.h"
#include "platform/kit/View.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The current week as seven day circles: filled by the day's share of the daily goal (half the
// accent for part of it, the accent for all of it), outlined on days without words, joined where
// neighbouring days both have progress, and today marked by a triangle below. Owned by its
// superview; main thread.
class StreakProgressView : public platform::kit::View {
public:
    enum class DayType { Past, Today, Future };

    struct Day {
        int dayNum = 0; // Monday 0 … Sunday 6
        float goalProgress = 0;
        DayType type = DayType::Past;
        bool operator==(const Day&) const = default;
    };

    StreakProgressView();
    const char* className() const override { return "StreakProgressView"; }

    // Short weekday names, Monday first.
    std::vector<std::string> dayTexts;
    const std::vector<Day>& days() const { return m_days; }

    // One value per day of the week, in the week's order; values without a period start are left out.
    // `today` is any moment of the day marked as today; nothing: today by the current clock.
    void setData(const std::vector<DataRepository::StatValue>& weekStats, std::optional<int64_t> dailyGoal,
        std::optional<int64_t> today = std::nullopt);

    // Sizes shared by every streak view, from the label font.
    static double radius();
    static double viewHeight();

    // The colours of one appearance, made the first time that appearance draws.
    struct Palette {
        platform::kit::Rgba fullAccent;
        platform::kit::Rgba halfAccent;
        platform::kit::Rgba white;
        platform::kit::Rgba outline;
        platform::kit::Rgba text;
    };
    static const Palette& palette(platform::kit::UserInterfaceStyle style);

    void draw(platform::kit::Painter& painter) override;

private:
    std::vector<Day> m_days;
};
