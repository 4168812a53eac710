#pragma once

#include "platform/media/SpeechSynthesizer.h"

#include <memory>

namespace platform::media {

class AudioOutput;

// Speech with eSpeak NG: each utterance is synthesised on the audio output's worker thread straight
// into its sink, in chunks, so stopping silences it within the sink's short queue. Rates 0, 0.5 and
// 1 speak 80, 175 and 350 words a minute, linear in between. Main thread; the output must outlive
// the synthesiser.
class DesktopSpeechSynthesizer final : public SpeechSynthesizer {
public:
    explicit DesktopSpeechSynthesizer(AudioOutput& output);
    ~DesktopSpeechSynthesizer() override;

    std::vector<std::string> installedVoiceLanguages() const override;
    UtteranceId speak(const std::string& text, const std::string& language, float rate) override;
    void stop() override;
    bool isSpeaking() const override;
    void setFinishHandler(std::function<void(UtteranceId)> handler) override;

    // Words a minute for a rate.
    static int wordsPerMinute(float rate);
    // The language string of an eSpeak NG voice language ("de" → "de-DE", "en-us" → "en-US").
    static std::string languageString(const std::string& voiceLanguage);

    struct State;

private:
    AudioOutput& m_output;
    std::shared_ptr<State> m_state;
};

} // namespace platform::media
