#pragma once

// The load state of one network's banner.
enum class AdInitStatus {
    Unknown,  // nothing requested
    Error,    // the last load failed
    Progress, // a load is running
    Success,  // a banner is loaded and ready
};

// Which ad network clients count as started. One object for the process: once a network counts as
// started it is never started again. Main thread.
class AdsInitializer {
public:
    static AdsInitializer& shared();

    bool initializedYandexAds = false; // the second network may be used (it needs no start call)
    bool initializedAdmob = false;     // the first network's client has finished starting

    // Back to the state of a new process (tests).
    void reset() { *this = AdsInitializer(); }
};
