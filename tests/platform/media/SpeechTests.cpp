/*
 * Checks DesktopSpeechSynthesizer, which speaks text into an AudioOutput backed by a TestSink and
 * reports finished utterances by id. Speech is produced on the output's worker, while finish ids
 * reach the handler only when the virtual main loop runs, even for empty text. stop() drops held
 * audio and any finish result already queued, but later utterances still finish. Static helpers
 * are checked on their own: the rate to words-per-minute mapping, voice-name to language
 * conversion and the text length limit.
 */
#include "TestSink.h"

#include "platform/base/RunLoop.h"
#include "platform/media/DesktopSpeechSynthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;
using namespace platform::media;
using namespace mediatest;

namespace {

class SpeechTest : public ::testing::Test {
protected:
    SpeechTest()
    {
        // Set in the constructor, so every test records finished ids in order.
        synth.setFinishHandler([this](UtteranceId id) { finished.push_back(id); });
    }

    // Declaration order is initialisation order: the log, the output over it, then the synthesizer
    // over the output.
    VirtualTime time;
    std::shared_ptr<SinkLog> sink = std::make_shared<SinkLog>();
    AudioOutput output { testSink(sink) };
    DesktopSpeechSynthesizer synth { output };
    std::vector<UtteranceId> finished;
};

} // namespace

TEST_F(SpeechTest, SpeaksIntoTheOutputAndFinishesOnTheMainLoop)
{
    UtteranceId id = synth.speak("Guten Morgen", "de-DE", kDefaultSpeechRate);
    output.waitUntilIdle();
    EXPECT_TRUE(finished.empty()) << "the end arrives on the main loop, not from the worker";
    time.runUntilIdle();
    EXPECT_EQ(finished, std::vector<UtteranceId> { id });
    EXPECT_FALSE(synth.isSpeaking());
    // sampleRate / 4 frames is a quarter of a second at whatever rate the synthesizer chose.
    EXPECT_GT(sink->frames, size_t(sink->format.sampleRate) / 4) << "a quarter second of speech at least";
    EXPECT_GT(sink->samplesNonZero, 0u);
    EXPECT_EQ(sink->format.channels, 1);
}

TEST_F(SpeechTest, StoppedUtterancesNeverFinish)
{
    // Stopped mid-sentence: the sink holds the first chunk while stop() arrives.
    sink->holdWrites = true;
    synth.speak("Guten Morgen, wie geht es Ihnen heute?", "de-DE", kDefaultSpeechRate);
    // The queued utterance is dropped by stop() too and never finishes, so its id is not checked.
    UtteranceId queued = synth.speak("Tschüss", "de-DE", kDefaultSpeechRate);
    sink->waitForFrames(1);
    synth.stop();
    sink->release();
    output.waitUntilIdle();
    time.runUntilIdle();
    EXPECT_TRUE(finished.empty());
    EXPECT_GE(sink->flushes, 1) << "what the sink holds is dropped";
    (void)queued;

    // Stopped with its end already queued on the main loop.
    UtteranceId id = synth.speak("Hallo", "de-DE", kDefaultSpeechRate);
    output.waitUntilIdle();
    synth.stop();
    time.runUntilIdle();
    EXPECT_TRUE(finished.empty());

    // A later utterance still finishes.
    UtteranceId after = synth.speak("Hallo", "de-DE", kDefaultSpeechRate);
    output.waitUntilIdle();
    time.runUntilIdle();
    EXPECT_EQ(finished, std::vector<UtteranceId> { after });
    EXPECT_NE(id, after);
}

TEST_F(SpeechTest, EmptyTextFinishesAtOnceButNotInsideTheCall)
{
    UtteranceId id = synth.speak("", "de-DE", kDefaultSpeechRate);
    EXPECT_TRUE(finished.empty());
    time.runUntilIdle();
    EXPECT_EQ(finished, std::vector<UtteranceId> { id });
    // Empty text produces no audio yet still finishes on the next loop run.
    EXPECT_EQ(sink->frames, 0u);
}

TEST_F(SpeechTest, FasterRatesSpeakShorter)
{
    synth.speak("Das ist ein ziemlich langer deutscher Satz zum Vorlesen.", "de-DE", kMinimumSpeechRate);
    output.waitUntilIdle();
    size_t slow = sink->frames;
    synth.speak("Das ist ein ziemlich langer deutscher Satz zum Vorlesen.", "de-DE", kMaximumSpeechRate);
    output.waitUntilIdle();
    // The sink's count is cumulative, so the fast utterance is the difference from the first
    // total.
    size_t fast = sink->frames - slow;
    EXPECT_LT(double(fast), double(slow) * 0.5);
}

TEST(SpeechRates, WordsPerMinuteAreLinearBetweenTheThreeRates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float rate;
        int wpm;
    } cases[] = {
        { 0.0f, 80 }, { 0.25f, 128 }, { 0.5f, 175 }, { 0.75f, 263 }, { 1.0f, 350 },
        { -3.0f, 80 }, { 7.0f, 350 }, { nan, 175 }, // clamped; NaN is the usual rate
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopSpeechSynthesizer::wordsPerMinute(c.rate), c.wpm) << c.rate;
}

TEST(SpeechVoices, InstalledVoicesAreLanguageStrings)
{
    // The region is upper-cased or, when missing, taken from the language itself, and trailing
    // variants or numeric regions are kept.
    const std::pair<const char*, const char*> names[] = {
        { "de", "de-DE" }, { "ru", "ru-RU" }, { "en-us", "en-US" }, { "tr", "tr-TR" }, { "en-gb-scotland", "en-GB-scotland" }, { "es-419", "es-419" },
    };
    for (const auto& [voice, language] : names)
        EXPECT_EQ(DesktopSpeechSynthesizer::languageString(voice), language);

    VirtualTime time;
    AudioOutput output { testSink(std::make_shared<SinkLog>()) };
    DesktopSpeechSynthesizer synth { output };
    auto voices = synth.installedVoiceLanguages();
    for (const char* language : { "de-DE", "ru-RU", "en-US", "tr-TR" })
        EXPECT_NE(std::find(voices.begin(), voices.end(), language), voices.end()) << language;
}

TEST(SpeechText, LongTextIsCutBetweenGraphemes)
{
    const std::string accented = "e\xCC\x81"; // e + combining acute: one grapheme, three bytes
    std::string text;
    for (int i = 0; i < 4001; ++i)
        text += accented;
    std::string cut = limitUtteranceText(text);
    // 4001 graphemes are cut to 4000, which is 12000 bytes, so no combining accent is split from
    // its letter.
    EXPECT_EQ(cut.size(), 4000 * accented.size());

    std::string shortText(4000, 'a');
    EXPECT_EQ(limitUtteranceText(shortText), shortText);
    // With single-byte text the limit is exactly 4000 characters, and text at the limit is
    // returned unchanged.
    EXPECT_EQ(limitUtteranceText(std::string(4001, 'a')).size(), 4000u);
}
