/*
 * Keeps the list of reminder times under one preference key as a single comma-joined text.
 * setScheduledTimestamps writes it through joined, and scheduledTimestamps splits it back into
 * numbers. keepPastTimestamps reads the list, keeps only the times before the current second, and
 * writes the result back only when the joined text differs from what is stored.
 */
#include "settings/PushNotificationsDefaults.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "settings/SettingsKeys.h"

#include <string>

std::vector<int64_t> PushNotificationsDefaults::scheduledTimestamps() const
{
    const std::string text = getString(SettingsKeys::scheduledPushNotificationsTimestamps, std::string()).value_or("");
    std::vector<int64_t> result;
    size_t begin = 0;
    // The test is <= so that the part after the last comma is also read. For example, "5,,7" gives
    // the parts "5", "" and "7", and so the list 5, 7. An empty text runs once and gives nothing.
    // Setting begin to size()+1 ends the loop.
    while (begin <= text.size()) {
        size_t comma = text.find(',', begin);
        if (comma == std::string::npos)
            comma = text.size();
        if (auto value = platform::text::parseInteger(std::string_view(text).substr(begin, comma - begin)))
            result.push_back(*value);
        begin = comma + 1;
    }
    return result;
}

namespace {

// Puts a comma only between entries, so {5, 7} gives "5,7" and an empty list gives an empty text,
// which scheduledTimestamps reads back as an empty list.
std::string joined(const std::vector<int64_t>& timestamps)
{
    std::string text;
    for (auto t : timestamps) {
        if (!text.empty())
            text += ',';
        text += std::to_string(t);
    }
    return text;
}

} // namespace

void PushNotificationsDefaults::setScheduledTimestamps(const std::vector<int64_t>& timestamps) const
{
    writeString(SettingsKeys::scheduledPushNotificationsTimestamps, joined(timestamps));
}

void PushNotificationsDefaults::keepPastTimestamps() const
{
    const int64_t now = platform::currentClock().unixSeconds();
    std::vector<int64_t> kept;
    for (auto t : scheduledTimestamps()) {
        if (t < now)
            kept.push_back(t);
    }
    // Every write rewrites the preference file; the launch and each return to the foreground
    // usually find nothing to drop.
    const std::string text = joined(kept);
    // A missing key compares unequal, so the joined text is still written once even when nothing
    // was kept.
    if (getString(SettingsKeys::scheduledPushNotificationsTimestamps) == text)
        return;
    writeString(SettingsKeys::scheduledPushNotificationsTimestamps, text);
}
