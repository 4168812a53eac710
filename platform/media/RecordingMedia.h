/*
 * Fake audio session, speech synthesiser and MP3 player factory for tests: each records what it is
 * asked in public fields and answers with values the test sets. The speech and player fakes end an
 * utterance or playback only when the test calls finish(). finish() posts the handler to the main
 * loop, and stop() drops pending work, so a stop before finish() means no callback.
 */
#pragma once

#include "platform/base/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Mp3Player.h"
#include "platform/media/SpeechSynthesizer.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::media {

// Test doubles that record calls and answer when told. Main thread; callbacks arrive on the main
// loop like the desktop ones.

class RecordingAudioSession final : public AudioSession {
public:
    std::optional<std::string> setCategory(AudioSessionCategory category, AudioSessionMode, AudioSessionOptions options) override
    {
        // Records category and options but not the mode; the answer is whatever the test put in
        // categoryError, nothing by default.
        categories.push_back({ category, options });
        return categoryError;
    }
    std::optional<std::string> setActive(bool active) override
    {
        activations.push_back(active);
        return activationError;
    }
    double outputVolume() override { return volume; }

    std::optional<std::string> categoryError;
    std::optional<std::string> activationError;
    double volume = 1.0;
    std::vector<std::pair<AudioSessionCategory, AudioSessionOptions>> categories;
    std::vector<bool> activations;
};

class RecordingSpeechSynthesizer final : public SpeechSynthesizer {
public:
    struct Utterance {
        UtteranceId id = 0;
        std::string text;
        std::string language;
        float rate = kDefaultSpeechRate;
    };

    std::vector<std::string> installedVoiceLanguages() const override { return voices; }
    UtteranceId speak(const std::string& text, const std::string& language, float rate) override
    {
        spoken.push_back({ ++m_lastId, text, language, rate });
        // Used as a set of ids neither finished nor stopped; isSpeaking() reads whether it is
        // empty.
        m_pending[m_lastId] = true;
        return m_lastId;
    }
    void stop() override
    {
        ++stopCount;
        m_pending.clear();
    }
    bool isSpeaking() const override { return !m_pending.empty(); }
    // Replaces the function inside the shared holder, so a callback already posted calls the
    // newest handler.
    void setFinishHandler(std::function<void(UtteranceId)> handler) override { *m_handler = std::move(handler); }

    // Ends an utterance as if spoken to its end: the handler runs on the next turn of the main
    // loop, unless a stop comes first.
    void finish(UtteranceId id)
    {
        // erase returns 0 for an unknown, stopped or already finished id, so nothing is posted.
        if (!m_pending.erase(id))
            return;
        // If the fake is destroyed before the loop turns, the holder is gone and the posted call
        // does nothing.
        std::weak_ptr<std::function<void(UtteranceId)>> weak = m_handler;
        mainLoop().post([weak, id] {
            if (auto handler = weak.lock(); handler && *handler)
                (*handler)(id);
        });
    }
    // Ends the most recently issued id; does nothing if it was stopped or already finished.
    void finishLast() { finish(m_lastId); }

    // The languages reported as installed; tests may replace them.
    std::vector<std::string> voices { "de-DE", "en-US", "ru-RU", "tr-TR" };
    std::vector<Utterance> spoken;
    int stopCount = 0;

private:
    UtteranceId m_lastId = 0;
    std::map<UtteranceId, bool> m_pending;
    std::shared_ptr<std::function<void(UtteranceId)>> m_handler = std::make_shared<std::function<void(UtteranceId)>>();
};

class RecordingMp3PlayerFactory final : public Mp3PlayerFactory {
public:
    class Player final : public Mp3Player {
    public:
        bool prepareToPlay() override
        {
            ++prepareCount;
            return true;
        }
        bool play() override
        {
            ++playCount;
            m_isPlaying = true;
            return true;
        }
        void stop() override
        {
            ++stopCount;
            m_isPlaying = false;
        }
        bool isPlaying() const override { return m_isPlaying; }
        void setFinishHandler(std::function<void(bool)> handler) override { *m_handler = std::move(handler); }

        // Ends playback (on the next turn of the main loop) unless stopped meanwhile.
        void finish(bool successfully)
        {
            // Playback never started, stopped or already finished posts nothing.
            if (!m_isPlaying)
                return;
            m_isPlaying = false;
            std::weak_ptr<std::function<void(bool)>> weak = m_handler;
            mainLoop().post([weak, successfully] {
                if (auto handler = weak.lock(); handler && *handler)
                    (*handler)(successfully);
            });
        }

        Bytes data;
        int prepareCount = 0;
        int playCount = 0;
        int stopCount = 0;

    private:
        bool m_isPlaying = false;
        std::shared_ptr<std::function<void(bool)>> m_handler = std::make_shared<std::function<void(bool)>>();
    };

    std::unique_ptr<Mp3Player> makePlayer(const Bytes& data, std::string* error) override
    {
        // Every request is recorded, failed ones included.
        requests.push_back(data);
        // When set, makePlayer fails with this text and makes no player.
        if (failWith) {
            if (error)
                *error = *failWith;
            return nullptr;
        }
        auto player = std::make_unique<Player>();
        player->data = data;
        players.push_back(player.get());
        return player;
    }

    std::optional<std::string> failWith;
    std::vector<Bytes> requests;
    // The players made, in order; not owned (the caller owns them and they die with it).
    std::vector<Player*> players;
};

} // namespace platform::media
