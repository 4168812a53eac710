/*
 * Reads and writes the browse setup choices in the preference store. Card direction, statuses and
 * categories are kept per mode, under a key suffixed with the mode's raw value. The two switches
 * and two delays use one key each, shared by both modes. Lists are stored as comma-joined text and
 * split back on reading, and empty parts are dropped.
 */
#include "study/BrowseFlashcardsSetupDefaults.h"

#include <charconv>

namespace {

constexpr std::string_view kWordCardMode = "browse_flashcards_setup_word_card_mode";
constexpr std::string_view kStatuses = "browse_flashcards_setup_selected_word_statuses";
constexpr std::string_view kCategories = "browse_flashcards_setup_selected_categories";
constexpr std::string_view kShowTranslationAtOnce = "browse_flashcards_setup_show_translation_at_once";
constexpr std::string_view kAutoTts = "browse_flashcards_setup_auto_tts";
constexpr std::string_view kTranslationDelay = "browse_flashcards_hands_free_translation_delay_millis";
constexpr std::string_view kSwipeDelay = "browse_flashcards_hands_free_swipe_delay_millis";

// For example, the hands-free card-direction key becomes
// browse_flashcards_setup_word_card_mode_hands_free.
std::string key(std::string_view prefix, BrowseFlashcardsMode mode)
{
    std::string result(prefix);
    result += '_';
    result += rawValue(mode);
    return result;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= lets a trailing segment after the last comma, and an empty text, still reach the
    // find; empty parts are skipped. "a,,b," gives {a, b}, and "" gives nothing.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

template <class T, class F>
std::string join(const std::vector<T>& items, F toText)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // Commas go only between items, so a single item has none.
        if (i)
            text += ',';
        text += toText(items[i]);
    }
    return text;
}

} // namespace

WordCardMode BrowseFlashcardsSetupDefaults::wordCardMode(BrowseFlashcardsMode mode) const
{
    // Only a stored 2 means Reproduction. A missing key (default 1) or any other value reads as
    // Recognition.
    return getInt(key(kWordCardMode, mode), 1) == 2 ? WordCardMode::Reproduction : WordCardMode::Recognition;
}

void BrowseFlashcardsSetupDefaults::setWordCardMode(WordCardMode cardMode, BrowseFlashcardsMode mode) const
{
    writeInt64(key(kWordCardMode, mode), cardMode == WordCardMode::Reproduction ? 2 : 1);
}

std::vector<WordStatus> BrowseFlashcardsSetupDefaults::selectedWordStatuses(BrowseFlashcardsMode mode) const
{
    std::vector<WordStatus> statuses;
    for (const auto& part : split(getString(key(kStatuses, mode), std::string()).value_or(std::string()))) {
        int64_t value = -1;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A part that is not wholly an integer from 0 to 4 is skipped rather than failing the
        // whole list. "1,x,7" yields just status 1.
        if (error != std::errc() || end != part.data() + part.size() || value < 0 || value > 4)
            continue;
        statuses.push_back(WordStatus(value));
    }
    // An empty or wholly invalid list falls back to LEARNED, so the setup never starts with no
    // status.
    if (statuses.empty())
        statuses.push_back(WordStatus::LEARNED);
    return statuses;
}

void BrowseFlashcardsSetupDefaults::setSelectedWordStatuses(const std::vector<WordStatus>& statuses, BrowseFlashcardsMode mode) const
{
    // Statuses are stored as their integer values, the form selectedWordStatuses parses back.
    writeString(key(kStatuses, mode), join(statuses, [](WordStatus s) { return std::to_string(int64_t(s)); }));
}

std::vector<std::string> BrowseFlashcardsSetupDefaults::selectedCategories(BrowseFlashcardsMode mode) const
{
    return split(getString(key(kCategories, mode), std::string()).value_or(std::string()));
}

void BrowseFlashcardsSetupDefaults::setSelectedCategories(const std::vector<std::string>& ids, BrowseFlashcardsMode mode) const
{
    // Ids are written unchanged, separated by commas.
    writeString(key(kCategories, mode), join(ids, [](const std::string& id) { return id; }));
}

// This and the next three settings use a single key shared by both modes.
bool BrowseFlashcardsSetupDefaults::showTranslationAtOnce() const { return getBool(kShowTranslationAtOnce, false); }
void BrowseFlashcardsSetupDefaults::setShowTranslationAtOnce(bool value) const { writeBool(kShowTranslationAtOnce, value); }
bool BrowseFlashcardsSetupDefaults::autoTts() const { return getBool(kAutoTts, false); }
void BrowseFlashcardsSetupDefaults::setAutoTts(bool value) const { writeBool(kAutoTts, value); }
// Both delays fall back to kDefaultDelayMillis when unset.
int64_t BrowseFlashcardsSetupDefaults::translationDelayMillis() const { return getInt(kTranslationDelay, kDefaultDelayMillis); }
void BrowseFlashcardsSetupDefaults::setTranslationDelayMillis(int64_t value) const { writeInt64(kTranslationDelay, value); }
int64_t BrowseFlashcardsSetupDefaults::swipeDelayMillis() const { return getInt(kSwipeDelay, kDefaultDelayMillis); }
void BrowseFlashcardsSetupDefaults::setSwipeDelayMillis(int64_t value) const { writeInt64(kSwipeDelay, value); }
