/*
 * Plays MP3 data by queuing a decoding producer on an AudioOutput and reporting the end on the
 * main run loop. Each player keeps its job, a generation count and its finish handler in a shared
 * State. The completion holds only a weak reference and the generation of the play that queued it.
 * A player destroyed, stopped or restarted before the end is delivered therefore hears nothing.
 * makePlayer checks that the data decodes before it builds a player, and the producer decodes the
 * data afresh on each play.
 */
#include "platform/media/DesktopMp3Player.h"

#include "platform/base/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/Mp3Decoder.h"

#include <atomic>

namespace platform::media {

namespace {

class DesktopMp3Player final : public Mp3Player {
public:
    DesktopMp3Player(AudioOutput& output, std::shared_ptr<const Bytes> data)
        : m_output(output)
        , m_data(std::move(data))
        , m_state(std::make_shared<State>())
    {
    }
    ~DesktopMp3Player() override { stop(); }

    // There is nothing to prepare: decoding begins on the worker once play queues the job.
    bool prepareToPlay() override { return true; }

    bool play() override
    {
        // When the player is already playing, a second play neither restarts the sound nor queues
        // another copy.
        if (m_state->job)
            return true;
        const uint64_t generation = ++m_state->generation;
        std::weak_ptr<State> weak = m_state;
        m_state->job = m_output.play(
            [data = m_data](AudioWriter& writer) {
                auto decoder = Mp3Decoder::open(*data);
                if (!decoder)
                    return false;
                std::vector<int16_t> block;
                for (;;) {
                    switch (decoder->read(block)) {
                    case Mp3Decoder::Status::Samples:
                        // Frames are the block's samples divided by the channels: 2304 stereo
                        // samples make 1152 frames.
                        if (!block.empty() && !writer.write(decoder->format(), block.data(), block.size() / size_t(decoder->format().channels)))
                            return writer.isCancelled(); // an output error ends it unsuccessfully
                        break;
                    case Mp3Decoder::Status::End:
                        return true;
                    case Mp3Decoder::Status::Error:
                        return false;
                    }
                }
            },
            [weak, generation](bool successfully) {
                // The completion runs on the worker; posting moves the State access and the
                // handler onto the main loop.
                mainLoop().post([weak, generation, successfully] {
                    auto state = weak.lock();
                    // stop() or a new play() since the end was queued: nothing to report.
                    if (!state || state->generation != generation || !state->job)
                        return;
                    // Cleared before the handler runs, so isPlaying is false and the handler may
                    // call play again.
                    state->job.reset();
                    if (state->finishHandler)
                        state->finishHandler(successfully);
                });
            });
        return true;
    }

    void stop() override
    {
        // Cancelling makes the output drop what it holds and skip the completion; the generation
        // bump also voids a completion already posted.
        if (m_state->job)
            m_state->job->cancel();
        m_state->job.reset();
        ++m_state->generation;
    }

    bool isPlaying() const override { return m_state->job != nullptr; }
    void setFinishHandler(std::function<void(bool)> handler) override { m_state->finishHandler = std::move(handler); }

private:
    struct State {
        std::shared_ptr<AudioJob> job;
        uint64_t generation = 0;
        std::function<void(bool)> finishHandler;
    };

    AudioOutput& m_output;
    std::shared_ptr<const Bytes> m_data;
    std::shared_ptr<State> m_state;
};

// nullptr selects the desktop factory; setMp3PlayerFactory stores only the pointer.
std::atomic<Mp3PlayerFactory*> g_factory { nullptr };

} // namespace

DesktopMp3PlayerFactory::DesktopMp3PlayerFactory(AudioOutput& output)
    : m_output(output)
{
}

std::unique_ptr<Mp3Player> DesktopMp3PlayerFactory::makePlayer(const Bytes& data, std::string* error)
{
    // The decoder is opened here only to check the data; it is discarded, and each play opens a
    // new one.
    if (!Mp3Decoder::open(data)) {
        if (error)
            *error = "The data is not a playable MP3 recording";
        return nullptr;
    }
    // Copies the data into shared storage that the player's producers keep alive.
    return std::make_unique<DesktopMp3Player>(m_output, std::make_shared<const Bytes>(data));
}

Mp3PlayerFactory& mp3PlayerFactory()
{
    if (auto* factory = g_factory.load(std::memory_order_acquire))
        return *factory;
    static DesktopMp3PlayerFactory* desktop = new DesktopMp3PlayerFactory(AudioOutput::shared());
    return *desktop;
}

void setMp3PlayerFactory(Mp3PlayerFactory* factory)
{
    g_factory.store(factory, std::memory_order_release);
}

} // namespace platform::media
