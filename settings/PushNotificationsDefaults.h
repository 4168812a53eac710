#pragma once

#include "core/BaseDefaults.h"

#include <cstdint>
#include <vector>

// The reminder times already scheduled or delivered ("scheduled_push_notifications_ts"): epoch
// seconds as decimal texts joined by ",", in list order. Kept in the preference store only, so a
// backup of the database does not carry them. Stateless; any thread (callers use the main thread).
class PushNotificationsDefaults : public BaseDefaults {
public:
    // The stored list; empty parts and parts that are no decimal 64-bit integer are skipped.
    std::vector<int64_t> scheduledTimestamps() const;
    void setScheduledTimestamps(const std::vector<int64_t>& timestamps) const;
    // Keeps the stored times strictly before the current second, in order.
    void keepPastTimestamps() const;
};
