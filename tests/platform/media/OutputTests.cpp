/*
 * Checks the audio output path below the players. The silent sink paces writes and drain by the
 * virtual clock. AudioOutput runs queued jobs one at a time on a worker, skips cancelled ones and
 * reports each job's success or failure. DesktopAudioSession stores its category and options and
 * reads volume from the output's sink. A TestSink with holdWrites set keeps a job inside its write
 * so that later jobs can be cancelled while it runs.
 */
#include "TestSink.h"

#include "platform/base/RunLoop.h"
#include "platform/media/DesktopAudioSession.h"

#include <gtest/gtest.h>

#include <future>

using namespace platform;
using namespace platform::media;
using namespace mediatest;

TEST(SilentSink, PlaysInRealTimeOnTheClock)
{
    VirtualTime time;
    auto sink = makeSilentAudioSink();
    // At 1000 frames per second, mono, each frame lasts 1 ms, so the 40 frames below last 40 ms.
    ASSERT_TRUE(sink->open({ 1000, 1 }, nullptr));
    EXPECT_EQ(sink->volume(), 1.0);
    std::vector<int16_t> samples(40, 0);

    // 40 ms fit in the short queue: the write returns without time passing.
    sink->write(samples.data(), 40);

    // Draining waits until those 40 ms have been heard.
    auto draining = std::async(std::launch::async, [&] { sink->drain(); });
    // At 39 ms one frame is still unheard, so drain must not have returned.
    time.advance(milliseconds(39));
    EXPECT_EQ(draining.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    time.advance(milliseconds(1));
    draining.get();

    // A flush drops what is queued: nothing is left to wait for.
    sink->write(samples.data(), 40);
    sink->flush();
    // After the flush nothing is queued, so drain returns without the clock moving.
    sink->drain();
}

TEST(AudioOutput, PlaysJobsInOrderAndSkipsCancelledOnes)
{
    auto log = std::make_shared<SinkLog>();
    AudioOutput output { testSink(log) };
    std::vector<int> order;
    std::mutex mutex;
    auto producer = [](AudioWriter& writer) {
        std::vector<int16_t> samples(100, 1);
        return writer.write({ 8000, 1 }, samples.data(), samples.size());
    };
    auto record = [&](int n) {
        return [&, n](bool ok) {
            std::lock_guard lock(mutex);
            order.push_back(ok ? n : -n);
        };
    };
    log->holdWrites = true;
    output.play(producer, record(1));
    // The first job stays inside its held write while the second is cancelled, so the second never
    // starts.
    auto second = output.play(producer, record(2));
    output.play([](AudioWriter&) { return false; }, record(3));
    log->waitForFrames(1);
    second->cancel();
    log->release();
    output.waitUntilIdle();
    // The cancelled job reports nothing; the third job's producer returns false and reports
    // failure, recorded as -3.
    EXPECT_EQ(order, (std::vector<int> { 1, -3 }));
    // Only the first job's 100 frames reached the sink.
    EXPECT_EQ(log->frames, 100u);
    EXPECT_EQ(output.volume(), 1.0);
    log->volume = 0.0; // a muted output
    EXPECT_EQ(output.volume(), 0.0);
}

TEST(AudioSession, DesktopSessionKeepsItsCategoryAndReportsTheOutputsVolume)
{
    auto log = std::make_shared<SinkLog>();
    AudioOutput output { testSink(log) };
    DesktopAudioSession session { output };
    EXPECT_EQ(session.setCategory(AudioSessionCategory::Playback, AudioSessionMode::Default, { .mixWithOthers = true }), std::nullopt);
    EXPECT_EQ(session.setActive(true), std::nullopt);
    EXPECT_EQ(session.category(), AudioSessionCategory::Playback);
    EXPECT_TRUE(session.options().mixWithOthers);
    EXPECT_TRUE(session.isActive());
    const double volumes[] = { 0.0, 0.35, 1.0 };
    for (double volume : volumes) {
        log->volume = volume;
        EXPECT_EQ(session.outputVolume(), volume);
    }
    log->volume = 1.7; // an output past its nominal level still reads as full
    // Session volume is capped at 1.0 even when the sink reports more.
    EXPECT_EQ(session.outputVolume(), 1.0);
}
