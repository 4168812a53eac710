#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text services. Every string is UTF-8; invalid sequences read as U+FFFD. Locale ids are BCP-47 tags
// or ICU ids ("tr", "de-DE", "ru_RU", "zh-Hans"); an empty id means the root locale (no language
// specific rules). All functions are thread-safe.
namespace platform::text {

// Case mapping with the rules of a locale: "I" lower-cases to "ı" in "tr" and "az", "i" upper-cases to
// "İ"; in "en" the pair is plain i/I.
std::string lowercase(std::string_view s, std::string_view locale = {});
std::string uppercase(std::string_view s, std::string_view locale = {});

// Removes combining marks after canonical decomposition ("é" → "e", "й" → "и", "ä" → "a"); letters
// without a decomposition ("ß", "ø") stay. The marks are the same in every locale; the form with a
// locale keeps call sites explicit about the language they fold for.
std::string foldDiacritics(std::string_view s);
std::string foldDiacritics(std::string_view s, std::string_view locale);

// Compares by Unicode case folding, then code point order. Returns <0, 0 or >0.
int compareCaseInsensitive(std::string_view a, std::string_view b);
bool equalsCaseInsensitive(std::string_view a, std::string_view b);

// Removes Unicode white space (including line breaks and no-break spaces) at both ends.
std::string trim(std::string_view s);
std::string trimStart(std::string_view s);
std::string trimEnd(std::string_view s);

// User-perceived characters (extended grapheme clusters).
std::vector<std::string> graphemes(std::string_view s);
size_t graphemeCount(std::string_view s);
// Calls `fn` with each grapheme and its byte offset; stops when `fn` returns false.
void forEachGrapheme(std::string_view s, const std::function<bool(std::string_view grapheme, size_t offset)>& fn);

// UTF-8 helpers.
bool isValidUtf8(std::string_view s);
std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);
std::u32string toUtf32(std::string_view s);
std::string fromUtf32(std::u32string_view s);
std::string fromCodePoint(char32_t c);
size_t codePointCount(std::string_view s);
size_t utf16Length(std::string_view s);

// The CLDR plural category of `n` in the locale: "zero", "one", "two", "few", "many" or "other".
std::string pluralCategory(std::string_view locale, int64_t n);
std::string pluralCategory(std::string_view locale, double n);

// Locale ids.
std::string languageCode(std::string_view locale); // "zh-Hans" → "zh", "de_DE" → "de"
std::string regionCode(std::string_view locale);   // "de_DE" → "DE", "de" → ""
// The device locale: LC_ALL / LC_MESSAGES / LANG as ICU reads them, as a BCP-47 tag ("en-US").
std::string currentLocale();

// Numbers. All independent of the process's C locale.
// Sign (+ or -) and ASCII digits only, nothing else: no spaces, no "0x", no empty digits; nullopt
// on overflow.
std::optional<int64_t> parseInteger(std::string_view s);
// A decimal or exponent form ("1", "-2.5", "1e3", ".5"); the whole text must be the number.
std::optional<double> parseDouble(std::string_view s);
// printf "%.Nf" with a "." separator whatever the locale.
std::string formatFixed(double value, int digits);
// The shortest text that reads back as the same value, with a digit after the point for whole
// numbers ("1.0", "0.5", "1e+16", "1e-05", "inf", "nan").
std::string shortestText(double value);
std::string shortestText(float value);

struct RegexMatch {
    struct Range {
        size_t start = 0; // byte offset in the searched text
        size_t length = 0;
        bool operator==(const Range&) const = default;
    };
    Range range;
    // groups[0] is the whole match; an unmatched optional group is nullopt.
    std::vector<std::optional<Range>> groups;
    std::string_view text; // the searched text (owned by the caller)

    std::string group(size_t i) const; // "" for an unmatched or missing group
    std::string matched() const { return group(0); }
};

// A compiled regular expression in ICU syntax (\p{L}, (?i:…), look-ahead and look-behind, \s over
// Unicode white space). Immutable and shareable across threads; copies share the compiled pattern.
class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        DotMatchesLineSeparators = 1u << 1,
        AnchorsMatchLines = 1u << 2,
        AllowCommentsAndWhitespace = 1u << 3,
    };

    // Throws std::invalid_argument for a pattern that does not compile.
    explicit Regex(std::string_view pattern, unsigned options = None);
    // nullopt (with the reason in `error`) for a pattern that does not compile.
    static std::optional<Regex> compile(std::string_view pattern, unsigned options = None, std::string* error = nullptr);

    const std::string& pattern() const;

    // True when the whole text matches.
    bool matches(std::string_view text) const;
    // True when the pattern is found anywhere in the text.
    bool find(std::string_view text) const;

    // A search with its work bounded, for patterns or texts nobody vetted. `timeUnits` counts the
    // matcher's steps in units of several thousand (independent of the machine's speed);
    // `stackBytes` caps the memory kept for backtracking.
    struct Limits {
        int32_t timeUnits = 0;
        int32_t stackBytes = 0;
    };
    enum class BoundedResult { Found, NotFound, LimitReached };
    BoundedResult findBounded(std::string_view text, Limits limits) const;
    std::optional<RegexMatch> firstMatch(std::string_view text, size_t fromByte = 0) const;
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    size_t countMatches(std::string_view text) const;
    // Replaces every match; the template may name groups as $0…$9 and escapes with "\".
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;
    std::string replaceFirst(std::string_view text, std::string_view replacementTemplate) const;

    // The pattern that matches `literal` exactly (every metacharacter escaped).
    static std::string escape(std::string_view literal);
    // The template that inserts `literal` exactly ("$" and "\" escaped).
    static std::string escapeTemplate(std::string_view literal);

    struct Impl;

private:
    explicit Regex(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> m;
};

} // namespace platform::text
