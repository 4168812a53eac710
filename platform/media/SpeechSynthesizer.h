#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::media {

using UtteranceId = uint64_t;

// Speech rates: the slowest, the usual and the fastest. Anything outside is clamped; NaN is the
// usual rate.
inline constexpr float kMinimumSpeechRate = 0.0f;
inline constexpr float kDefaultSpeechRate = 0.5f;
inline constexpr float kMaximumSpeechRate = 1.0f;
float clampSpeechRate(float rate);

// Texts longer than this many characters (graphemes) are cut before they are spoken.
inline constexpr size_t kMaximumUtteranceCharacters = 4000;

// The speech synthesiser. Utterances are spoken one after another. Main thread; the finish handler
// runs on the main loop, never inside speak() or stop(), and only for utterances that were spoken
// to their end (an empty text ends at once).
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    // The languages of the installed voices ("de-DE", "en-US" …), read anew on each call.
    virtual std::vector<std::string> installedVoiceLanguages() const = 0;
    // Queues `text` in the voice of `language` at `rate` (kMinimumSpeechRate…kMaximumSpeechRate).
    virtual UtteranceId speak(const std::string& text, const std::string& language, float rate) = 0;
    // Silences the current utterance at once and drops the queued ones; none of them finishes.
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;
    virtual void setFinishHandler(std::function<void(UtteranceId)> handler) = 0;
};

// The process's synthesiser: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
SpeechSynthesizer& speechSynthesizer();
void setSpeechSynthesizer(SpeechSynthesizer* synthesizer);

// The first kMaximumUtteranceCharacters graphemes of `text`, never splitting one.
std::string limitUtteranceText(const std::string& text);

} // namespace platform::media
