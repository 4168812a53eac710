#pragma once

#include "platform/base/PreferenceValue.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::media {

// Plays one MP3 recording held in memory. Main thread; the finish handler runs on the main loop,
// never inside a call and never after stop(): successfully when the recording played to its end,
// unsuccessfully when a decode error cut it short.
class Mp3Player {
public:
    virtual ~Mp3Player() = default;

    virtual bool prepareToPlay() = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void setFinishHandler(std::function<void(bool successfully)> handler) = 0;
};

// Makes players. Main thread.
class Mp3PlayerFactory {
public:
    virtual ~Mp3PlayerFactory() = default;
    // Nothing, with the reason in `error`, when the data does not start with a decodable frame.
    virtual std::unique_ptr<Mp3Player> makePlayer(const Bytes& data, std::string* error) = 0;
};

// The process's factory: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
Mp3PlayerFactory& mp3PlayerFactory();
void setMp3PlayerFactory(Mp3PlayerFactory* factory);

} // namespace platform::media
