/*
 * Sends every sound request through one player. Each entry point first silences the recording, the
 * speech, the pending fetch and the waiting completions. It then either fetches a word's stored
 * recordings and plays them one after another, or speaks text with the speech synthesizer. Speech
 * completions wait in a map keyed by utterance id until the synthesizer's finish handler fires.
 * Recording completions wait in one callback that runs when the queue drains or fails. Alerts go,
 * held weakly, to the view controller of the latest request.
 */
#include "words/AudioPlayer.h"

#include "core/Localization.h"
#include "persistence/Audio.h"
#include "persistence/NativeLanguage.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Image.h"
#include "platform/kit/ViewController.h"
#include "platform/media/AudioSession.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/AlertFactory.h"
#include "ui/BottomAlertViewController.h"
#include "ui/PanModalPresentable.h"

#include <algorithm>
#include <chrono>

using namespace platform::media;

AudioPlayer::AudioPlayer(SettingsDefaults& settings, const DataRepository& dataRepository)
    : m_settings(settings)
    , m_dataRepository(dataRepository)
{
    // The handler is registered once per player. It routes the end of every utterance to
    // onUtteranceFinished, which runs the completion stored for that id.
    speechSynthesizer().setFinishHandler(platform::guard(m_weakFactory.weakPtr(), [this](UtteranceId id) { onUtteranceFinished(id); }));
}

AudioPlayer::~AudioPlayer()
{
    // This comes first, so that handlers wrapped by guard with these weak pointers are cut off
    // before the player and the queue are torn down.
    m_weakFactory.invalidateWeakPtrs();
    stopAudio();
    if (m_hasAudioSubscription)
        m_currentAudioSubscription.dispose();
}

AudioPlayer& AudioPlayer::shared()
{
    // Lives for the process, as the sound it starts may end after any screen is gone.
    static auto* player = new AudioPlayer(SettingsDI::settingsDefaults(), RepositoryDI::dataRepository());
    return *player;
}

std::string AudioPlayer::nativeVoice() const
{
    // None falls back to English. The return after the switch covers values outside the listed
    // cases.
    switch (m_settings.nativeLanguage()) {
    case NativeLanguage::Russian:
        return "ru-RU";
    case NativeLanguage::Turkish:
        return "tr-TR";
    case NativeLanguage::English:
    case NativeLanguage::None:
        return "en-US";
    }
    return "en-US";
}

bool AudioPlayer::isVoiceAvailable(bool isForeign) const
{
    const std::string code = isForeign ? foreignVoice() : nativeVoice();
    // The code must equal an installed entry exactly.
    const auto languages = speechSynthesizer().installedVoiceLanguages();
    return std::find(languages.begin(), languages.end(), code) != languages.end();
}

void AudioPlayer::silence(platform::kit::ViewController* vc)
{
    stopAudio();
    speechSynthesizer().stop();
    // Completions of superseded speech are dropped, not run. So a request whose sound is cut by a
    // later one never has its completion called.
    m_ttsCallbacks.clear();
    if (m_hasAudioSubscription) {
        m_currentAudioSubscription.dispose();
        m_hasAudioSubscription = false;
    }
    m_vc = vc ? vc->weakPtr() : platform::WeakPtr<platform::kit::ViewController>();
}

void AudioPlayer::playWord(const Word& word, platform::kit::ViewController* vc, bool showAlert, Completion completion, bool callCompletionOnError)
{
    silence(vc);
    const std::string spelling = word.word();
    // A word without an id has no stored recordings, so its spelling is spoken at once.
    if (!word.id) {
        speakSpelling(spelling, showAlert, std::move(completion), callCompletionOnError);
        return;
    }
    // Both outcomes share the completion; only one of them runs.
    auto shared = std::make_shared<Completion>(std::move(completion));
    // The flag is set before subscribing so that silence and the destructor dispose the fetch.
    // Each handler clears it when it runs.
    m_hasAudioSubscription = true;
    // The work runs in the background and the handlers run on the main thread. A fetch that takes
    // more than 2 s ends in the error handler, which speaks the spelling.
    m_currentAudioSubscription
        = m_dataRepository.getWordAudiosSingle(*word.id, { .fetchContent = true, .onlyWithContent = true })
              .timeout(std::chrono::seconds(2), rx::schedulers::background())
              .subscribeOn(rx::schedulers::background())
              .observeOn(rx::schedulers::main())
              .subscribe(platform::guard(m_weakFactory.weakPtr(),
                             [this, spelling, shared, showAlert, callCompletionOnError](const std::vector<Audio>& audios) {
                                 m_hasAudioSubscription = false;
                                 std::deque<platform::Bytes> queue;
                                 for (const auto& audio : audios)
                                     if (audio.content && !audio.content->empty())
                                         queue.emplace_back(audio.content->begin(), audio.content->end());
                                 // If no recording has content, the spelling is spoken instead.
                                 if (queue.empty()) {
                                     speakSpelling(spelling, showAlert, *shared, callCompletionOnError);
                                     return;
                                 }
                                 m_audioQueue = std::move(queue);
                                 m_audioQueueCompletionCallback = *shared;
                                 // Only this first step activates the session and carries the
                                 // alert and completion flags. Later steps come from
                                 // onRecordingFinished with a default QueueStep, so those failures
                                 // neither alert nor run the completion.
                                 playNextInQueue({ .activateSession = true, .showAlert = showAlert, .callCompletionOnError = callCompletionOnError });
                             }),
                  platform::guard(m_weakFactory.weakPtr(), [this, spelling, shared, showAlert, callCompletionOnError](const rx::Error&) {
                      m_hasAudioSubscription = false;
                      speakSpelling(spelling, showAlert, *shared, callCompletionOnError);
                  }));
}

void AudioPlayer::speakSpelling(const std::string& spelling, bool showAlert, Completion completion, bool callCompletionOnError)
{
    speak(spelling, Voice::Foreign, showAlert, std::move(completion), callCompletionOnError);
}

void AudioPlayer::speakForeign(const std::string& text, bool showAlert, platform::kit::ViewController* vc)
{
    silence(vc);
    std::string plain = text;
    std::erase(plain, '#');
    speak(plain, Voice::Foreign, showAlert, {}, false);
}

void AudioPlayer::speakNative(const std::string& text, platform::kit::ViewController* vc, bool showAlert, Completion completion,
    bool callCompletionOnError)
{
    silence(vc);
    speak(text, Voice::Native, showAlert, std::move(completion), callCompletionOnError);
}

void AudioPlayer::stopAudio()
{
    // The old player's finish handler is cleared before stop, so it cannot advance the queue
    // afterwards.
    if (m_mp3player) {
        m_mp3player->setFinishHandler({});
        m_mp3player->stop();
        m_mp3player.reset();
    }
    m_audioQueue.clear();
    // A pending queue completion is discarded without running.
    m_audioQueueCompletionCallback = {};
}

std::optional<std::string> AudioPlayer::activateAudioSession()
{
    auto& session = audioSession();
    // Each step returns the first error text. A zero output volume also counts as a failure, with
    // a localized message, although the session is active.
    if (auto error = session.setCategory(AudioSessionCategory::Playback, AudioSessionMode::Default, { .mixWithOthers = true }))
        return error;
    if (auto error = session.setActive(true))
        return error;
    if (session.outputVolume() == 0)
        return localized("tts_is_silent");
    return std::nullopt;
}

void AudioPlayer::playNextInQueue(const QueueStep& step)
{
    if (m_audioQueue.empty()) {
        // The completion is moved out before stopAudio, which would clear it. When the queue
        // drains normally, it runs whatever callCompletionOnError says, and it may start new
        // sound.
        auto completion = std::move(m_audioQueueCompletionCallback);
        stopAudio();
        if (completion)
            completion();
        return;
    }
    if (step.activateSession) {
        if (auto message = activateAudioSession()) {
            auto completion = std::move(m_audioQueueCompletionCallback);
            stopAudio();
            if (step.callCompletionOnError && completion)
                completion();
            if (step.showAlert)
                showMessageAlert(*message);
            return;
        }
    }
    platform::Bytes data = std::move(m_audioQueue.front());
    m_audioQueue.pop_front();
    std::string error;
    // Empty data skips the factory and takes the failure path below.
    auto player = data.empty() ? nullptr : mp3PlayerFactory().makePlayer(data, &error);
    if (!player || !player->play()) {
        // An empty or undecodable recording ends the queue; it never plays as noise.
        auto completion = std::move(m_audioQueueCompletionCallback);
        stopAudio();
        if (step.callCompletionOnError && completion)
            completion();
        return;
    }
    // The new recording is already playing before the old one is stopped. Its handler is cleared
    // first, so its end cannot pop the queue.
    if (m_mp3player) {
        m_mp3player->setFinishHandler({});
        m_mp3player->stop();
    }
    m_mp3player = std::move(player);
    m_mp3player->setFinishHandler(platform::guard(m_weakFactory.weakPtr(), [this, callCompletionOnError = step.callCompletionOnError](bool successfully) {
        if (successfully) {
            onRecordingFinished(true);
            return;
        }
        // A recording cut short drops the queue like an undecodable one instead of stalling it.
        auto completion = std::move(m_audioQueueCompletionCallback);
        stopAudio();
        if (callCompletionOnError && completion)
            completion();
    }));
}

// Advances with a default step: the session stays as it is, with no alert and no completion on
// failure.
void AudioPlayer::onRecordingFinished(bool) { playNextInQueue({}); }

void AudioPlayer::speak(const std::string& text, Voice voice, bool showAlert, Completion completion, bool callCompletionOnError)
{
    // There are three outcomes. A session error runs the completion if the flag is set and shows
    // the message. A missing voice shows the no-voice sheet and runs the completion if the flag is
    // set. Otherwise the text is spoken.
    std::optional<std::string> message = activateAudioSession();
    if (!message && !isVoiceAvailable(voice == Voice::Foreign)) {
        if (showAlert)
            showNoVoiceAlert();
    } else if (!message) {
        const UtteranceId id = speechSynthesizer().speak(limitUtteranceText(text), voice == Voice::Foreign ? foreignVoice() : nativeVoice(),
            clampSpeechRate(m_settings.ttsSpeed()));
        // Only a non-empty completion is stored, keyed by the utterance id.
        if (completion)
            m_ttsCallbacks[id] = std::move(completion);
        return;
    }
    if (callCompletionOnError && completion)
        completion();
    if (message && showAlert)
        showMessageAlert(*message);
}

void AudioPlayer::onUtteranceFinished(UtteranceId id)
{
    auto found = m_ttsCallbacks.find(id);
    // Ids that were cleared by silence, or that never had a completion, are ignored.
    if (found == m_ttsCallbacks.end())
        return;
    auto completion = std::move(found->second);
    // The entry is erased before the call, so a completion that starts new speech meets a
    // consistent map.
    m_ttsCallbacks.erase(found);
    if (completion)
        completion();
}

void AudioPlayer::showMessageAlert(const std::string& message)
{
    auto* vc = m_vc.get();
    // The message alert needs a loaded view; the no-voice sheet below only needs the controller to
    // be alive.
    if (!vc || !vc->isViewLoaded())
        return;
    vc->present(AlertFactory::messageAlert(*vc, vc->view(), message, {}), true);
}

void AudioPlayer::showNoVoiceAlert()
{
    auto* vc = m_vc.get();
    if (!vc)
        return;
    auto sheet = std::make_unique<BottomAlertViewController>();
    sheet->titleString = localized("tts_no_voice_title");
    sheet->icon = platform::kit::Image::named("ic_tts");
    sheet->text = platform::kit::AttributedText(localized("tts_no_voice_text"));
    sheet->primaryButtonTitle = localized("common_ok");
    sheet->onDismissed = [] { };
    presentPanModal(*vc, std::move(sheet));
}
