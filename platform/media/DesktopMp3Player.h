#pragma once

#include "platform/media/Mp3Player.h"

namespace platform::media {

class AudioOutput;

// Players that decode with mpg123 on the audio output's worker while they play. The output must
// outlive the factory and its players.
class DesktopMp3PlayerFactory final : public Mp3PlayerFactory {
public:
    explicit DesktopMp3PlayerFactory(AudioOutput& output);
    std::unique_ptr<Mp3Player> makePlayer(const Bytes& data, std::string* error) override;

private:
    AudioOutput& m_output;
};

} // namespace platform::media
