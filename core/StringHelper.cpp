#include "core/StringHelper.h"

#include "core/Localization.h"
#include "platform/base/Bundle.h"
#include "platform/base/Text.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace text = platform::text;

namespace {

const std::optional<text::Regex>& edgeSeparators()
{
    static const std::optional<text::Regex> regex = text::Regex::compile("^(\\s*[,，、]\\s*)+|(\\s*[,，、]\\s*)+$");
    return regex;
}

const std::optional<text::Regex>& leadingSpace()
{
    static const std::optional<text::Regex> regex = text::Regex::compile("^\\s+");
    return regex;
}

const std::optional<text::Regex>& trailingSpace()
{
    static const std::optional<text::Regex> regex = text::Regex::compile("\\s+$");
    return regex;
}

bool isSeparator(std::string_view grapheme)
{
    return grapheme == "," || grapheme == "，" || grapheme == "、";
}

} // namespace

std::vector<std::string> StringHelper::localizedArray(const std::string& key)
{
    const std::string countText = localized(key + "_count");
    auto count = text::parseInteger(countText);
    if (!count || *count < 0 || *count > std::numeric_limits<int32_t>::max()) {
        // A text array without a count is a packaging fault of the bundle.
        platform::fatal("Text array \"" + key + "\" has no valid count: \"" + countText + "\"");
    }
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(*count));
    for (int64_t i = 0; i < *count; ++i)
        items.push_back(localized(key + "_" + std::to_string(i)));
    return items;
}

std::vector<std::string> StringHelper::splitByCommas(std::string_view input, bool trimStart, bool trimEnd)
{
    if (input.empty())
        return {};
    std::string textValue(input);
    if (const auto& edges = edgeSeparators())
        textValue = edges->replaceAll(textValue, "");
    if (textValue.empty())
        return {};

    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    text::forEachGrapheme(textValue, [&](std::string_view grapheme, size_t) {
        if (grapheme == "(" || grapheme == "（")
            ++depth;
        else if (grapheme == ")" || grapheme == "）")
            --depth;
        if (isSeparator(grapheme) && depth <= 0) {
            pieces.push_back(std::move(current));
            current.clear();
        } else {
            current += grapheme;
        }
        return true;
    });
    pieces.push_back(std::move(current));

    for (auto& piece : pieces) {
        if (trimStart) {
            if (const auto& regex = leadingSpace())
                piece = regex->replaceAll(piece, "");
        }
        if (trimEnd) {
            if (const auto& regex = trailingSpace())
                piece = regex->replaceAll(piece, "");
        }
    }
    return pieces;
}

std::string formattedTrimmingZeros(int digits, float value)
{
    std::string result = text::formatFixed(static_cast<double>(value), digits);
    int removed = 0;
    while (removed < digits && !result.empty() && result.back() == '0') {
        result.pop_back();
        ++removed;
    }
    if (digits > 0 && removed == digits && !result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}
