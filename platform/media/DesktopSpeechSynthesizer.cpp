/*
 * Speaks text through eSpeak NG on the audio output's worker thread and reports finished
 * utterances back on the main loop. speak() trims the text, maps the requested language to an
 * eSpeak voice through a cached table read from the data directory's voice files, and converts the
 * rate to words a minute. It then hands a synthesis closure to AudioOutput::play, and eSpeak
 * pushes samples through onSamples into the job's writer. The engine is set up lazily by the first
 * job. The shared State map of active jobs ties stop(), isSpeaking() and the posted finish
 * callbacks together.
 */
#include "platform/media/DesktopSpeechSynthesizer.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/media/AudioOutput.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace platform::media {

namespace fs = std::filesystem;

namespace {

// eSpeak NG keeps global state: it is set up once, and only the audio worker synthesises.
std::mutex g_engineMutex;
// Set once, under g_engineMutex, after espeak_Initialize succeeds; later jobs then skip
// initialisation.
bool g_engineReady = false;
// The rate espeak_Initialize returned; onSamples tags every chunk with it as a mono format.
int g_sampleRate = 0;
// Cached data directory; it stays empty while no candidate is found, so the search repeats on the
// next call.
std::string g_dataPath;

// Gives eSpeak's own path once it is initialised, otherwise the first candidate root holding an
// espeak-ng-data directory; a null getenv result is skipped by the candidate check.
const std::string& dataPath()
{
    std::lock_guard lock(g_engineMutex);
    if (g_dataPath.empty()) {
        const char* path = nullptr;
        espeak_Info(&path);
        if (!path || !*path) {
            // Not set up yet: the same search eSpeak makes (its environment variable, then the
            // installed data).
            for (const char* candidate : { static_cast<const char*>(getenv("ESPEAK_DATA_PATH")), "/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/share", "/usr/local/share" }) {
                if (candidate && fs::is_directory(fs::path(candidate) / "espeak-ng-data")) {
                    g_dataPath = (fs::path(candidate) / "espeak-ng-data").string();
                    break;
                }
            }
        } else {
            g_dataPath = path;
        }
    }
    return g_dataPath;
}

struct SynthesisContext {
    AudioWriter* writer = nullptr;
    bool stopped = false;
};

// Called by eSpeak for each synthesised chunk, with user_data set to the SynthesisContext passed
// to espeak_Synth. A failed write marks the context stopped; returning 1 then makes eSpeak abort
// the synthesis, as it does once the writer reports cancellation.
int onSamples(short* wav, int count, espeak_EVENT* events)
{
    auto* context = events ? static_cast<SynthesisContext*>(events->user_data) : nullptr;
    if (!context)
        return 0;
    if (wav && count > 0 && !context->writer->write({ g_sampleRate, 1 }, wav, size_t(count)))
        context->stopped = true;
    return context->stopped || context->writer->isCancelled() ? 1 : 0;
}

bool ensureEngine()
{
    // Resolves the data directory before initialising; dataPath() takes g_engineMutex itself, so
    // it must run before the lock below or the non-recursive mutex would deadlock.
    dataPath();
    std::lock_guard lock(g_engineMutex);
    if (!g_engineReady) {
        // Synchronous: samples come back through the callback while espeak_Synth runs, in chunks
        // of 20 ms.
        int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, 0);
        // A non-positive rate means initialisation failed; g_engineReady stays false, so the next
        // job tries again.
        if (rate <= 0) {
            log("Speech: the eSpeak NG data could not be loaded");
            return false;
        }
        g_sampleRate = rate;
        espeak_SetSynthCallback(onSamples);
        g_engineReady = true;
    }
    return true;
}

// Voice files: "language xx" lines; the first names the voice's own language.
std::map<std::string, std::string> readVoices()
{
    std::map<std::string, std::string> voices; // language string → eSpeak language
    const std::string& root = dataPath();
    if (root.empty())
        return voices;
    std::error_code ec;
    // Errors end the walk quietly instead of throwing; a missing lang directory yields an empty
    // map.
    for (auto it = fs::recursive_directory_iterator(fs::path(root) / "lang", ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::ifstream in(it->path());
        for (std::string line; std::getline(in, line);) {
            // Accepts only "language" followed by whitespace and at least one more character, so
            // "languages…" lines and a bare "language" are skipped.
            if (line.rfind("language", 0) != 0 || line.size() < 10 || !std::isspace(static_cast<unsigned char>(line[8])))
                continue;
            std::string code;
            for (size_t i = 9; i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])); ++i)
                code += line[i];
            if (code.empty())
                continue;
            // emplace keeps the first file that yields a given language string, so a later voice
            // with the same string does not replace it; break reads only one language line per
            // file.
            voices.emplace(DesktopSpeechSynthesizer::languageString(code), code);
            break;
        }
    }
    return voices;
}

std::string lowercase(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

float clampSpeechRate(float rate)
{
    // NaN fails every comparison, so std::clamp would pass it through unchanged; it is caught
    // first.
    if (std::isnan(rate))
        return kDefaultSpeechRate;
    return std::clamp(rate, kMinimumSpeechRate, kMaximumSpeechRate);
}

std::string limitUtteranceText(const std::string& text)
{
    if (text.size() <= kMaximumUtteranceCharacters)
        return text; // fewer bytes than the limit: fewer graphemes too
    size_t count = 0;
    size_t end = text.size();
    // Counts graphemes and records the byte offset of the first one past the limit, so a
    // multi-byte grapheme is never split; with 4001 or more graphemes, end becomes the offset of
    // grapheme 4001.
    text::forEachGrapheme(text, [&](std::string_view, size_t offset) {
        if (count == kMaximumUtteranceCharacters) {
            end = offset;
            return false;
        }
        ++count;
        return true;
    });
    return text.substr(0, end);
}

// Reached by finish callbacks only through a weak_ptr, so a callback posted after the synthesiser
// is destroyed finds nothing and returns.
struct DesktopSpeechSynthesizer::State {
    std::function<void(UtteranceId)> finishHandler;
    // Utterances not yet finished or stopped, with their jobs; only the main thread touches it.
    std::map<UtteranceId, std::shared_ptr<AudioJob>> active;
    // Ids start at 1 and grow by one on each speak() call, empty texts included.
    UtteranceId lastId = 0;
    // Language string → eSpeak language, read again when a language is missing from it.
    std::map<std::string, std::string> voices;
};

DesktopSpeechSynthesizer::DesktopSpeechSynthesizer(AudioOutput& output)
    : m_output(output)
    , m_state(std::make_shared<State>())
{
}

DesktopSpeechSynthesizer::~DesktopSpeechSynthesizer()
{
    stop();
}

int DesktopSpeechSynthesizer::wordsPerMinute(float rate)
{
    float r = clampSpeechRate(rate);
    // Two linear pieces meeting at the default rate: 0.25 gives 80 + 95 × 0.5 = 127.5, rounded to
    // 128; 0.75 gives 175 + 175 × 0.5 = 262.5, rounded to 263.
    double wpm = r <= kDefaultSpeechRate ? 80.0 + (175.0 - 80.0) * (r / kDefaultSpeechRate)
                                         : 175.0 + (350.0 - 175.0) * ((r - kDefaultSpeechRate) / (kMaximumSpeechRate - kDefaultSpeechRate));
    return int(std::lround(wpm));
}

std::string DesktopSpeechSynthesizer::languageString(const std::string& voiceLanguage)
{
    std::string code = lowercase(voiceLanguage);
    auto dash = code.find('-');
    if (dash == std::string::npos)
        return code.size() == 2 ? code + "-" + char(std::toupper(code[0])) + char(std::toupper(code[1])) : code;
    std::string region = code.substr(dash + 1);
    auto next = region.find('-');
    std::string first = region.substr(0, next);
    if (first.size() == 2) {
        for (char& c : first)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    // Only a two-letter first subtag is uppercased: "en-gb-scotland" → "en-GB-scotland", while
    // "zh-yue" stays "zh-yue".
    return code.substr(0, dash) + "-" + first + (next == std::string::npos ? "" : region.substr(next));
}

std::vector<std::string> DesktopSpeechSynthesizer::installedVoiceLanguages() const
{
    std::vector<std::string> languages;
    // Reads the voice files again on every call, without updating the cached table speak() uses.
    for (const auto& [language, code] : readVoices())
        languages.push_back(language);
    return languages;
}

UtteranceId DesktopSpeechSynthesizer::speak(const std::string& text, const std::string& language, float rate)
{
    const UtteranceId id = ++m_state->lastId;
    std::weak_ptr<State> weak = m_state;
    // Only posts to the main loop, so the handler never runs inside speak(); the utterance is
    // reached there through the weak pointer.
    auto finish = [weak, id](bool successfully) {
        mainLoop().post([weak, id, successfully] {
            auto state = weak.lock();
            // A stop between the end and this turn of the loop erased the utterance.
            if (!state || state->active.erase(id) == 0)
                return;
            // An output that failed midway did not speak the utterance to its end.
            if (successfully && state->finishHandler)
                state->finishHandler(id);
        });
    };

    std::string spoken = limitUtteranceText(text);
    if (spoken.empty()) {
        // An empty text still gets an entry holding an idle AudioJob, so isSpeaking() stays true
        // until the posted finish erases it and calls the handler.
        m_state->active.emplace(id, std::make_shared<AudioJob>());
        finish(true);
        return id;
    }

    // Tries the string as given, then its normalised form; "en-us" misses a key "en-US" at first
    // but hits it after languageString.
    auto findVoice = [&]() -> std::optional<std::string> {
        for (const std::string& key : { language, languageString(language) }) {
            if (auto it = m_state->voices.find(key); it != m_state->voices.end())
                return it->second;
        }
        return std::nullopt;
    };
    auto found = findVoice();
    if (!found) {
        // Only a miss rereads the voice files, refreshing the cache at most once per speak() call.
        m_state->voices = readVoices();
        found = findVoice();
    }
    if (!found)
        log("Speech: no voice for \"" + language + "\", using the default one");
    // An empty voice means the default; the job then asks eSpeak for "en".
    std::string voice = found.value_or("");
    const int wpm = wordsPerMinute(rate);

    auto job = m_output.play(
        [spoken = std::move(spoken), voice, wpm](AudioWriter& writer) {
            // The engine is set up on the worker by the first job; if that fails, the job returns
            // false.
            if (!ensureEngine())
                return false;
            espeak_VOICE properties {};
            properties.languages = voice.empty() ? "en" : voice.c_str();
            espeak_SetVoiceByProperties(&properties);
            espeak_SetParameter(espeakRATE, wpm, 0);
            SynthesisContext context { &writer };
            // The length counts the terminating NUL, and &context becomes the user_data onSamples
            // sees; in synchronous mode the call returns only after every chunk was delivered or
            // synthesis was aborted.
            espeak_ERROR result = espeak_Synth(spoken.c_str(), spoken.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &context);
            return result == EE_OK || context.stopped;
        },
        finish);
    // Kept so stop() can cancel the job and the posted finish can find and erase it.
    m_state->active.emplace(id, std::move(job));
    return id;
}

void DesktopSpeechSynthesizer::stop()
{
    // Cancelling each job, then clearing the map, means finish callbacks already posted find no
    // entry and skip the handler.
    for (auto& [id, job] : m_state->active)
        job->cancel();
    m_state->active.clear();
}

bool DesktopSpeechSynthesizer::isSpeaking() const
{
    return !m_state->active.empty();
}

void DesktopSpeechSynthesizer::setFinishHandler(std::function<void(UtteranceId)> handler)
{
    m_state->finishHandler = std::move(handler);
}

namespace {
std::atomic<SpeechSynthesizer*> g_synthesizer { nullptr };
}

SpeechSynthesizer& speechSynthesizer()
{
    // The acquire load pairs with the release store in setSpeechSynthesizer, so a synthesiser
    // installed on another thread is seen fully built.
    if (auto* synthesizer = g_synthesizer.load(std::memory_order_acquire))
        return *synthesizer;
    // Created on the first call that finds none installed; the static pointer is never deleted, so
    // it stays valid to process exit.
    static DesktopSpeechSynthesizer* desktop = new DesktopSpeechSynthesizer(AudioOutput::shared());
    return *desktop;
}

void setSpeechSynthesizer(SpeechSynthesizer* synthesizer)
{
    g_synthesizer.store(synthesizer, std::memory_order_release);
}

} // namespace platform::media
