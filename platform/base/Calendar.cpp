/*
 * Wraps one ICU Gregorian calendar per Calendar, set up with a time zone, a locale and fixed rules
 * for skipped and repeated local times. Every operation that touches the ICU calendar locks the
 * Impl's mutex, since each call overwrites that calendar's time or fields before reading results
 * back. Moments are whole Unix seconds, turned into ICU's milliseconds and back at the edge. A
 * process-wide current calendar is built lazily and can be swapped. TimeZoneOverride sets both the
 * TZ variable and that current calendar, and puts them back when it is destroyed.
 */
#include "platform/base/Calendar.h"

#include "platform/base/Text.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

// ICU's UDate counts milliseconds, so a Unix second is multiplied by this and a UDate is divided
// by it.
constexpr double kMillis = 1000.0;

// An empty id gives the root locale. A BCP 47 tag such as "en-GB" is tried first, and ICU's own id
// syntax ("en_GB") is the fallback when the tag fails or comes back bogus.
icu::Locale makeLocale(std::string_view id)
{
    if (id.empty())
        return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale tagged = icu::Locale::forLanguageTag(std::string(id), status);
    if (U_SUCCESS(status) && !tagged.isBogus())
        return tagged;
    return icu::Locale(std::string(id).c_str());
}

// The zone's ICU id in UTF-8, or "GMT" after the constructor's fallback.
std::string zoneName(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    zone.getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

int64_t toSeconds(UDate d)
{
    // Floor rather than truncation keeps moments before the epoch correct: -1500 ms gives -2
    // seconds, not -1.
    return static_cast<int64_t>(std::floor(d / kMillis));
}

UDate toUDate(int64_t t)
{
    return static_cast<double>(t) * kMillis;
}

// Reads exactly `count` leading ASCII digits: with count 4, "2024-01" gives 2024. Returns false
// when `s` is too short or holds a non-digit; `value` may then hold a partial number.
bool readDigits(std::string_view s, size_t count, int& value)
{
    if (s.size() < count)
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

// The one ICU calendar is mutable state reused by every call, hence the mutex; firstWeekday is
// read once at construction.
struct Calendar::Impl {
    mutable std::mutex mutex;
    std::unique_ptr<icu::GregorianCalendar> calendar;
    std::string zoneId;
    std::string localeId;
    int firstWeekday = 1;

    // Callers hold the mutex.
    void setTime(int64_t t) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(t), status);
    }
    int64_t time() const
    {
        UErrorCode status = U_ZERO_ERROR;
        return toSeconds(calendar->getTime(status));
    }
    int get(UCalendarDateFields field) const
    {
        UErrorCode status = U_ZERO_ERROR;
        return calendar->get(field, status);
    }
    // Reads the local date of `t`, then rebuilds that date at 00:00:00. clear() drops every field
    // computed from the earlier time, so only the fields set next decide the result. A skipped
    // midnight resolves by the skipped-wall-time option the constructor sets.
    int64_t startOfDayLocked(int64_t t) const
    {
        setTime(t);
        const int y = get(UCAL_YEAR), mo = get(UCAL_MONTH), d = get(UCAL_DATE);
        calendar->clear();
        calendar->set(y, mo, d, 0, 0, 0);
        return time();
    }
};

Calendar::Calendar(std::string_view timeZoneId, std::string_view locale)
    : m(std::make_unique<Impl>())
{
    std::unique_ptr<icu::TimeZone> zone;
    if (timeZoneId.empty()) {
        zone.reset(icu::TimeZone::detectHostTimeZone());
    } else {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(timeZoneId))));
        // createTimeZone returns ICU's unknown zone rather than null for an unrecognised id, so
        // this comparison catches a bad id and falls back to GMT.
        if (*zone == icu::TimeZone::getUnknown())
            zone.reset(icu::TimeZone::getGMT()->clone());
    }
    m->zoneId = zoneName(*zone);
    m->localeId = locale.empty() ? text::currentLocale() : std::string(locale);
    UErrorCode status = U_ZERO_ERROR;
    // This ICU constructor adopts the zone pointer, hence release(). If construction fails, a GMT
    // calendar in the default locale replaces it.
    m->calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), makeLocale(m->localeId), status);
    if (U_FAILURE(status))
        m->calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    // Lenient so that adding to fields rolls over into larger ones. Repeated local times take
    // their first occurrence, and skipped ones move forward by the gap, as date() promises.
    m->calendar->setLenient(true);
    m->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    m->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    // ICU numbers weekdays 1 = Sunday … 7 = Saturday, the same scheme as DateParts.weekday.
    m->firstWeekday = static_cast<int>(m->calendar->getFirstDayOfWeek(status));
}

Calendar::~Calendar() = default;

namespace {
std::mutex g_currentMutex;
// Null until the first current() call. setCurrent(nullptr) makes the next call build a fresh
// device calendar.
std::shared_ptr<const Calendar> g_current;
} // namespace

std::shared_ptr<const Calendar> Calendar::current()
{
    std::lock_guard lock(g_currentMutex);
    if (!g_current)
        g_current = std::make_shared<Calendar>();
    return g_current;
}

void Calendar::setCurrent(std::shared_ptr<const Calendar> calendar)
{
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(calendar);
}

const std::string& Calendar::timeZoneId() const { return m->zoneId; }
const std::string& Calendar::locale() const { return m->localeId; }
int Calendar::firstWeekday() const { return m->firstWeekday; }

DateParts Calendar::parts(int64_t t) const
{
    std::lock_guard lock(m->mutex);
    m->setTime(t);
    // ICU months run 0…11, hence the +1.
    return DateParts {
        m->get(UCAL_YEAR), m->get(UCAL_MONTH) + 1, m->get(UCAL_DATE),
        m->get(UCAL_HOUR_OF_DAY), m->get(UCAL_MINUTE), m->get(UCAL_SECOND), m->get(UCAL_DAY_OF_WEEK),
    };
}

int Calendar::year(int64_t t) const
{
    return parts(t).year;
}

std::optional<int64_t> Calendar::date(int year, int month, int day, int hour, int minute, int second) const
{
    // Only the day's upper bound depends on the month, so it is checked after this. A second of 60
    // is rejected.
    if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::lock_guard lock(m->mutex);
    m->calendar->clear();
    // Setting the first of the month lets getActualMaximum report that month's length. February
    // 2023 gives 28, so date(2023, 2, 29) returns nullopt instead of rolling leniently to 1 March.
    m->calendar->set(year, month - 1, 1);
    UErrorCode status = U_ZERO_ERROR;
    if (day > m->calendar->getActualMaximum(UCAL_DATE, status))
        return std::nullopt;
    m->calendar->clear();
    m->calendar->set(year, month - 1, day, hour, minute, second);
    return m->time();
}

int64_t Calendar::nextExistingTime(int64_t t, int hour, int minute, int second) const
{
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    std::lock_guard lock(m->mutex);
    m->setTime(t);
    const int y = m->get(UCAL_YEAR), mo = m->get(UCAL_MONTH), d = m->get(UCAL_DATE);
    m->calendar->clear();
    // NEXT_VALID is switched on only for this call and restored to LAST before the lock is
    // released, so other operations still move skipped times forward by the gap. In a gap from
    // 02:00 to 03:00, 02:30 gives 03:00 here but 03:30 in date().
    m->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    m->calendar->set(y, mo, d, hour, minute, second);
    const int64_t result = m->time();
    m->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    return result;
}

int64_t Calendar::startOfDay(int64_t t) const
{
    std::lock_guard lock(m->mutex);
    return m->startOfDayLocked(t);
}

int64_t Calendar::addDays(int64_t t, int days) const
{
    std::lock_guard lock(m->mutex);
    m->setTime(t);
    UErrorCode status = U_ZERO_ERROR;
    m->calendar->add(UCAL_DATE, days, status);
    return m->time();
}

int64_t Calendar::addMonths(int64_t t, int months) const
{
    std::lock_guard lock(m->mutex);
    m->setTime(t);
    UErrorCode status = U_ZERO_ERROR;
    m->calendar->add(UCAL_MONTH, months, status);
    return m->time();
}

int64_t Calendar::startOfWeek(int64_t t) const
{
    std::lock_guard lock(m->mutex);
    const int64_t dayStart = m->startOfDayLocked(t);
    m->setTime(dayStart);
    // Days back to the week's first day. For a Wednesday (4) with Monday (2) first: (4 - 2 + 7) %
    // 7 = 2. For a Sunday (1) with Monday first: 6.
    const int back = (m->get(UCAL_DAY_OF_WEEK) - m->firstWeekday + 7) % 7;
    UErrorCode status = U_ZERO_ERROR;
    m->calendar->add(UCAL_DATE, -back, status);
    // Stepping back keeps the time of day of today's start, which is not midnight on a day whose
    // midnight a daylight-saving change skips.
    return m->startOfDayLocked(m->time());
}

int Calendar::secondsFromGMT(int64_t t) const
{
    std::lock_guard lock(m->mutex);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // With local = false, the moment is read as UTC. Raw and daylight offsets come in
    // milliseconds: 3600000 + 3600000 gives 7200 seconds.
    m->calendar->getTimeZone().getOffset(toUDate(t), false, raw, dst, status);
    return (raw + dst) / 1000;
}

std::string Calendar::formatDay(int64_t t) const
{
    const DateParts p = parts(t);
    char buffer[32];
    // %04d pads the year to four digits, so year 987 gives "0987"; the buffer also holds longer
    // years.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}

std::optional<int64_t> Calendar::parseDay(std::string_view text) const
{
    int y = 0, mo = 0, d = 0;
    // Accepts only the exact ten-character shape with dashes at positions 4 and 7, so "2024-2-05"
    // fails. date() then rejects impossible days such as "2024-02-30".
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !readDigits(text, 4, y)
        || !readDigits(text.substr(5), 2, mo) || !readDigits(text.substr(8), 2, d))
        return std::nullopt;
    return date(y, mo, d);
}

std::string Calendar::formatTime(int64_t t) const
{
    const DateParts p = parts(t);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", p.hour, p.minute);
    return buffer;
}

std::optional<TimeOfDay> Calendar::parseTime(std::string_view text) const
{
    int h = 0, mi = 0;
    // "24:00" and "12:60" fail the range checks; the text must be exactly five characters.
    if (text.size() != 5 || text[2] != ':' || !readDigits(text, 2, h) || !readDigits(text.substr(3), 2, mi) || h > 23 || mi > 59)
        return std::nullopt;
    return TimeOfDay { h, mi };
}

std::optional<int64_t> Calendar::timeOnDay(std::string_view text, int64_t day) const
{
    auto time = parseTime(text);
    if (!time)
        return std::nullopt;
    // Uses date(), so a time skipped by daylight saving moves forward by the gap rather than
    // snapping to the end of the gap.
    const DateParts p = parts(day);
    return date(p.year, p.month, p.day, time->hour, time->minute);
}

std::string Calendar::format(int64_t t, std::string_view pattern, std::string_view locale) const
{
    std::lock_guard lock(m->mutex);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(std::string(pattern)),
        makeLocale(locale.empty() ? std::string_view(m->localeId) : locale), status);
    // An invalid pattern or locale gives an empty string.
    if (U_FAILURE(status))
        return {};
    // Gives the formatter this calendar's zone and rules, so output shows local time in the
    // calendar's zone.
    formatter.setCalendar(*m->calendar);
    icu::UnicodeString out;
    formatter.format(toUDate(t), out);
    std::string result;
    out.toUTF8String(result);
    return result;
}

std::string Calendar::formatFromTemplate(int64_t t, std::string_view dateTemplate, std::string_view locale) const
{
    std::string pattern;
    {
        std::lock_guard lock(m->mutex);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(makeLocale(locale.empty() ? std::string_view(m->localeId) : locale), status));
        // If the generator or its best pattern fails, the template itself is used as the pattern.
        if (U_FAILURE(status) || !generator)
            pattern = std::string(dateTemplate);
        else {
            const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString::fromUTF8(std::string(dateTemplate)), status);
            if (U_FAILURE(status))
                pattern = std::string(dateTemplate);
            else
                best.toUTF8String(pattern);
        }
    }
    return format(t, pattern, locale);
}

std::optional<int64_t> Calendar::parse(std::string_view text, std::string_view pattern, std::string_view locale) const
{
    std::lock_guard lock(m->mutex);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(std::string(pattern)),
        makeLocale(locale.empty() ? std::string_view(m->localeId) : locale), status);
    if (U_FAILURE(status))
        return std::nullopt;
    formatter.setCalendar(*m->calendar);
    // Strict parsing: field values out of range fail instead of rolling over.
    formatter.setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(std::string(text));
    icu::ParsePosition position(0);
    const UDate d = formatter.parse(input, position);
    // The whole input must be consumed, so trailing text such as "2024-01-05x" against
    // "yyyy-MM-dd" gives nullopt.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return toSeconds(d);
}

TimeZoneOverride::TimeZoneOverride(std::string_view timeZoneId, std::string_view locale)
{
    // The previous TZ, if any, is kept so the destructor can restore it exactly; tzset makes the C
    // library reread TZ.
    if (const char* tz = std::getenv("TZ"))
        m_previousTz = tz;
    ::setenv("TZ", std::string(timeZoneId).c_str(), 1);
    ::tzset();
    Calendar::setCurrent(std::make_shared<Calendar>(timeZoneId, locale));
}

TimeZoneOverride::~TimeZoneOverride()
{
    // When no TZ was set before, it is removed rather than left set to an empty value.
    if (m_previousTz)
        ::setenv("TZ", m_previousTz->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // Clearing the current calendar makes the next current() build one from the restored
    // environment.
    Calendar::setCurrent(nullptr);
}

} // namespace platform
