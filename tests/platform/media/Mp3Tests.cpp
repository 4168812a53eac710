/*
 * Drives MP3 playback through a DesktopMp3PlayerFactory that writes into an AudioOutput backed by
 * a TestSink, so every decoded frame lands in the shared SinkLog. The player decodes on the
 * output's worker: waitUntilIdle waits for that work, and finish results reach the handler only
 * once the virtual main loop runs. Inputs are synthetic silent frames, sometimes with a run of
 * junk bytes between them, and Mp3Decoder is also read directly.
 */
#include "Mp3Fixture.h"
#include "TestSink.h"

#include "platform/base/RunLoop.h"
#include "platform/media/DesktopMp3Player.h"
#include "platform/media/Mp3Decoder.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::media;
using namespace mediatest;

namespace {

class Mp3Test : public ::testing::Test {
protected:
    // Returns null when the factory refuses the data; otherwise every finish result is appended to
    // results.
    std::unique_ptr<Mp3Player> make(const Bytes& data)
    {
        std::string error;
        auto player = factory.makePlayer(data, &error);
        if (player)
            player->setFinishHandler([this](bool ok) { results.push_back(ok); });
        return player;
    }

    // Members are initialised in declaration order, and each one's initialiser uses the one before
    // it: the sink log, then the output over it, then the factory over the output.
    VirtualTime time;
    std::shared_ptr<SinkLog> sink = std::make_shared<SinkLog>();
    AudioOutput output { testSink(sink) };
    DesktopMp3PlayerFactory factory { output };
    std::vector<bool> results;
};

// Good frames, a run of non-MP3 bytes, then more good frames: opening works, but decoding fails
// partway through.
Bytes withJunkAfter(size_t goodFrames, size_t junk, size_t moreFrames)
{
    Bytes data = silentMp3(goodFrames);
    data.insert(data.end(), junk, 0x5A);
    Bytes tail = silentMp3(moreFrames);
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

} // namespace

TEST_F(Mp3Test, UndecodableDataMakesNoPlayer)
{
    // None of these holds a decodable frame, from empty data to a foreign file signature.
    const Bytes cases[] = {
        {},
        Bytes(2000, 0x00),
        Bytes { 'I', 'D', '3' },
        Bytes { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A },
    };
    for (const auto& data : cases) {
        std::string error;
        EXPECT_EQ(factory.makePlayer(data, &error), nullptr) << data.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(Mp3Test, PlaysToTheEndThenFinishesSuccessfully)
{
    auto player = make(silentMp3(40));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    output.waitUntilIdle();
    // The worker has finished, yet the result waits for the main loop to run.
    EXPECT_TRUE(results.empty()) << "never inside the worker";
    time.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(sink->format, (AudioFormat { 44100, 1 }));
    // The decoder's start-up delay may swallow part of the first frame; everything else is heard.
    EXPECT_GE(sink->frames, 39 * kFrameSamples);
    EXPECT_LE(sink->frames, 40 * kFrameSamples);
}

TEST_F(Mp3Test, ADecodeErrorMidwayEndsItUnsuccessfully)
{
    auto player = make(withJunkAfter(10, 3000, 10));
    ASSERT_NE(player, nullptr);
    player->play();
    output.waitUntilIdle();
    time.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool> { false });
    EXPECT_GT(sink->frames, 0u) << "what decoded before the error was heard";
}

TEST_F(Mp3Test, AStoppedPlayerNeverCallsBack)
{
    // Stopped while playing.
    sink->holdWrites = true;
    auto first = make(silentMp3(40));
    first->play();
    sink->waitForFrames(1);
    first->stop();
    EXPECT_FALSE(first->isPlaying());
    sink->release();
    output.waitUntilIdle();
    time.runUntilIdle();
    EXPECT_TRUE(results.empty());

    // Stopped with its end already queued.
    auto second = make(silentMp3(5));
    second->play();
    output.waitUntilIdle();
    // The worker has already finished, so its end result is queued on the main loop when stop()
    // drops it.
    second->stop();
    time.runUntilIdle();
    EXPECT_TRUE(results.empty());

    // Played again after a stop, it reports its own end once.
    second->play();
    output.waitUntilIdle();
    time.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool> { true });
}

TEST(Mp3Decoding, DecodesEveryFrameOfCleanDataAndRefusesJunk)
{
    auto clean = Mp3Decoder::open(silentMp3(100));
    ASSERT_NE(clean, nullptr);
    auto samples = clean->readAll();
    ASSERT_TRUE(samples.has_value());
    EXPECT_GE(samples->size(), 99 * kFrameSamples);

    auto broken = Mp3Decoder::open(withJunkAfter(10, 3000, 10));
    ASSERT_NE(broken, nullptr);
    // Opening reads only the start, so junk later in the data fails readAll instead of open.
    EXPECT_FALSE(broken->readAll().has_value());
}
