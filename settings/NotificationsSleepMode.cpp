#include "settings/NotificationsSleepMode.h"

#include "core/Localization.h"

#include <optional>
#include <string_view>
#include <utility>

namespace {

struct HoursAndMinutes {
    int hours;
    int minutes;
};

// Digits up to `limit`; nothing for an empty text, a character that is no ASCII digit or a value
// above the limit (however many digits it has).
std::optional<int> boundedNumber(std::string_view digits, int limit)
{
    if (digits.empty())
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<HoursAndMinutes> parseTimeOfDay(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto hours = boundedNumber(text.substr(0, colon), 23);
    auto minutes = boundedNumber(text.substr(colon + 1), 59);
    if (!hours || !minutes)
        return std::nullopt;
    return HoursAndMinutes { *hours, *minutes };
}

// The text when it is a time of day, else the default; with its numbers.
std::pair<std::string, HoursAndMinutes> checked(std::string text, const char* fallback)
{
    if (auto parsed = parseTimeOfDay(text))
        return { std::move(text), *parsed };
    return { fallback, *parseTimeOfDay(fallback) };
}

} // namespace

NotificationsSleepMode::NotificationsSleepMode(bool enabled, std::string start, std::string end)
    : enabled(enabled)
{
    auto [startText, startTime] = checked(std::move(start), kDefaultStart);
    auto [endText, endTime] = checked(std::move(end), kDefaultEnd);
    this->start = std::move(startText);
    this->end = std::move(endText);
    startHours = startTime.hours;
    startMinutes = startTime.minutes;
    endHours = endTime.hours;
    endMinutes = endTime.minutes;
}

std::string NotificationsSleepMode::description() const
{
    if (enabled)
        return start + " - " + end;
    return localized("settings_notifications_sleep_mode_off");
}
