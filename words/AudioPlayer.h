#pragma once

#include "persistence/Word.h"
#include "platform/base/PreferenceValue.h"
#include "platform/base/WeakPtr.h"
#include "platform/media/Mp3Player.h"
#include "platform/media/SpeechSynthesizer.h"
#include "platform/rx/Disposable.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class DataRepository;
class SettingsDefaults;
namespace platform::kit {
class ViewController;
}

// The one object that makes sound: speaks German and native-language text and plays a word's
// stored recordings one after another, falling back to speech. Every request that starts sound
// first silences what plays, so the latest request wins. One shared instance (`shared()`) lives
// for the process; tests make their own over fake speech and players. Main thread.
class AudioPlayer {
public:
    using Completion = std::function<void()>;

    AudioPlayer(SettingsDefaults& settings, const DataRepository& dataRepository);
    ~AudioPlayer();
    static AudioPlayer& shared();

    // The language codes of the two voices, and whether a voice of that language is installed.
    // The native one follows the native-language setting at each call.
    static std::string foreignVoice() { return "de-DE"; }
    std::string nativeVoice() const;
    bool isVoiceAvailable(bool isForeign) const;

    // Plays the word's recordings, or speaks its spelling when none arrive within 2 s.
    void playWord(const Word& word, platform::kit::ViewController* vc, bool showAlert, Completion completion = {},
        bool callCompletionOnError = false);
    // Speaks a German text without its "#" marks.
    void speakForeign(const std::string& text, bool showAlert, platform::kit::ViewController* vc);
    void speakNative(const std::string& text, platform::kit::ViewController* vc, bool showAlert, Completion completion = {},
        bool callCompletionOnError = false);
    void stopAudio();

    // One step through the queued recordings: whether the audio session is activated first, and what
    // happens when the recording cannot play (an alert, the completion run all the same).
    struct QueueStep {
        bool activateSession = false;
        bool showAlert = false;
        bool callCompletionOnError = false;
    };
    void playNextInQueue(const QueueStep& step);
    enum class Voice { Foreign, Native };
    void speak(const std::string& text, Voice voice, bool showAlert, Completion completion, bool callCompletionOnError);
    void showNoVoiceAlert();

    // Seen by tests.
    size_t queuedRecordings() const { return m_audioQueue.size(); }
    bool isPlayingRecording() const { return m_mp3player != nullptr; }

private:
    void silence(platform::kit::ViewController* vc);
    void speakSpelling(const std::string& spelling, bool showAlert, Completion completion, bool callCompletionOnError);
    std::optional<std::string> activateAudioSession();
    void showMessageAlert(const std::string& message);
    void onRecordingFinished(bool successfully);
    void onUtteranceFinished(platform::media::UtteranceId id);

    SettingsDefaults& m_settings;
    const DataRepository& m_dataRepository;
    std::unique_ptr<platform::media::Mp3Player> m_mp3player;
    std::map<platform::media::UtteranceId, Completion> m_ttsCallbacks;
    std::deque<platform::Bytes> m_audioQueue;
    Completion m_audioQueueCompletionCallback;
    rx::Disposable m_currentAudioSubscription;
    bool m_hasAudioSubscription = false;
    // Where alerts go; held weakly so that a closed screen gets none.
    platform::WeakPtr<platform::kit::ViewController> m_vc;
    platform::WeakPtrFactory<AudioPlayer> m_weakFactory { this }; // last member
};
