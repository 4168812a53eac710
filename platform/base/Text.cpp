/*
 * Wraps ICU for UTF-8 text: each function turns its std::string_view input into an ICU UTF-16
 * string, or opens a UTF-8 UText over it in place, calls ICU and converts the result back to a
 * UTF-8 std::string. Locale strings become icu::Locale through makeLocale, which takes hyphenated
 * language tags as well as ICU ids. Grapheme splitting keeps one character break iterator per
 * thread, plural rules are cached per locale under a mutex, and a Regex shares one compiled
 * pattern between copies while each call creates its own matcher.
 */
#include "platform/base/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/plurrule.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace platform::text {

namespace {

icu::UnicodeString toUnicode(std::string_view s)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Empty gives the root locale. An id with a hyphen is parsed as a language tag first, so "pt-BR"
// has language pt and region BR; when the tag does not parse, or the id uses underscores as in
// "pt_BR", the ICU id constructor takes the string as it is.
icu::Locale makeLocale(std::string_view id)
{
    if (id.empty())
        return icu::Locale::getRoot();
    const std::string name(id);
    if (name.find('-') != std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale tagged = icu::Locale::forLanguageTag(name, status);
        if (U_SUCCESS(status) && !tagged.isBogus())
            return tagged;
    }
    return icu::Locale(name.c_str());
}

// Reads the next code point; invalid sequences give U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    UChar32 c;
    int32_t index = static_cast<int32_t>(i);
    // U8_NEXT advances index past the sequence even when it is ill-formed, so loops over i always
    // make progress; c comes back negative for an ill-formed sequence.
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), index, static_cast<int32_t>(s.size()), c);
    i = static_cast<size_t>(index);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

UTextPtr openUtf8(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    static const char kEmpty[] = "";
    // utext_openUTF8 reads the bytes in place, so the caller's text must outlive the returned
    // pointer; a failure to open throws.
    UText* t = utext_openUTF8(nullptr, s.empty() ? kEmpty : s.data(), static_cast<int64_t>(s.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("cannot open text");
    return UTextPtr(t);
}

} // namespace

std::string lowercase(std::string_view s, std::string_view locale)
{
    icu::UnicodeString u = toUnicode(s);
    u.toLower(makeLocale(locale));
    return toUtf8(u);
}

std::string uppercase(std::string_view s, std::string_view locale)
{
    icu::UnicodeString u = toUnicode(s);
    u.toUpper(makeLocale(locale));
    return toUtf8(u);
}

// Decomposes to NFD so accents become separate combining marks, drops every code point of category
// Mn, then recomposes to NFC: é becomes e plus U+0301, the mark goes, and e remains. Letters
// without a decomposition, such as ø, stay. Any ICU failure returns the input unchanged.
std::string foldDiacritics(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(s);
    icu::UnicodeString decomposed = nfd->normalize(toUnicode(s), status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // char32At gives the code point starting at i, so i moves by its UTF-16 length: two units
        // for a supplementary character, one otherwise.
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
    }
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    if (U_FAILURE(status))
        return std::string(s);
    return toUtf8(composed);
}

std::string foldDiacritics(std::string_view s, std::string_view /*locale*/)
{
    // The marks removed are the same in every locale we support; the parameter keeps call sites
    // explicit about the language they fold for.
    return foldDiacritics(s);
}

// Compares case-folded code points, so "Ärger" and "äRGER" are equal; ICU's result is reduced to
// -1, 0 or 1.
int compareCaseInsensitive(std::string_view a, std::string_view b)
{
    const int r = toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b)
{
    return compareCaseInsensitive(a, b) == 0;
}

// Skips code points with the Unicode White_Space property, which covers no-break and ideographic
// spaces as well as ASCII ones; an ill-formed byte reads as U+FFFD and stops the scan.
std::string trimStart(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        size_t next = i;
        if (!u_isUWhiteSpace(static_cast<UChar32>(nextCodePoint(s, next))))
            break;
        i = next;
    }
    return std::string(s.substr(i));
}

// U8_PREV steps back over a whole multi-byte sequence; an ill-formed one gives a negative c and
// stops, so it and everything before it are kept.
std::string trimEnd(std::string_view s)
{
    int32_t end = static_cast<int32_t>(s.size());
    while (end > 0) {
        int32_t i = end;
        UChar32 c;
        U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), 0, i, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = i;
    }
    return std::string(s.substr(0, static_cast<size_t>(end)));
}

std::string trim(std::string_view s)
{
    return trimEnd(trimStart(s));
}

namespace {

// Boundaries of the extended grapheme clusters of `s`: 0, …, s.size().
std::vector<size_t> graphemeBoundaries(std::string_view s)
{
    // Empty input yields no boundaries at all rather than {0}, which graphemeCount and
    // forEachGrapheme rely on.
    std::vector<size_t> bounds;
    if (s.empty())
        return bounds;
    // One iterator per thread needs no lock, but nested calls on the same thread reuse it, so
    // callers must not iterate it while calling out.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            throw std::runtime_error("cannot create the character break iterator");
    }
    UTextPtr text = openUtf8(s);
    iterator->setText(text.get(), status);
    // Boundaries are UTF-8 byte offsets because the iterator runs over a UTF-8 UText: e plus
    // U+0301 followed by x gives 0, 3, 4.
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
        bounds.push_back(static_cast<size_t>(b));
    // Detach the iterator from the text before the text goes away.
    UTextPtr empty = openUtf8({});
    iterator->setText(empty.get(), status);
    return bounds;
}

} // namespace

void forEachGrapheme(std::string_view s, const std::function<bool(std::string_view, size_t)>& fn)
{
    // The boundaries are taken first, so `fn` may itself iterate over graphemes.
    const std::vector<size_t> bounds = graphemeBoundaries(s);
    // Each pair of neighbouring boundaries is one cluster with its start offset; fn returning
    // false stops the loop.
    for (size_t i = 1; i < bounds.size(); ++i)
        if (!fn(s.substr(bounds[i - 1], bounds[i] - bounds[i - 1]), bounds[i - 1]))
            break;
}

std::vector<std::string> graphemes(std::string_view s)
{
    std::vector<std::string> out;
    forEachGrapheme(s, [&](std::string_view g, size_t) {
        out.emplace_back(g);
        return true;
    });
    return out;
}

size_t graphemeCount(std::string_view s)
{
    const size_t bounds = graphemeBoundaries(s).size();
    return bounds == 0 ? 0 : bounds - 1;
}

// Returns at the first ill-formed sequence; U8_NEXT also rejects overlong forms and encoded
// surrogates.
bool isValidUtf8(std::string_view s)
{
    int32_t i = 0;
    const int32_t length = static_cast<int32_t>(s.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::u16string toUtf16(std::string_view s)
{
    icu::UnicodeString u = toUnicode(s);
    return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

std::string fromUtf16(std::u16string_view s)
{
    return toUtf8(icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())));
}

std::u32string toUtf32(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();)
        out.push_back(nextCodePoint(s, i));
    return out;
}

std::string fromCodePoint(char32_t c)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they become U+FFFD; after that
    // the 4-byte buffer always suffices, U+1F600 taking 4 bytes and A taking 1.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    uint8_t buffer[4];
    int32_t length = 0;
    [[maybe_unused]] UBool error = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

std::string fromUtf32(std::u32string_view s)
{
    std::string out;
    for (char32_t c : s)
        out += fromCodePoint(c);
    return out;
}

size_t codePointCount(std::string_view s)
{
    size_t n = 0;
    // Precomposed é counts 1 while e plus U+0301 counts 2; each ill-formed sequence counts once.
    for (size_t i = 0; i < s.size(); ++n)
        nextCodePoint(s, i);
    return n;
}

size_t utf16Length(std::string_view s)
{
    size_t n = 0;
    // Code points above U+FFFF take a surrogate pair, so a followed by U+1F600 gives 3.
    for (size_t i = 0; i < s.size();)
        n += nextCodePoint(s, i) > 0xFFFF ? 2 : 1;
    return n;
}

namespace {

std::mutex g_pluralMutex;
// Keyed by the locale string exactly as given, with a transparent comparator so lookups take a
// string_view; "en-US" and "en_US" get separate entries.
std::map<std::string, std::shared_ptr<const icu::PluralRules>, std::less<>> g_pluralRules;

std::shared_ptr<const icu::PluralRules> pluralRules(std::string_view locale)
{
    std::lock_guard lock(g_pluralMutex);
    if (auto it = g_pluralRules.find(locale); it != g_pluralRules.end())
        return it->second;
    UErrorCode status = U_ZERO_ERROR;
    // A failed load is cached as a null pointer, so it is not retried and both pluralCategory
    // overloads answer "other".
    std::shared_ptr<const icu::PluralRules> rules(icu::PluralRules::forLocale(makeLocale(locale), status));
    if (U_FAILURE(status))
        rules.reset();
    g_pluralRules.emplace(std::string(locale), rules);
    return rules;
}

} // namespace

std::string pluralCategory(std::string_view locale, int64_t n)
{
    auto rules = pluralRules(locale);
    if (!rules)
        return "other";
    // Values that fit in int32_t use the integer overload; larger ones go through double, which is
    // exact only up to 2^53.
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return toUtf8(rules->select(static_cast<int32_t>(n)));
    return toUtf8(rules->select(static_cast<double>(n)));
}

std::string pluralCategory(std::string_view locale, double n)
{
    auto rules = pluralRules(locale);
    if (!rules)
        return "other";
    return toUtf8(rules->select(n));
}

std::string languageCode(std::string_view locale)
{
    return makeLocale(locale).getLanguage();
}

std::string regionCode(std::string_view locale)
{
    return makeLocale(locale).getCountry();
}

std::string currentLocale()
{
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = icu::Locale::getDefault().toLanguageTag<std::string>(status);
    // Falls back to "en-US" when the default locale gives no usable tag; the root locale's tag is
    // "und".
    if (U_FAILURE(status) || tag.empty() || tag == "und")
        return "en-US";
    return tag;
}

// Accepts one optional sign and then ASCII digits only, so spaces, a lone sign and an empty string
// give nullopt. The magnitude is built in uint64_t, checked before each step that magnitude * 10 +
// digit stays within range, then fitted to int64_t: "-9223372036854775808" gives INT64_MIN,
// "9223372036854775808" is refused.
std::optional<int64_t> parseInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    uint64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > kMaxPositive + 1)
            return std::nullopt;
        // INT64_MIN has no positive int64_t counterpart, so it is returned directly rather than
        // negated.
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive)
        return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// from_chars does not accept a leading plus, so one is stripped here. The whole input must be
// consumed, so "1.5x" fails, and out-of-range input such as "1e999" is reported by from_chars as
// an error and gives nullopt.
std::optional<double> parseDouble(std::string_view s)
{
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+' || s[0] == ' ')
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Negative digits count as zero, and 1.5 with 3 digits gives "1.500". Up to 309 integer digits of
// a large double fit with room for decimals; when the text would not fit in the buffer, the result
// is empty.
std::string formatFixed(double value, int digits)
{
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits < 0 ? 0 : digits);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

namespace {

// Shortest round-trip text: fixed notation for magnitudes from 1e-4 up to largestFixed, scientific
// outside that range, zero always fixed. A fixed result without a point gets ".0" so it reads as
// floating point: 3.0 gives "3.0", 0.25 gives "0.25", 1e20 gives "1e+20".
template<class T>
std::string shortest(T value, T largestFixed)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const T magnitude = std::fabs(value);
    const bool scientific = magnitude != 0 && (magnitude < static_cast<T>(1e-4) || magnitude > largestFixed);
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
        scientific ? std::chars_format::scientific : std::chars_format::fixed);
    if (error != std::errc())
        return {};
    std::string out(buffer, end);
    if (!scientific && out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

} // namespace

std::string shortestText(double value)
{
    return shortest<double>(value, 9007199254740992.0); // 2^53: every whole number below is exact
}

std::string shortestText(float value)
{
    return shortest<float>(value, 16777216.0f); // 2^24
}

// Regular expressions.

struct Regex::Impl {
    std::string pattern;
    std::unique_ptr<icu::RegexPattern> compiled;

    // A new matcher per call keeps concurrent calls on one Regex independent; it reads the UText
    // in place, so the text bytes must stay alive while it is used.
    std::unique_ptr<icu::RegexMatcher> matcher(UText* text) const
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(compiled->matcher(status));
        if (U_FAILURE(status))
            throw std::runtime_error("cannot create a matcher for " + pattern);
        m->reset(text);
        return m;
    }
};

// Ranges are UTF-8 byte offsets into text, which must still be alive; a group that took no part,
// or an index past the last group, gives an empty string.
std::string RegexMatch::group(size_t i) const
{
    if (i >= groups.size() || !groups[i])
        return {};
    return std::string(text.substr(groups[i]->start, groups[i]->length));
}

Regex::Regex(std::shared_ptr<const Impl> impl)
    : m(std::move(impl))
{
}

// Maps each option bit onto its ICU flag; other bits are ignored. On failure it returns nullopt
// and, when error is given, fills it with ICU's error name and the offset in the pattern.
std::optional<Regex> Regex::compile(std::string_view pattern, unsigned options, std::string* error)
{
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & AllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    auto impl = std::make_shared<Impl>();
    impl->pattern = std::string(pattern);
    impl->compiled.reset(icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !impl->compiled) {
        if (error)
            *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
        return std::nullopt;
    }
    return Regex(std::move(impl));
}

Regex::Regex(std::string_view pattern, unsigned options)
{
    std::string error;
    auto r = compile(pattern, options, &error);
    if (!r)
        throw std::invalid_argument("invalid regular expression \"" + std::string(pattern) + "\": " + error);
    m = std::move(r->m);
}

const std::string& Regex::pattern() const
{
    return m->pattern;
}

// Needs the whole text to match, unlike find; an ICU error counts as no match.
bool Regex::matches(std::string_view text) const
{
    UTextPtr t = openUtf8(text);
    auto matcher = m->matcher(t.get());
    UErrorCode status = U_ZERO_ERROR;
    return matcher->matches(status) && U_SUCCESS(status);
}

bool Regex::find(std::string_view text) const
{
    return firstMatch(text).has_value();
}

namespace {

// Group 0 is the whole match. A group that took no part reports start -1 and is stored as nullopt,
// and a failure status is reset so it does not spill into the next group's calls.
RegexMatch readMatch(icu::RegexMatcher& matcher, std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    RegexMatch match;
    match.text = text;
    const int32_t count = matcher.groupCount();
    for (int32_t g = 0; g <= count; ++g) {
        const int64_t start = matcher.start64(g, status);
        const int64_t end = matcher.end64(g, status);
        if (U_FAILURE(status) || start < 0) {
            match.groups.emplace_back(std::nullopt);
            status = U_ZERO_ERROR;
            continue;
        }
        match.groups.emplace_back(RegexMatch::Range { static_cast<size_t>(start), static_cast<size_t>(end - start) });
    }
    match.range = *match.groups[0];
    return match;
}

} // namespace

std::optional<RegexMatch> Regex::firstMatch(std::string_view text, size_t fromByte) const
{
    if (fromByte > text.size())
        return std::nullopt;
    UTextPtr t = openUtf8(text);
    auto matcher = m->matcher(t.get());
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->find(static_cast<int64_t>(fromByte), status) || U_FAILURE(status))
        return std::nullopt;
    return readMatch(*matcher, text);
}

// One search under ICU's time and stack limits, so heavy backtracking is cut off; hitting a limit,
// or failing to set one, is reported as LimitReached rather than NotFound.
Regex::BoundedResult Regex::findBounded(std::string_view text, Limits limits) const
{
    UTextPtr t = openUtf8(text);
    auto matcher = m->matcher(t.get());
    UErrorCode status = U_ZERO_ERROR;
    matcher->setTimeLimit(limits.timeUnits, status);
    matcher->setStackLimit(limits.stackBytes, status);
    if (U_FAILURE(status))
        return BoundedResult::LimitReached;
    const bool found = matcher->find(status);
    if (U_FAILURE(status))
        return BoundedResult::LimitReached;
    return found ? BoundedResult::Found : BoundedResult::NotFound;
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const
{
    UTextPtr t = openUtf8(text);
    auto matcher = m->matcher(t.get());
    std::vector<RegexMatch> out;
    UErrorCode status = U_ZERO_ERROR;
    // Each find resumes after the previous match, and ICU moves past an empty match, so a pattern
    // such as a* still ends.
    while (matcher->find(status) && U_SUCCESS(status))
        out.push_back(readMatch(*matcher, text));
    return out;
}

size_t Regex::countMatches(std::string_view text) const
{
    return allMatches(text).size();
}

namespace {

using ReplaceMatches = icu::UnicodeString (icu::RegexMatcher::*)(const icu::UnicodeString&, UErrorCode&);

// `text` with `replace` (all matches, or the first) applied; unchanged when the pattern cannot run.
std::string replaceMatches(const icu::RegexPattern& compiled, std::string_view text, std::string_view replacementTemplate, ReplaceMatches replace)
{
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled.matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    // Calls replaceAll or replaceFirst through the member pointer; in the template $n inserts
    // group n and a backslash quotes the next character.
    icu::UnicodeString result = ((*matcher).*replace)(toUnicode(replacementTemplate), status);
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid replacement template \"" + std::string(replacementTemplate) + "\"");
    return toUtf8(result);
}

} // namespace

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const
{
    return replaceMatches(*m->compiled, text, replacementTemplate, &icu::RegexMatcher::replaceAll);
}

std::string Regex::replaceFirst(std::string_view text, std::string_view replacementTemplate) const
{
    return replaceMatches(*m->compiled, text, replacementTemplate, &icu::RegexMatcher::replaceFirst);
}

std::string Regex::escape(std::string_view literal)
{
    // Prefixes each character of this set with a backslash and copies every other byte, multi-byte
    // UTF-8 included, as it is: "a.b" gives "a\.b".
    static constexpr std::string_view kSpecial = "\\*?+[](){}^$|./";
    std::string out;
    out.reserve(literal.size() * 2);
    for (char c : literal) {
        if (kSpecial.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Only backslash and dollar have meaning in a replacement template, so "$5" becomes "\$5" and is
// inserted literally.
std::string Regex::escapeTemplate(std::string_view literal)
{
    std::string out;
    for (char c : literal) {
        if (c == '\\' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace platform::text
