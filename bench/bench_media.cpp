// Goals: speech reaches the sink within 80 ms warm (400 ms on first use) and adds under 15 MB of
// peak memory; stop takes effect within 50 ms; a 3-second MP3 decodes in under 15 ms; clearing the
// notification centre and adding 64 requests, written to disk, takes under 20 ms.

#include "bench/BenchSupport.h"
#include "platform/base/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/DesktopSpeechSynthesizer.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/services/DesktopLocalNotifications.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

using namespace platform;
using namespace platform::media;
using Steady = std::chrono::steady_clock;

namespace {

// Notes when the first samples arrive; hears everything at once.
struct FirstSamples {
    // Guards `at` between the benchmark thread and whichever thread calls the sink's write; both
    // reset/wait and SignallingSink::write lock it.
    std::mutex mutex;
    std::condition_variable arrived;
    // Time of the first write since the last reset; empty until a write arrives.
    std::optional<Steady::time_point> at;

    void reset()
    {
        std::lock_guard lock(mutex);
        at.reset();
    }
    // The predicate makes this return at once when the write came before the wait, so a notify
    // sent earlier is not lost.
    Steady::time_point wait()
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return at.has_value(); });
        return *at;
    }
};

// Discards every sample and only stamps the first write into the shared FirstSamples; open accepts
// any format and hands it back from format().
class SignallingSink final : public AudioSink {
public:
    explicit SignallingSink(FirstSamples& first)
        : m_first(first)
    {
    }
    bool open(const AudioFormat& format, std::string*) override
    {
        m_format = format;
        return true;
    }
    AudioFormat format() const override { return m_format; }
    bool write(const int16_t*, size_t) override
    {
        std::lock_guard lock(m_first.mutex);
        // Only the first write after a reset records a time, so later chunks of the same utterance
        // do not move it.
        if (!m_first.at) {
            m_first.at = Steady::now();
            m_first.arrived.notify_all();
        }
        return true;
    }
    void drain() override { }
    void flush() override { }
    void close() override { }
    double volume() override { return 1; }
    std::string name() const override { return "bench"; }

private:
    FirstSamples& m_first;
    AudioFormat m_format;
};

// Peak resident memory in kB from the VmHWM line; stol skips the spaces after the colon and stops
// at " kB". Returns 0 when the line is absent.
long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

using bench::residentKb;

// Writing "5" to clear_refs resets the kernel's peak resident figure, so VmHWM afterwards counts
// from this point.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double millisSince(Steady::time_point start, Steady::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// One mono 44.1 kHz tone whose frequency factor rises from 220 to 660 across the clip, at
// amplitude 8000 and a constant 128 kbit/s.
Bytes encodeMp3(double seconds)
{
    const int rate = 44100;
    std::vector<short> pcm(size_t(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = short(8000 * std::sin(2 * M_PI * (220 + 440 * double(i) / pcm.size()) * double(i) / rate));
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    // Sized as 1.25 bytes per sample plus 7200; for 3 s that is 132,300 samples and 172,575 bytes.
    Bytes out(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), nullptr, int(pcm.size()), out.data(), int(out.size()));
    int tail = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    lame_close(lame);
    // Shrinks to the bytes actually written by the encode and the flush.
    out.resize(size_t(n + tail));
    return out;
}

} // namespace

// The first utterance loads the speech engine and the German voice, and its peak memory is what
// speech adds to the process.
static void SpeechFirstUseAndPeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
        resetPeak();
        // Taken after the peak reset, so the peak minus this baseline is what the speech work
        // below adds.
        long before = residentKb();
        FirstSamples first;
        AudioOutput output([&first] { return std::make_unique<SignallingSink>(first); });
        DesktopSpeechSynthesizer synth(output);
        auto start = Steady::now();
        synth.speak("Guten Morgen", "de-DE", kDefaultSpeechRate);
        auto arrived = first.wait();
        output.waitUntilIdle();
        // More voices are loaded here so their memory counts in the peak, while the timed value
        // stays the first German utterance.
        for (const char* language : { "ru-RU", "en-US", "tr-TR" }) {
            synth.speak("Good morning", language, kDefaultSpeechRate);
            output.waitUntilIdle();
        }
        // Manual time is in seconds, hence milliseconds divided by 1000.
        state.SetIterationTime(millisSince(start, arrived) / 1000);
        state.counters["first_samples_ms"] = millisSince(start, arrived);
        state.counters["peak_added_MB"] = double(peakResidentKb() - before) / 1024;
    }
}
// One iteration, as only the first use in a process is cold.
BENCHMARK(SpeechFirstUseAndPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

static void SpeakToFirstSamplesWarm(benchmark::State& state)
{
    FirstSamples first;
    AudioOutput output([&first] { return std::make_unique<SignallingSink>(first); });
    DesktopSpeechSynthesizer synth(output);
    // Warm-up so the engine and voice are loaded before any timed draw.
    synth.speak("Hallo", "de-DE", kDefaultSpeechRate);
    output.waitUntilIdle();
    for (auto _ : state) {
        // Without this reset, wait would return the previous iteration's time at once.
        first.reset();
        auto start = Steady::now();
        synth.speak("Guten Morgen, wie geht es dir?", "de-DE", kDefaultSpeechRate);
        auto arrived = first.wait();
        state.SetIterationTime(millisSince(start, arrived) / 1000);
        // Stops and drains so the next iteration starts on an idle output; this is outside the
        // measured span.
        synth.stop();
        output.waitUntilIdle();
    }
}
BENCHMARK(SpeakToFirstSamplesWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

// From stop() until the output has dropped the utterance, on a sink that plays in real time and
// holds at most 50 ms: what is still heard after stop is that queue plus this time.
static void StopLatency(benchmark::State& state)
{
    AudioOutput output(makeSilentAudioSink);
    DesktopSpeechSynthesizer synth(output);
    for (auto _ : state) {
        synth.speak("Das ist ein langer Satz, der lange genug dauert, um mitten darin angehalten zu werden.", "de-DE", kDefaultSpeechRate);
        state.PauseTiming();
        // Gives the utterance time to reach the sink so stop interrupts it mid-sentence.
        usleep(150000); // let it play
        state.ResumeTiming();
        auto start = Steady::now();
        synth.stop();
        output.waitUntilIdle();
        state.SetIterationTime(millisSince(start, Steady::now()) / 1000);
    }
    // Reported so the audible tail can be read as this queue bound plus the measured time.
    state.counters["queued_ms_max"] = AudioSink::kMaxQueuedMillis;
}
BENCHMARK(StopLatency)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

static void DecodeThreeSecondMp3(benchmark::State& state)
{
    // Encoded once; each iteration opens and decodes the whole file.
    const Bytes mp3 = encodeMp3(3.0);
    for (auto _ : state) {
        auto decoder = Mp3Decoder::open(mp3);
        auto samples = decoder->readAll();
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(DecodeThreeSecondMp3)->Unit(benchmark::kMillisecond);

static void RemoveAllAndAdd64NotificationsPersisted(benchmark::State& state)
{
    VirtualTime time;
    // Per-process folder so parallel runs do not share files; removed after the loop.
    auto folder = std::filesystem::temp_directory_path() / ("lexafy-bench-notifications-" + std::to_string(getpid()));
    DesktopLocalNotifications centre(desktopNotificationsPath(folder));
    for (auto _ : state) {
        centre.removeAllPending();
        for (int i = 0; i < 64; ++i)
            centre.add({ "reminder" + std::to_string(i), "Zeit zum Wiederholen: 12 Wörter warten", true, TimeIntervalTrigger { 600.0 + i * 60 } });
        centre.flush();
        // Runs the work queued on the virtual clock so it counts inside the iteration.
        time.runUntilIdle();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(RemoveAllAndAdd64NotificationsPersisted)->Unit(benchmark::kMillisecond);
