#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateParts {
    int year = 1970;
    int month = 1; // 1…12
    int day = 1;   // 1…31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 5; // 1 = Sunday … 7 = Saturday
    bool operator==(const DateParts&) const = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// The Gregorian calendar in one time zone, with the first weekday of one locale. Moments are whole
// Unix seconds. Thread-safe: one calendar may be shared by every thread.
//
// Calendar arithmetic keeps the local time of day across daylight-saving changes: adding a day to
// 00:00 gives 00:00 of the next day, whether that day has 23, 24 or 25 hours.
class Calendar {
public:
    // `timeZoneId` empty: the device's zone (TZ, else the system's); `locale` empty: the device's.
    explicit Calendar(std::string_view timeZoneId = {}, std::string_view locale = {});
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    // The device's calendar. Tests replace it with setCurrent (nullptr restores the device's).
    static std::shared_ptr<const Calendar> current();
    static void setCurrent(std::shared_ptr<const Calendar> calendar);

    const std::string& timeZoneId() const;
    const std::string& locale() const;
    // 1 = Sunday … 7 = Saturday, as the locale's weeks begin.
    int firstWeekday() const;

    DateParts parts(int64_t t) const;
    int year(int64_t t) const;
    // The moment of a local date and time; nullopt when a field is out of range. A local time that a
    // daylight-saving change skips moves forward by the gap (02:30 in a gap from 02:00 to 03:00 gives
    // 03:30); a repeated local time gives its first occurrence.
    std::optional<int64_t> date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;
    // The moment of hour:minute:second on the local day of `t` (fields clamped to a time of day). A
    // local time that a daylight-saving change skips gives the next existing time, the first moment
    // after the gap (02:30 in a gap from 02:00 to 03:00 gives 03:00); a repeated local time gives
    // its first occurrence.
    int64_t nextExistingTime(int64_t t, int hour, int minute, int second = 0) const;

    int64_t startOfDay(int64_t t) const;
    int64_t addDays(int64_t t, int days) const;
    // Adds calendar months; the day is clamped to the length of the resulting month.
    int64_t addMonths(int64_t t, int months) const;
    // The first moment of the week holding `t`, weeks starting on firstWeekday().
    int64_t startOfWeek(int64_t t) const;
    // The zone's offset from UTC at `t`, daylight saving included.
    int secondsFromGMT(int64_t t) const;

    // "yyyy-MM-dd" of the local date of `t`.
    std::string formatDay(int64_t t) const;
    // The start of the day written "yyyy-MM-dd"; nullopt for anything else.
    std::optional<int64_t> parseDay(std::string_view text) const;
    // "HH:mm": 24-hour time of day, two digits each.
    std::string formatTime(int64_t t) const;
    std::optional<TimeOfDay> parseTime(std::string_view text) const;
    // The moment of the time written "HH:mm" on the local day of `day`; nullopt for bad text.
    std::optional<int64_t> timeOnDay(std::string_view text, int64_t day) const;

    // Any date pattern ("d MMMM yyyy"), month and day names in `locale` (empty: the calendar's).
    std::string format(int64_t t, std::string_view pattern, std::string_view locale = {}) const;
    std::optional<int64_t> parse(std::string_view text, std::string_view pattern, std::string_view locale = {}) const;
    // Formats with the locale's own pattern for the fields of `dateTemplate` ("d MMMM" gives
    // "14 December" in en-GB, "December 14" in en-US, "14. Dezember" in de).
    std::string formatFromTemplate(int64_t t, std::string_view dateTemplate, std::string_view locale = {}) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

inline std::shared_ptr<const Calendar> currentCalendar() { return Calendar::current(); }

// For tests: puts the process into a time zone for its lifetime: TZ (so the C library and SQLite's
// 'localtime' agree) and the current calendar. Not for use while other threads read the time zone.
class TimeZoneOverride {
public:
    explicit TimeZoneOverride(std::string_view timeZoneId, std::string_view locale = "en-US");
    ~TimeZoneOverride();
    TimeZoneOverride(const TimeZoneOverride&) = delete;
    TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;

private:
    std::optional<std::string> m_previousTz;
};

} // namespace platform
