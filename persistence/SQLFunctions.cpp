#include "persistence/SQLFunctions.h"

#include "platform/base/Text.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace {

std::string_view textArg(sqlite3_value* value)
{
    auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return { text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)) };
}

void resultText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Generous for any search of a word list: a step unit is several thousand steps of the matcher.
constexpr platform::text::Regex::Limits kRegexLimits { .timeUnits = 200, .stackBytes = 1 << 20 };

void destroyRegex(void* regex)
{
    delete static_cast<platform::text::Regex*>(regex);
}

// A search with the work it may do bounded: a pattern that backtracks without end ("(a+)+$") stops
// with an SQL error instead of holding the connection.
void resultSearch(sqlite3_context* context, const platform::text::Regex& regex, std::string_view text)
{
    switch (regex.findBounded(text, kRegexLimits)) {
    case platform::text::Regex::BoundedResult::Found:
        sqlite3_result_int(context, 1);
        return;
    case platform::text::Regex::BoundedResult::NotFound:
        sqlite3_result_int(context, 0);
        return;
    case platform::text::Regex::BoundedResult::LimitReached:
        sqlite3_result_error(context, "regular expression too complex for the text", -1);
        return;
    }
}

// regexp(pattern, text): the pattern is found anywhere in the text (ICU syntax). The compiled
// pattern is kept with the statement while the pattern argument stays the same.
void regexpFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    auto* regex = static_cast<platform::text::Regex*>(sqlite3_get_auxdata(context, 0));
    if (!regex) {
        std::string error;
        auto compiled = platform::text::Regex::compile(textArg(argv[0]), platform::text::Regex::None, &error);
        if (!compiled) {
            std::string message = "invalid regular expression: " + error;
            sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
            return;
        }
        regex = new platform::text::Regex(std::move(*compiled));
        sqlite3_set_auxdata(context, 0, regex, destroyRegex);
        // SQLite may have released it at once; read it back to learn whether it was kept.
        regex = static_cast<platform::text::Regex*>(sqlite3_get_auxdata(context, 0));
        if (!regex) {
            auto again = platform::text::Regex::compile(textArg(argv[0]));
            if (again)
                resultSearch(context, *again, textArg(argv[1]));
            else
                sqlite3_result_int(context, 0);
            return;
        }
    }
    resultSearch(context, *regex, textArg(argv[1]));
}

// Case mapping without the locale-independent slow path: code points below kTableEnd are mapped
// from a table filled once from the full mapping itself. In the root locale that mapping depends on
// context only for capital sigma, which is left to the full mapping like anything else outside the
// table and any malformed UTF-8.
constexpr char32_t kTableEnd = 0x0530;
constexpr char32_t kCapitalSigma = 0x03A3;

struct CaseTable {
    std::vector<std::string> lower;
    std::vector<std::string> upper;
    std::vector<std::u32string> lowerCodePoints;
};

const CaseTable& caseTable()
{
    static const CaseTable table = [] {
        CaseTable t;
        t.lower.resize(kTableEnd);
        t.upper.resize(kTableEnd);
        t.lowerCodePoints.resize(kTableEnd);
        for (char32_t c = 0x80; c < kTableEnd; ++c) {
            const std::string one = platform::text::fromCodePoint(c);
            t.lower[c] = platform::text::lowercase(one);
            t.upper[c] = platform::text::uppercase(one);
            t.lowerCodePoints[c] = platform::text::toUtf32(t.lower[c]);
        }
        return t;
    }();
    return table;
}

// Decodes one well-formed UTF-8 sequence at i; returns false for anything malformed.
bool decodeUtf8(std::string_view s, size_t& i, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (i + static_cast<size_t>(extra) >= s.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    out = c;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

// Root-locale case mapping of s into out; false when the text needs the full mapping.
bool fastCaseMap(std::string_view s, bool toLower, std::string& out)
{
    out.clear();
    out.reserve(s.size());
    const char from = toLower ? 'A' : 'a';
    const int shift = toLower ? 'a' - 'A' : 'A' - 'a';
    size_t i = 0;
    while (i < s.size()) {
        size_t run = i;
        while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80)
            ++run;
        if (run > i) {
            const size_t at = out.size();
            out.append(s.data() + i, run - i);
            for (size_t k = at; k < out.size(); ++k)
                if (static_cast<unsigned char>(out[k] - from) < 26)
                    out[k] = static_cast<char>(out[k] + shift);
            i = run;
            continue;
        }
        char32_t cp = 0;
        if (!decodeUtf8(s, i, cp) || cp >= kTableEnd || cp == kCapitalSigma)
            return false;
        const auto& table = caseTable();
        out += toLower ? table.lower[cp] : table.upper[cp];
    }
    return true;
}

void resultCaseMapped(sqlite3_context* context, std::string_view s, bool toLower, std::string_view locale)
{
    thread_local std::string out;
    if (locale.empty() && fastCaseMap(s, toLower, out)) {
        sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    resultText(context, toLower ? platform::text::lowercase(s, locale) : platform::text::uppercase(s, locale));
}

void lowerFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string_view locale = argc > 1 ? textArg(argv[1]) : std::string_view();
    resultCaseMapped(context, textArg(argv[0]), true, locale);
}

void upperFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string_view locale = argc > 1 ? textArg(argv[1]) : std::string_view();
    resultCaseMapped(context, textArg(argv[0]), false, locale);
}

constexpr char32_t kKelvinSign = 0x212A;

// Code points of s after lower-casing, into out (reused between rows). When the pattern is all
// ASCII, a code point at or above kTableEnd may stay as it is: its lower case is a single code point
// outside ASCII, so it can neither match a literal of the pattern nor change a "_" count. The Kelvin
// sign is the one such code point that lower-cases into ASCII.
void loweredCodePoints(std::string_view s, std::u32string& out, bool asciiPattern)
{
    out.clear();
    const auto& table = caseTable();
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? char32_t(b + ('a' - 'A')) : char32_t(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (!decodeUtf8(s, i, cp))
            break;
        if (cp < kTableEnd && cp != kCapitalSigma) {
            out += table.lowerCodePoints[cp];
            continue;
        }
        if (asciiPattern && cp != kKelvinSign) {
            out += cp;
            continue;
        }
        i = std::string_view::npos;
        break;
    }
    if (i != s.size())
        out = platform::text::toUtf32(platform::text::lowercase(s));
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

size_t nextCharacter(std::string_view text, size_t t)
{
    ++t;
    while (t < text.size() && (static_cast<unsigned char>(text[t]) & 0xC0) == 0x80)
        ++t;
    return t;
}

constexpr size_t kNoSuffix = static_cast<size_t>(-1);

// The text side of LIKE as code points after lower-casing, one per character.
struct LoweredText {
    const std::u32string& codePoints;

    size_t size() const { return codePoints.size(); }
    size_t next(size_t t) const { return t + 1; }
    bool matches(size_t t, char32_t c) const { return codePoints[t] == c; }
    // Where the last n characters start; kNoSuffix when the text is shorter.
    size_t suffixStart(size_t n) const { return n <= codePoints.size() ? codePoints.size() - n : kNoSuffix; }
};

// The text side of LIKE straight on UTF-8 text whose code points each lower-case to one code point,
// ASCII only from ASCII (checked by asciiMatchable), for an all-ASCII lowered pattern: ASCII bytes are
// lower-cased on the fly and any other code point is one character that no literal matches.
struct AsciiFoldedText {
    std::string_view bytes;

    size_t size() const { return bytes.size(); }
    size_t next(size_t t) const { return nextCharacter(bytes, t); }
    bool matches(size_t t, char32_t c) const
    {
        return static_cast<unsigned char>(bytes[t]) < 0x80 && char32_t(asciiLower(bytes[t])) == c;
    }
    // Where the last n characters start when they are all ASCII (the only ones an ASCII run
    // matches); kNoSuffix otherwise.
    size_t suffixStart(size_t n) const
    {
        if (n > bytes.size())
            return kNoSuffix;
        for (size_t i = bytes.size() - n; i < bytes.size(); ++i) {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return kNoSuffix;
        }
        return bytes.size() - n;
    }
};

bool asciiMatchable(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (!decodeUtf8(text, i, cp) || cp == 0x0130 || cp == kKelvinSign)
            return false;
    }
    return true;
}

// Work a LIKE with "_" between two "%" may do for one text before it stops with an SQL error: far
// beyond any search of a word list (pattern length times text length of a few thousand each).
constexpr uint64_t kLikeStepLimit = uint64_t(1) << 24;

// LIKE over the lowered pattern's code points: "%" any run, "_" one character, and the optional
// escape character makes the next one literal. One pass with one remembered position: on a
// mismatch the last "%" takes one more character of the text and matching goes on after it. A
// later "%" can do whatever an earlier one could, so earlier ones never need a retry; the work is
// at most pattern length times text length, counted against kLikeStepLimit, and the stack stays
// flat. Nothing when the limit is reached.
template <class Text>
std::optional<bool> likeMatch(const std::u32string& pattern, const Text& text, char32_t escape)
{
    constexpr size_t kNone = static_cast<size_t>(-1);
    const bool percentIsWildcard = escape != U'%';
    size_t p = 0;
    size_t t = 0;
    size_t starP = kNone; // pattern position after the last "%" met
    size_t starT = 0; // where the text after that "%" currently starts
    uint64_t steps = 0;
    while (true) {
        if (++steps > kLikeStepLimit)
            return std::nullopt;
        if (p < pattern.size()) {
            const char32_t c = pattern[p];
            if (escape && c == escape) {
                if (p + 1 < pattern.size() && t < text.size() && text.matches(t, pattern[p + 1])) {
                    p += 2;
                    t = text.next(t);
                    continue;
                }
            } else if (c == U'%' && percentIsWildcard) {
                while (p < pattern.size() && pattern[p] == U'%')
                    ++p;
                if (p == pattern.size())
                    return true;
                starP = p;
                starT = t;
                continue;
            } else if (t < text.size() && (c == U'_' || text.matches(t, c))) {
                ++p;
                t = text.next(t);
                continue;
            }
        } else if (t == text.size()) {
            return true;
        }
        // Mismatch (or pattern used up before the text): let the last "%" take one more character.
        if (starP == kNone || starT >= text.size())
            return false;
        starT = text.next(starT);
        t = starT;
        p = starP;
    }
}

// A pattern without "_" as the literal runs around its "%" signs ("%ab%%c" is "", "ab", "", "c"),
// each with its failure table, so that a match takes one pass over the text. The first run must
// start the text and the last end it (with one run: be it); the runs between are taken leftmost in
// order, each after the one before (a later run can use any later place as well, so the leftmost
// is never worse).
struct LiteralRuns {
    std::vector<std::u32string> runs;
    std::vector<std::vector<size_t>> failures;
    bool neverMatches = false; // an escape character ends the pattern
};

template <class String>
std::vector<size_t> failureTable(const String& run)
{
    std::vector<size_t> failure(run.size(), 0);
    size_t k = 0;
    for (size_t i = 1; i < run.size(); ++i) {
        while (k > 0 && run[i] != run[k])
            k = failure[k - 1];
        if (run[i] == run[k])
            ++k;
        failure[i] = k;
    }
    return failure;
}

// The runs of a pattern; nothing when it holds a "_" wildcard.
std::optional<LiteralRuns> literalRuns(const std::u32string& pattern, char32_t escape)
{
    const bool percentIsWildcard = escape != U'%';
    LiteralRuns result;
    result.runs.emplace_back();
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char32_t c = pattern[p];
        if (escape && c == escape) {
            if (p + 1 == pattern.size()) {
                result.neverMatches = true;
                return result;
            }
            result.runs.back() += pattern[++p];
        } else if (c == U'%' && percentIsWildcard) {
            result.runs.emplace_back();
        } else if (c == U'_') {
            return std::nullopt;
        } else {
            result.runs.back() += c;
        }
    }
    for (const auto& run : result.runs)
        result.failures.push_back(failureTable(run));
    return result;
}

// Whether `run` matches the text at t; t moves past it when it does.
template <class Text>
bool matchAt(const std::u32string& run, const Text& text, size_t& t)
{
    size_t at = t;
    for (char32_t c : run) {
        if (at >= text.size() || !text.matches(at, c))
            return false;
        at = text.next(at);
    }
    t = at;
    return true;
}

// The leftmost place of `run` in the text from t on; t moves past it when found.
template <class Text>
bool findFrom(const std::u32string& run, const std::vector<size_t>& failure, const Text& text, size_t& t)
{
    if (run.empty())
        return true;
    size_t k = 0;
    for (size_t at = t; at < text.size(); at = text.next(at)) {
        while (k > 0 && !text.matches(at, run[k]))
            k = failure[k - 1];
        if (text.matches(at, run[k]))
            ++k;
        if (k == run.size()) {
            t = text.next(at);
            return true;
        }
    }
    return false;
}

template <class Text>
bool literalRunsMatch(const LiteralRuns& pattern, const Text& text)
{
    if (pattern.neverMatches)
        return false;
    const auto& runs = pattern.runs;
    size_t t = 0;
    if (!matchAt(runs.front(), text, t))
        return false;
    if (runs.size() == 1)
        return t == text.size();
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        if (!findFrom(runs[i], pattern.failures[i], text, t))
            return false;
    }
    // The last run ends the text, after everything before it.
    const size_t start = text.suffixStart(runs.back().size());
    if (start == kNoSuffix || start < t)
        return false;
    size_t at = start;
    return matchAt(runs.back(), text, at) && at == text.size();
}

struct LikePattern {
    std::u32string codePoints;
    char32_t escape = 0;
    bool ascii = false;
    // For "%text%" with ASCII text and no "_": the lowered text to look for.
    std::optional<std::string> contained;
    std::vector<size_t> containedFailure;
    // For any pattern without "_".
    std::optional<LiteralRuns> runs;
};

// The literal between a leading and a trailing "%" of an ASCII pattern without wildcards inside.
std::optional<std::string> containedLiteral(const LikePattern& pattern)
{
    const std::u32string& p = pattern.codePoints;
    if (!pattern.ascii || p.size() < 2 || p.front() != U'%' || p.back() != U'%' || pattern.escape == U'%'
        || pattern.escape == U'_')
        return std::nullopt;
    std::string literal;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        char32_t c = p[i];
        if (pattern.escape && c == pattern.escape) {
            if (i + 2 >= p.size())
                return std::nullopt; // the escape would take the closing "%"
            c = p[++i];
        } else if (c == U'%' || c == U'_') {
            return std::nullopt;
        }
        literal += char(c);
    }
    return literal;
}

// Whether `text` holds `lowered` (ASCII, lower case) with ASCII letters of any case, in one pass
// with the literal's failure table. An ASCII run of the text stays the same run when the text is
// lower-cased, so a hit here is a hit of LIKE.
bool containsFoldingAscii(std::string_view text, std::string_view lowered, const std::vector<size_t>& failure)
{
    if (lowered.empty())
        return true;
    size_t k = 0;
    for (char raw : text) {
        const char c = asciiLower(raw);
        while (k > 0 && c != lowered[k])
            k = failure[k - 1];
        if (c == lowered[k])
            ++k;
        if (k == lowered.size())
            return true;
    }
    return false;
}

// Capital I with dot above and the Kelvin sign are the code points whose lower case holds ASCII
// letters; text without them gains no ASCII run by lower-casing.
bool mayLowerIntoAscii(std::string_view text)
{
    return text.find("\xC4\xB0") != std::string_view::npos || text.find("\xE2\x84\xAA") != std::string_view::npos;
}

void destroyLikePattern(void* pattern)
{
    delete static_cast<LikePattern*>(pattern);
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // The lowered pattern and escape are kept with the statement while both arguments stay the same.
    auto* cached = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (cached && argc > 2 && !sqlite3_get_auxdata(context, 2))
        cached = nullptr;
    LikePattern local;
    LikePattern* pattern = cached;
    if (!pattern) {
        // The same limit SQLite's own LIKE honours, with its message.
        const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        if (sqlite3_value_bytes(argv[0]) > limit) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        if (argc > 2) {
            auto escapeText = platform::text::toUtf32(textArg(argv[2]));
            if (escapeText.size() != 1) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
            local.escape = platform::text::toUtf32(platform::text::lowercase(textArg(argv[2])))[0];
        }
        loweredCodePoints(textArg(argv[0]), local.codePoints, false);
        local.ascii = true;
        for (char32_t c : local.codePoints)
            local.ascii = local.ascii && c < 0x80;
        local.contained = containedLiteral(local);
        if (local.contained)
            local.containedFailure = failureTable(*local.contained);
        local.runs = literalRuns(local.codePoints, local.escape);
        pattern = &local;
        auto* kept = new LikePattern(local);
        sqlite3_set_auxdata(context, 0, kept, destroyLikePattern);
        if (argc > 2)
            sqlite3_set_auxdata(context, 2, reinterpret_cast<void*>(1), nullptr);
    }
    const auto subject = textArg(argv[1]);
    if (pattern->contained) {
        if (containsFoldingAscii(subject, *pattern->contained, pattern->containedFailure)) {
            sqlite3_result_int(context, 1);
            return;
        }
        if (!mayLowerIntoAscii(subject)) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    std::optional<bool> matched;
    if (pattern->ascii && asciiMatchable(subject)) {
        const AsciiFoldedText folded { subject };
        matched = pattern->runs ? literalRunsMatch(*pattern->runs, folded) : likeMatch(pattern->codePoints, folded, pattern->escape);
    } else {
        thread_local std::u32string text;
        loweredCodePoints(subject, text, pattern->ascii);
        const LoweredText lowered { text };
        matched = pattern->runs ? literalRunsMatch(*pattern->runs, lowered) : likeMatch(pattern->codePoints, lowered, pattern->escape);
    }
    if (!matched) {
        sqlite3_result_error(context, "LIKE pattern too complex for the text", -1);
        return;
    }
    sqlite3_result_int(context, *matched ? 1 : 0);
}

} // namespace

void registerSQLFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Pattern matching does work that depends on its arguments; a trigger, view or index inside a
    // file (a restored backup) must not be able to call it, only the application's own statements.
    const int directOnly = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    sqlite3_create_function_v2(db, "regexp", 2, directOnly, nullptr, regexpFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 2, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 2, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 2, directOnly, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, directOnly, nullptr, likeFunction, nullptr, nullptr, nullptr);
}
