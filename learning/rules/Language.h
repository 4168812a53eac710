#pragma once

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {
class Regex;
}

// The rules of one language for comparing vocabulary entries: which leading word is an optional
// article, which trailing mark is an optional placeholder, which letters may be typed as other letters,
// whether letter case counts and which locale lower-cases and folds its texts.
//
// One shared, immutable instance per language, made by `forCode` on first request and kept for the
// rest of the process; safe to use from any thread.
class Language {
public:
    using LetterAlternatives = std::map<std::string, std::vector<std::string>>;

    // Raised by `forCode` for a code it does not know; the message is "Unknown language: " + the code.
    class UnknownLanguage : public std::runtime_error {
    public:
        explicit UnknownLanguage(std::string_view code);
    };

    virtual ~Language() = default;
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // The shared rules for a three-letter code, in any letter case. Throws UnknownLanguage.
    static const Language& forCode(std::string_view code);
    // The same, or nothing for an unknown code (the empty code of a learner without a native language).
    static const Language* findForCode(std::string_view code);

    // A leading article (or other optional leading mark) with the white space after it; nullptr when the
    // language has none. Compiled once per process, case-insensitive.
    virtual const platform::text::Regex* articleRegex() const;
    // An optional mark elsewhere in an entry; nullptr when the language has none.
    virtual const platform::text::Regex* placeholderRegex() const;
    // Lower-case letter → the ways a learner may type it. Built afresh on each call.
    virtual LetterAlternatives letterAlternatives() const;
    // The same table, made once per language and kept.
    const LetterAlternatives& sharedLetterAlternatives() const;
    virtual bool isCaseSensitive() const;
    virtual std::string localeIdentifier() const = 0;
    // The locale id used to lower-case and fold texts of the language.
    virtual std::string locale() const;

protected:
    Language() = default;

private:
    mutable std::once_flag m_alternativesOnce;
    mutable LetterAlternatives m_alternatives;
};
