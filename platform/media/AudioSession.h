#pragma once

#include <optional>
#include <string>

namespace platform::media {

enum class AudioSessionCategory { Ambient, Playback };
enum class AudioSessionMode { Default };

struct AudioSessionOptions {
    bool mixWithOthers = false;
    bool operator==(const AudioSessionOptions&) const = default;
};

// How the process's sound meets the rest of the desktop's. Each step may fail with a text for
// people. Main thread.
class AudioSession {
public:
    virtual ~AudioSession() = default;

    // Nothing on success, else the reason.
    virtual std::optional<std::string> setCategory(AudioSessionCategory category, AudioSessionMode mode, AudioSessionOptions options) = 0;
    virtual std::optional<std::string> setActive(bool active) = 0;
    // 0 (muted) … 1.
    virtual double outputVolume() = 0;
};

// The process's session: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
AudioSession& audioSession();
void setAudioSession(AudioSession* session);

} // namespace platform::media
