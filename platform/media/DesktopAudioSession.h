#pragma once

#include "platform/media/AudioSession.h"

namespace platform::media {

class AudioOutput;

// The desktop has no audio policy to negotiate: the category is kept, activating picks the output
// (sound server, device or silence) and the volume is the output's.
class DesktopAudioSession final : public AudioSession {
public:
    explicit DesktopAudioSession(AudioOutput& output);

    std::optional<std::string> setCategory(AudioSessionCategory category, AudioSessionMode mode, AudioSessionOptions options) override;
    std::optional<std::string> setActive(bool active) override;
    double outputVolume() override;

    AudioSessionCategory category() const { return m_category; }
    AudioSessionOptions options() const { return m_options; }
    bool isActive() const { return m_isActive; }

private:
    AudioOutput& m_output;
    AudioSessionCategory m_category = AudioSessionCategory::Ambient;
    AudioSessionOptions m_options;
    bool m_isActive = false;
};

} // namespace platform::media
