/*
 * Reads and writes the four word list setup choices as plain texts through the inherited string
 * store. Lists are written with join and read back with nonEmptyPieces, so empty pieces vanish on
 * the next read. A missing or unreadable text falls back to a default: no category ids, [LEARNED],
 * Show, or Alphabet.
 */
#include "words/WordListSetupDefaults.h"

#include "core/PreferenceKeys.h"

#include <charconv>

namespace {

// Splits at every comma and keeps only the non-empty pieces: ",a,,b," yields [a, b], and "" yields
// an empty list because its only piece has end equal to start.
std::vector<std::string> nonEmptyPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The <= lets the loop run once more after a trailing comma; there start equals size, find
    // returns npos, and the break ends it.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

// A signed decimal: an optional sign, then digits only, within 64 bits.
std::optional<int64_t> parseInteger(std::string_view piece)
{
    // A leading '+' is dropped here because from_chars takes only a '-' sign; "-+" is refused
    // outright.
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    else if (!piece.empty() && piece.front() == '-' && piece.size() > 1 && piece[1] == '+')
        return std::nullopt;
    // Empty text, a lone minus, and anything starting with neither a minus nor a digit give
    // nothing, so " 5" and "x" are refused.
    if (piece.empty() || piece == "-" || (piece.front() != '-' && (piece.front() < '0' || piece.front() > '9')))
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Trailing text such as "12a" leaves end short of the piece's end and is refused, as is a
    // value past 64 bits, which from_chars reports as an error.
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

// The comma is added only once text is non-empty, so leading empty pieces leave no comma: ["",
// "a"] gives "a", while ["a", ""] gives "a,". No escaping is done, so an id holding a comma reads
// back as two ids.
std::string join(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty())
            text += ',';
        text += piece;
    }
    return text;
}

} // namespace

// A function-local static, built on the first call and then returned by reference each time.
WordListSetupDefaults& WordListSetupDefaults::shared()
{
    static WordListSetupDefaults instance;
    return instance;
}

std::vector<std::string> WordListSetupDefaults::selectedCategoriesIds() const
{
    return nonEmptyPieces(getString(PreferenceKeys::wordListSetupSelectedCategories).value_or(""));
}

void WordListSetupDefaults::setSelectedCategoriesIds(const std::vector<std::string>& ids) const
{
    writeString(PreferenceKeys::wordListSetupSelectedCategories, join(ids));
}

// An empty, missing or all-invalid list reads as [LEARNED], so a caller gets at least one status;
// an empty list written by the setter reads back as [LEARNED] too.
std::vector<WordStatus> WordListSetupDefaults::selectedWordStatuses() const
{
    std::vector<WordStatus> statuses;
    for (const auto& piece : nonEmptyPieces(getString(PreferenceKeys::wordListSetupSelectedWordStatuses).value_or(""))) {
        const auto number = parseInteger(piece);
        // A number no status has (no version writes one) is skipped rather than made a status.
        if (number && *number >= 0 && *number <= 4)
            statuses.push_back(static_cast<WordStatus>(*number));
    }
    if (statuses.empty())
        statuses.push_back(WordStatus::LEARNED);
    return statuses;
}

void WordListSetupDefaults::setSelectedWordStatuses(const std::vector<WordStatus>& statuses) const
{
    std::vector<std::string> pieces;
    for (WordStatus status : statuses)
        pieces.push_back(std::to_string(static_cast<int64_t>(status)));
    writeString(PreferenceKeys::wordListSetupSelectedWordStatuses, join(pieces));
}

WordListTranslationMode WordListSetupDefaults::showTranslationMode() const
{
    const auto raw = getString(PreferenceKeys::wordListSetupShowTranslationMode, std::string("show"));
    // The default is given both to the store and to value_or; any raw text other than the two
    // known ones also reads as Show.
    return wordListTranslationModeFromRaw(raw.value_or("show")).value_or(WordListTranslationMode::Show);
}

void WordListSetupDefaults::setShowTranslationMode(WordListTranslationMode mode) const
{
    writeString(PreferenceKeys::wordListSetupShowTranslationMode, rawValue(mode));
}

WordListOrder WordListSetupDefaults::order() const
{
    const auto raw = getString(PreferenceKeys::wordListOrder, std::string("alphabet"));
    // As with the translation mode, any unknown raw text reads as Alphabet.
    return wordListOrderFromRaw(raw.value_or("alphabet")).value_or(WordListOrder::Alphabet);
}

void WordListSetupDefaults::setOrder(WordListOrder order) const { writeString(PreferenceKeys::wordListOrder, rawValue(order)); }
