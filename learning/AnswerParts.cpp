#include "learning/AnswerParts.h"

#include "platform/base/Text.h"

#include <algorithm>

using platform::text::Regex;

namespace {

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// White space as the regular expressions' \s sees it within ASCII.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Fixed patterns, compiled once per process on first use. A pattern that does not compile leaves the
// text unchanged.
#define LEXAFY_PATTERN(text)                                                                                 \
    [] {                                                                                                     \
        static const std::optional<Regex> compiled = Regex::compile(text, Regex::CaseInsensitive);           \
        return compiled ? &*compiled : nullptr;                                                              \
    }()

std::string replaceAll(const Regex* regex, std::string_view text, std::string_view replacement)
{
    if (!regex)
        return std::string(text);
    return regex->replaceAll(text, replacement);
}

bool isSeparator(std::string_view g)
{
    return g == "," || g == "\uFF0C" || g == "\u3001";
}

} // namespace

std::string AnswerParts::trimLeadingWhiteSpace(std::string_view text)
{
    if (isAscii(text)) {
        size_t i = 0;
        while (i < text.size() && isAsciiSpace(text[i]))
            ++i;
        return std::string(text.substr(i));
    }
    return replaceAll(LEXAFY_PATTERN(R"(^\s+)"), text, "");
}

std::string AnswerParts::trimTrailingWhiteSpace(std::string_view text)
{
    if (isAscii(text)) {
        size_t end = text.size();
        while (end > 0 && isAsciiSpace(text[end - 1]))
            --end;
        return std::string(text.substr(0, end));
    }
    return replaceAll(LEXAFY_PATTERN(R"(\s+$)"), text, "");
}

std::vector<std::string> AnswerParts::splitByCommas(std::string_view text, bool trimLeading, bool trimTrailing)
{
    if (text.empty())
        return {std::string()};

    std::string stripped;
    if (isAscii(text)) {
        // Drop separator runs with their white space at both ends.
        size_t start = 0;
        size_t end = text.size();
        auto skipFromStart = [&] {
            size_t i = start;
            while (i < end && isAsciiSpace(text[i]))
                ++i;
            if (i < end && text[i] == ',') {
                ++i;
                while (i < end && isAsciiSpace(text[i]))
                    ++i;
                start = i;
                return true;
            }
            return false;
        };
        while (skipFromStart()) {
        }
        auto skipFromEnd = [&] {
            size_t i = end;
            while (i > start && isAsciiSpace(text[i - 1]))
                --i;
            if (i > start && text[i - 1] == ',') {
                --i;
                while (i > start && isAsciiSpace(text[i - 1]))
                    --i;
                end = i;
                return true;
            }
            return false;
        };
        while (skipFromEnd()) {
        }
        stripped = std::string(text.substr(start, end - start));
    } else {
        stripped = replaceAll(LEXAFY_PATTERN(R"(^(\s*[,，、]\s*)+|(\s*[,，、]\s*)+$)"), text, "");
    }
    if (stripped.empty())
        return {};

    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    const auto walk = [&](std::string_view g) {
        if (g == "(" || g == "\uFF08")
            ++depth;
        else if (g == ")" || g == "\uFF09")
            --depth;
        if (depth <= 0 && isSeparator(g)) {
            parts.push_back(std::move(current));
            current.clear();
            return;
        }
        current += g;
    };
    if (isAscii(stripped)) {
        for (char c : stripped)
            walk(std::string_view(&c, 1));
    } else {
        platform::text::forEachGrapheme(stripped, [&](std::string_view g, size_t) {
            walk(g);
            return true;
        });
    }
    parts.push_back(std::move(current));

    for (auto& part : parts) {
        if (trimLeading)
            part = trimLeadingWhiteSpace(part);
        if (trimTrailing)
            part = trimTrailingWhiteSpace(part);
    }
    return parts;
}

std::string AnswerParts::normalizeForScoring(std::string_view text)
{
    if (isAscii(text)) {
        std::string result;
        result.reserve(text.size());
        bool pendingSpace = false;
        for (char c : text) {
            if (c == '-' || isAsciiSpace(c)) {
                pendingSpace = true;
                continue;
            }
            if (pendingSpace && !result.empty())
                result += ' ';
            pendingSpace = false;
            result += c;
        }
        return result;
    }
    auto result = replaceAll(LEXAFY_PATTERN("[-‐−–—]"), text, " ");
    result = replaceAll(LEXAFY_PATTERN(R"(\s+)"), result, " ");
    return platform::text::trim(result);
}

std::string AnswerParts::dropTrailingComma(std::string_view text)
{
    if (isAscii(text)) {
        size_t end = text.size();
        while (end > 0 && isAsciiSpace(text[end - 1]))
            --end;
        if (end == 0 || text[end - 1] != ',')
            return std::string(text);
        --end;
        while (end > 0 && isAsciiSpace(text[end - 1]))
            --end;
        return std::string(text.substr(0, end));
    }
    return replaceAll(LEXAFY_PATTERN(R"(\s*,\s*$)"), text, "");
}
