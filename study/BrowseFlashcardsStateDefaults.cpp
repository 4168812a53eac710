/*
 * Reads and writes a browse session's position in the preference store, under keys that join a
 * fixed name, an underscore and the mode's raw value, so each mode keeps its own session. The
 * loaded word ids are kept as one comma-separated string of decimals, written by setLoadedWordIds
 * and split back by parseIds.
 */
#include "study/BrowseFlashcardsStateDefaults.h"

#include <charconv>
#include <string>

namespace {

constexpr std::string_view kCurrentWordId = "browse_flashcards_state_current_word_id";
constexpr std::string_view kCurrentWordPos = "browse_flashcards_state_current_word_pos";
constexpr std::string_view kLoadedWordIds = "browse_flashcards_state_loaded_word_ids";

std::string key(std::string_view prefix, BrowseFlashcardsMode mode)
{
    std::string result(prefix);
    result += '_';
    result += rawValue(mode);
    return result;
}

// Turns one part into an id or 0: from_chars takes a leading minus but not a plus, so one plus is
// stripped first; an empty part, other text, trailing characters or a value beyond 64 bits all
// give 0.
int64_t parseId(std::string_view part)
{
    if (!part.empty() && part.front() == '+')
        part.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size())
        return 0;
    return value;
}

} // namespace

std::optional<int64_t> BrowseFlashcardsStateDefaults::currentWordId(BrowseFlashcardsMode mode) const
{
    return getOptionalInt64(key(kCurrentWordId, mode));
}

void BrowseFlashcardsStateDefaults::setCurrentWordId(int64_t id, BrowseFlashcardsMode mode) const
{
    writeInt64(key(kCurrentWordId, mode), id);
}

std::optional<int64_t> BrowseFlashcardsStateDefaults::currentWordPos(BrowseFlashcardsMode mode) const
{
    return getOptionalInt(key(kCurrentWordPos, mode));
}

void BrowseFlashcardsStateDefaults::setCurrentWordPos(int64_t position, BrowseFlashcardsMode mode) const
{
    writeInt64(key(kCurrentWordPos, mode), position);
}

std::vector<int64_t> BrowseFlashcardsStateDefaults::parseIds(std::string_view text)
{
    std::vector<int64_t> ids;
    if (text.empty())
        return ids;
    size_t start = 0;
    while (true) {
        auto comma = text.find(',', start);
        // Every comma ends a part, so "12,,x,+7" gives 12, 0, 0, 7, and a trailing comma adds a
        // final 0.
        ids.push_back(parseId(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

std::vector<int64_t> BrowseFlashcardsStateDefaults::loadedWordIds(BrowseFlashcardsMode mode) const
{
    return parseIds(getString(key(kLoadedWordIds, mode), std::string()).value_or(std::string()));
}

void BrowseFlashcardsStateDefaults::setLoadedWordIds(const std::vector<int64_t>& ids, BrowseFlashcardsMode mode) const
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    // An empty list writes an empty string, which parseIds reads back as an empty list.
    writeString(key(kLoadedWordIds, mode), text);
}

void BrowseFlashcardsStateDefaults::clear(BrowseFlashcardsMode mode) const
{
    removeKey(key(kCurrentWordId, mode));
    removeKey(key(kCurrentWordPos, mode));
    removeKey(key(kLoadedWordIds, mode));
}
