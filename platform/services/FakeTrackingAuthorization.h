#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/TrackingAuthorization.h"

namespace platform {

// A tracking prompt with a status set by the test. A request counts, takes `answer` as the new
// status when the status is undetermined, and answers on the next turn of the main loop.
class FakeTrackingAuthorization final : public TrackingAuthorization {
public:
    TrackingStatus status() const override { return current; }
    void request(std::function<void(TrackingStatus)> completion) override
    {
        ++requests;
        if (current == TrackingStatus::NotDetermined)
            current = answer;
        mainLoop().post([completion = std::move(completion), status = current] { completion(status); });
    }

    TrackingStatus current = TrackingStatus::NotDetermined;
    TrackingStatus answer = TrackingStatus::Denied;
    int requests = 0;
};

} // namespace platform
