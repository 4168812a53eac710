#pragma once

#include <functional>

namespace platform {

// The system's question whether the application may track the learner across other companies'
// applications and sites. The answer is kept by the system; a request asks at most once.
// Main thread; the completion runs on the main loop, never inside the call.
enum class TrackingStatus { NotDetermined, Restricted, Denied, Authorized };

class TrackingAuthorization {
public:
    virtual ~TrackingAuthorization() = default;
    virtual TrackingStatus status() const = 0;
    virtual void request(std::function<void(TrackingStatus)> completion) = 0;
};

// The process's prompt: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
TrackingAuthorization& trackingAuthorization();
void setTrackingAuthorization(TrackingAuthorization* prompt);

} // namespace platform
