/*
 * Keeps one rules object per supported language and gives the base rules that most languages keep.
 * A fixed table maps each three-letter code to a factory. findForCode lower-cases the code and
 * looks it up in a process-wide cache under a mutex; on the first request for a known code it
 * builds the object and stores it, so every later request returns the same pointer. forCode wraps
 * the lookup and throws for unknown codes. The subclasses override their locale id and only those
 * rules they change, and each of their fixed patterns is compiled once.
 */
#include "learning/rules/Language.h"

#include "learning/rules/Languages.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

using platform::text::Regex;

namespace {

// Each fixed pattern is compiled once per process, on first use; the function-local static makes the
// one-time creation thread-safe.
#define LEXAFY_FIXED_PATTERN(text)                                                                           \
    [] {                                                                                                     \
        static const Regex compiled(text, Regex::CaseInsensitive);                                           \
        return &compiled;                                                                                    \
    }()

// One table row: the code as stored, in lower case, and a function that builds a fresh instance
// for it.
struct Registration {
    std::string_view code;
    std::unique_ptr<Language> (*make)();
};

template <class L>
std::unique_ptr<Language> makeLanguage()
{
    return std::make_unique<L>();
}

// Tried in this order.
constexpr Registration kLanguages[] = {
    {"ara", makeLanguage<Arabic>},       {"zho", makeLanguage<Chinese>},
    {"zhs", makeLanguage<ChineseSimplified>}, {"zht", makeLanguage<ChineseTraditional>},
    {"ces", makeLanguage<Czech>},        {"eng", makeLanguage<English>},
    {"fin", makeLanguage<Finnish>},      {"fra", makeLanguage<French>},
    {"deu", makeLanguage<German>},       {"ita", makeLanguage<Italian>},
    {"jpn", makeLanguage<Japanese>},     {"kat", makeLanguage<Georgian>},
    {"kor", makeLanguage<Korean>},       {"nld", makeLanguage<Dutch>},
    {"pol", makeLanguage<Polish>},       {"por", makeLanguage<Portuguese>},
    {"rus", makeLanguage<Russian>},      {"spa", makeLanguage<Spanish>},
    {"tur", makeLanguage<Turkish>},      {"ukr", makeLanguage<Ukrainian>},
};

// The cache owns every instance it makes and never removes one, so pointers handed out stay valid
// for the rest of the process. The mutex guards both lookup and creation.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<Language>> cache;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

Language::UnknownLanguage::UnknownLanguage(std::string_view code)
    : std::runtime_error("Unknown language: " + std::string(code))
{
}

// A code that is all ASCII has A–Z lower-cased by hand; any other code goes through the platform's
// lower-casing. Either way "DEU", "Deu" and "deu" all find German. The lock is held while an
// instance is built, so two threads asking for the same new code get one shared object. An unknown
// code is not cached: it returns nullptr after scanning the whole table, on every call.
const Language* Language::findForCode(std::string_view code)
{
    // The fixed "en" locale keeps one key per code whatever the device language.
    std::string key;
    if (std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        key.assign(code);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    } else {
        key = platform::text::lowercase(code, "en");
    }
    auto& r = registry();
    std::lock_guard guard(r.lock);
    if (auto it = r.cache.find(key); it != r.cache.end())
        return it->second.get();
    for (const auto& registration : kLanguages) {
        if (registration.code == key) {
            // Created only here, the first time a known code is asked for.
            auto [it, inserted] = r.cache.emplace(key, registration.make());
            return it->second.get();
        }
    }
    return nullptr;
}

const Language& Language::forCode(std::string_view code)
{
    if (const auto* language = findForCode(code))
        return *language;
    throw UnknownLanguage(code);
}

// The base rules: no article and no placeholder (nullptr), no letter alternatives, letter case
// ignored, and a locale equal to the locale id.
const Regex* Language::articleRegex() const
{
    return nullptr;
}

const Regex* Language::placeholderRegex() const
{
    return nullptr;
}

Language::LetterAlternatives Language::letterAlternatives() const
{
    return {};
}

// Runs the virtual letterAlternatives exactly once per instance, even when several threads ask at
// the same time. The instance is fully built by then, so the subclass override is the one that
// runs.
const Language::LetterAlternatives& Language::sharedLetterAlternatives() const
{
    std::call_once(m_alternativesOnce, [this] { m_alternatives = letterAlternatives(); });
    return m_alternatives;
}

bool Language::isCaseSensitive() const
{
    return false;
}

std::string Language::locale() const
{
    return localeIdentifier();
}

std::string Arabic::localeIdentifier() const { return "ar"; }
std::string Chinese::localeIdentifier() const { return "zh"; }
// The two written forms of Chinese keep Chinese's locale id "zh" and give a script-specific locale
// instead; the locale is what lower-casing and folding use.
std::string ChineseSimplified::locale() const { return "zh-Hans"; }
std::string ChineseTraditional::locale() const { return "zh-Hant"; }
std::string Czech::localeIdentifier() const { return "cs"; }
std::string English::localeIdentifier() const { return "en"; }
std::string Finnish::localeIdentifier() const { return "fi"; }
std::string French::localeIdentifier() const { return "fr"; }
std::string German::localeIdentifier() const { return "de"; }
std::string Italian::localeIdentifier() const { return "it"; }
std::string Japanese::localeIdentifier() const { return "ja"; }
std::string Georgian::localeIdentifier() const { return "ka"; }
std::string Korean::localeIdentifier() const { return "ko"; }
std::string Dutch::localeIdentifier() const { return "nl"; }
std::string Polish::localeIdentifier() const { return "pl"; }
std::string Portuguese::localeIdentifier() const { return "pt"; }
std::string Russian::localeIdentifier() const { return "ru"; }
std::string Spanish::localeIdentifier() const { return "es"; }
std::string Turkish::localeIdentifier() const { return "tr"; }
std::string Ukrainian::localeIdentifier() const { return "uk"; }

// A leading word is optional only when white space and then a letter or an opening bracket follow
// it. So "the" alone, or "the 3", stays part of the entry. "to" is treated like the articles.
const Regex* English::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:a|an|the|to)\s+(?=[\p{L}(]))");
}

const Regex* French::articleRegex() const
{
    // The elided form "l'" takes either the straight or the curly apostrophe, with or without a
    // space after it.
    return LEXAFY_FIXED_PATTERN(R"(^(?i:le\s+|la\s+|l['’]\s*|les\s+|un\s+|une\s+|des\s+)(?=[\p{L}(]))");
}

const Regex* German::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:der|die|das)\s+(?=[\p{L}(]))");
}

const Regex* Italian::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:il\s+|lo\s+|la\s+|l['’]\s*|gli\s+|i\s+|le\s+)(?=[\p{L}(]))");
}

const Regex* Japanese::articleRegex() const
{
    // A leading mark, one of three wave-like forms, is optional when a letter follows it. The same
    // marks at the end, after a letter, are the placeholder.
    return LEXAFY_FIXED_PATTERN(R"(^[~～〜](?=[\p{L}]))");
}

const Regex* Japanese::placeholderRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"((?<=\p{L})[~～〜]$)");
}

const Regex* Dutch::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:de|het|een)\s+(?=[\p{L}(]))");
}

const Regex* Portuguese::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:o|a|os|as|um|uma|uns|umas)\s+(?=[\p{L}(]))");
}

const Regex* Spanish::articleRegex() const
{
    return LEXAFY_FIXED_PATTERN(R"(^(?i:el|la|los|las|un|una|unos|unas)\s+(?=[\p{L}(]))");
}

// Each umlaut and the sharp s may be typed as its two-letter spelling, for example "Baer" for
// "Bär".
Language::LetterAlternatives German::letterAlternatives() const
{
    return {{"ä", {"ae"}}, {"ö", {"oe"}}, {"ü", {"ue"}}, {"ß", {"ss"}}};
}

// The only language here whose answers are case-sensitive.
bool German::isCaseSensitive() const
{
    return true;
}

Language::LetterAlternatives French::letterAlternatives() const
{
    return {{"æ", {"ae"}}, {"œ", {"oe"}}};
}

Language::LetterAlternatives Russian::letterAlternatives() const
{
    // The Cyrillic е, not the Latin e.
    return {{"ё", {"е"}}};
}
