/*
 * Tests the word audio player against fakes for speech, MP3 decoding and the audio session, which
 * the fixture installs through its setters before it builds the player. Recordings stored with a
 * word go to the fake factory, and it decodes only data that starts with 0xFF. A test ends a
 * recording by firing the handler of the newest fake player, and ends speech by calling the stored
 * finish handler with an utterance id. Delayed work runs only when settle drives the fixture's
 * virtual scheduler, so tests call settle after playWord and before they check what was played.
 */
#include "WordsFixture.h"

#include "persistence/Audio.h"
#include "platform/media/AudioSession.h"
#include "words/AudioPlayer.h"

#include <deque>

using namespace platform::media;

namespace {

// Records each speak call as a (text, language) pair and hands out utterance ids 1, 2, 3 in call
// order, so a test can end the first utterance with finish(1). A test can edit `languages` to take
// a voice away.
class FakeSpeech : public SpeechSynthesizer {
public:
    std::vector<std::string> languages { "de-DE", "ru-RU", "en-US" };
    std::vector<std::pair<std::string, std::string>> spoken; // text, language
    std::function<void(UtteranceId)> finish;
    UtteranceId next = 1;
    int stops = 0;

    std::vector<std::string> installedVoiceLanguages() const override { return languages; }
    UtteranceId speak(const std::string& text, const std::string& language, float) override
    {
        spoken.emplace_back(text, language);
        return next++;
    }
    void stop() override { ++stops; }
    bool isSpeaking() const override { return false; }
    void setFinishHandler(std::function<void(UtteranceId)> handler) override { finish = std::move(handler); }
};

class FakePlayer : public Mp3Player {
public:
    // The player keeps a reference to its factory's `current` slot instead of a handler of its
    // own, so FakePlayers has to outlive every player it makes.
    explicit FakePlayer(std::function<void(bool)>& current) : m_current(current) { }
    bool prepareToPlay() override { return true; }
    bool play() override { return true; }
    void stop() override { }
    bool isPlaying() const override { return true; }
    // The latest player's handler is the one the test can fire.
    void setFinishHandler(std::function<void(bool)> handler) override { m_current = std::move(handler); }

private:
    std::function<void(bool)>& m_current;
};

// Data starting with 0xFF decodes; anything else does not.
class FakePlayers : public Mp3PlayerFactory {
public:
    std::vector<platform::Bytes> played;
    std::function<void(bool)> current;
    // Only data that decodes is pushed to `played`, so played.size() counts the recordings that
    // really started, not the attempts; `error` is written only when the caller passes a pointer.
    std::unique_ptr<Mp3Player> makePlayer(const platform::Bytes& data, std::string* error) override
    {
        if (data.empty() || data[0] != 0xFF) {
            if (error)
                *error = "not mp3";
            return nullptr;
        }
        played.push_back(data);
        return std::make_unique<FakePlayer>(current);
    }
    // Ends the recording that plays now.
    void finishCurrent(bool successfully)
    {
        // The handler is copied before the call because finishing one recording can start the
        // next, and the new player's setFinishHandler then overwrites `current` while the old
        // handler is still running.
        auto handler = current;
        if (handler)
            handler(successfully);
    }
};

// Every category and activation call succeeds; a test sets `volume` to 0 to model silent output.
class FakeSession : public AudioSession {
public:
    double volume = 1;
    std::optional<std::string> setCategory(AudioSessionCategory, AudioSessionMode, AudioSessionOptions) override { return std::nullopt; }
    std::optional<std::string> setActive(bool) override { return std::nullopt; }
    double outputVolume() override { return volume; }
};

class AudioPlayerTest : public WordsTest {
protected:
    AudioPlayerTest()
    {
        setSpeechSynthesizer(&speech);
        setMp3PlayerFactory(&players);
        setAudioSession(&session);
        player = std::make_unique<AudioPlayer>(settings, repository);
    }
    // The player is destroyed before the global hooks are cleared, so nothing is left pointing at
    // this fixture's fakes once they are gone.
    ~AudioPlayerTest() override
    {
        player.reset();
        setSpeechSynthesizer(nullptr);
        setMp3PlayerFactory(nullptr);
        setAudioSession(nullptr);
    }
    // Saves each blob under the ids "a0", "a1", … and attaches them to a new "der Hund" word in
    // list order, so playback order follows `contents`. An empty list gives a saved word with no
    // recordings.
    Word wordWithRecordings(const std::vector<Blob>& contents)
    {
        Word word = addWord("der Hund", { "animals" }, "собака");
        std::vector<Audio> audios;
        int n = 0;
        for (const auto& content : contents) {
            const std::string id = "a" + std::to_string(n++);
            DataRepository::saveAudio(id, content, false, std::nullopt);
            audios.emplace_back(id, 0, std::nullopt, std::nullopt);
        }
        DataRepository::setWordAudios(*word.id, std::nullopt, audios);
        return word;
    }
    // Runs the ready tasks, moves virtual time on by 1 ms to release anything that was delayed,
    // then runs what that released.
    void settle()
    {
        scheduler.runUntilIdle();
        scheduler.advanceMs(1);
        scheduler.runUntilIdle();
    }

    FakeSpeech speech;
    FakePlayers players;
    FakeSession session;
    std::unique_ptr<AudioPlayer> player;
};

TEST_F(AudioPlayerTest, RecordingsPlayInOrderThenTheCompletionRuns)
{
    const Word word = wordWithRecordings({ { 0xFF, 1 }, { 0xFF, 2 } });
    int completions = 0;
    // Only the first recording starts by itself and the second waits in the queue. Each
    // finishCurrent(true) moves on by one, and the completion runs once, after the last recording.
    player->playWord(word, nullptr, false, [&] { ++completions; });
    settle();
    ASSERT_EQ(players.played.size(), 1u);
    EXPECT_EQ(player->queuedRecordings(), 1u);
    players.finishCurrent(true);
    ASSERT_EQ(players.played.size(), 2u);
    EXPECT_EQ(players.played[1], (platform::Bytes { 0xFF, 2 }));
    EXPECT_EQ(completions, 0);
    players.finishCurrent(true);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(player->isPlayingRecording());
    EXPECT_TRUE(speech.spoken.empty());
}

// What ends the queue early, and whether the completion runs, per `callCompletionOnError`.
TEST_F(AudioPlayerTest, AFailedRecordingDropsTheQueueAndRunsTheCompletionWhenAsked)
{
    struct Case {
        const char* name;
        std::vector<Blob> contents;
        bool cutShort; // the first recording ends unsuccessfully
    };
    // "undecodable first" fails inside makePlayer, so nothing plays. "cut short" plays the first
    // recording and then reports failure. In both cases the second recording never plays, so
    // played.size() stays at 0 or 1.
    const Case cases[] = {
        { "undecodable first", { { 0x00, 1 }, { 0xFF, 2 } }, false },
        { "cut short", { { 0xFF, 1 }, { 0xFF, 2 } }, true },
    };
    for (const auto& c : cases) {
        for (bool callOnError : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (callOnError ? " / completion on error" : " / no completion"));
            const Word word = wordWithRecordings(c.contents);
            // The fixture is shared by all four runs, so `played` is emptied here while each run
            // adds a word of its own.
            players.played.clear();
            int completions = 0;
            player->playWord(word, nullptr, false, [&] { ++completions; }, callOnError);
            settle();
            if (c.cutShort)
                players.finishCurrent(false);
            EXPECT_EQ(player->queuedRecordings(), 0u);
            EXPECT_FALSE(player->isPlayingRecording());
            EXPECT_EQ(completions, callOnError ? 1 : 0);
            EXPECT_LE(players.played.size(), 1u);
        }
    }
}

TEST_F(AudioPlayerTest, AWordWithoutRecordingsOrIdIsSpokenInGerman)
{
    const Word stored = wordWithRecordings({});
    player->playWord(stored, nullptr, false);
    settle();
    Word unsaved = stored;
    unsaved.id.reset();
    // This call is checked without a settle, so a word with no id is spoken within playWord
    // itself.
    player->playWord(unsaved, nullptr, false);
    ASSERT_EQ(speech.spoken.size(), 2u);
    EXPECT_EQ(speech.spoken[0], (std::pair<std::string, std::string> { "der Hund", "de-DE" }));
}

TEST_F(AudioPlayerTest, SpeechCompletionRunsOnFinishAndAStopDropsIt)
{
    int completions = 0;
    player->speakNative("собака", nullptr, false, [&] { ++completions; });
    ASSERT_EQ(speech.spoken.size(), 1u);
    EXPECT_EQ(speech.spoken[0].second, "ru-RU");
    speech.finish(1);
    EXPECT_EQ(completions, 1);
    player->speakNative("кошка", nullptr, false, [&] { ++completions; });
    // The second utterance got id 2, and speakForeign stops it, so finish(2) below no longer
    // reaches its completion; the new utterance drops the # markers.
    player->speakForeign("Der #Hund# bellt", false, nullptr); // silences the first
    speech.finish(2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(speech.spoken.back().first, "Der Hund bellt");
}

TEST_F(AudioPlayerTest, NoVoiceOrSilentOutputPlaysNothingAndRunsTheCompletionWhenAsked)
{
    speech.languages = { "ru-RU" };
    int completions = 0;
    player->speakNative("x", nullptr, false, [&] { ++completions; }, true);
    EXPECT_EQ(completions, 0); // the native (Russian) voice is there
    Word unsaved;
    unsaved.setWord("Haus");
    // The unsaved "Haus" needs the de-DE voice, which is not installed, so nothing is spoken and
    // the last argument makes the completion run at once.
    player->playWord(unsaved, nullptr, true, [&] { ++completions; }, true);
    EXPECT_EQ(completions, 1);
    session.volume = 0;
    speech.languages = { "de-DE" };
    player->speakForeign("Haus", true, nullptr);
    // The only spoken entry is still the earlier "x", because with the de-DE voice back but the
    // volume at 0, speakForeign does not speak.
    EXPECT_EQ(speech.spoken.size(), 1u);
}

} // namespace
