/*
 * Fakes the local notification centre. Authorization is answered at once with grantAuthorization,
 * each added request is logged, and the pending list acts as a store keyed by identifier.
 */
#pragma once

#include "platform/services/LocalNotifications.h"

#include <algorithm>

namespace platform {

// A test double that keeps the pending list in memory and records every call.
class RecordingLocalNotifications final : public LocalNotifications {
public:
    void requestAuthorization(AuthorizationOptions options, std::function<void(bool)> completion) override
    {
        // Each request is logged as an (alert, sound) pair.
        authorizationRequests.push_back({ options.alert, options.sound });
        if (completion)
            completion(grantAuthorization);
    }
    void removeAllPending() override
    {
        ++removeAllCount;
        m_pending.clear();
    }
    void add(const NotificationRequest& request) override
    {
        added.push_back(request);
        // Adding an identifier that is already pending replaces the old request and moves it to
        // the end, while `added` keeps both.
        std::erase_if(m_pending, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        m_pending.push_back(request);
    }
    std::vector<NotificationRequest> pendingRequests() const override { return m_pending; }
    void setDelegate(NotificationResponseDelegate* delegate) override { this->delegate = delegate; }

    bool grantAuthorization = true;
    std::vector<std::pair<bool, bool>> authorizationRequests;
    std::vector<NotificationRequest> added;
    int removeAllCount = 0;
    NotificationResponseDelegate* delegate = nullptr;

private:
    std::vector<NotificationRequest> m_pending;
};

} // namespace platform
