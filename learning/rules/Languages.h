/*
 * Declares the twenty language classes that Language.cpp's table builds by code. Every class gives
 * a locale id, which Language leaves abstract, except the simplified and traditional forms of
 * Chinese; those inherit Chinese's id and override the locale instead. Beyond that, a class
 * overrides only what it changes: the article pattern (English, French, German, Italian, Japanese,
 * Dutch, Portuguese, Spanish), the letter alternatives (French, German, Russian), case sensitivity
 * (German) and the placeholder pattern (Japanese).
 */
#pragma once

#include "learning/rules/Language.h"

// The supported languages. Each answers only where it differs from `Language` (or, for the two written
// forms of Chinese, from `Chinese`).

class Arabic : public Language {
public:
    std::string localeIdentifier() const override;
};

class Chinese : public Language {
public:
    std::string localeIdentifier() const override;
};

// Only the locale differs; the locale id, and with it every other rule, comes from Chinese.
class ChineseSimplified : public Chinese {
public:
    std::string locale() const override;
};

class ChineseTraditional : public Chinese {
public:
    std::string locale() const override;
};

class Czech : public Language {
public:
    std::string localeIdentifier() const override;
};

class English : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
};

class Finnish : public Language {
public:
    std::string localeIdentifier() const override;
};

class French : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
    LetterAlternatives letterAlternatives() const override;
};

// The language with the most rules here: an article pattern, letter alternatives and
// case-sensitive checking.
class German : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
    LetterAlternatives letterAlternatives() const override;
    bool isCaseSensitive() const override;
};

class Italian : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
};

// The only language with a placeholder pattern, which it has besides its leading-mark pattern.
class Japanese : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
    const platform::text::Regex* placeholderRegex() const override;
};

class Georgian : public Language {
public:
    std::string localeIdentifier() const override;
};

class Korean : public Language {
public:
    std::string localeIdentifier() const override;
};

class Dutch : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
};

class Polish : public Language {
public:
    std::string localeIdentifier() const override;
};

class Portuguese : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
};

// Has letter alternatives but no article pattern.
class Russian : public Language {
public:
    std::string localeIdentifier() const override;
    LetterAlternatives letterAlternatives() const override;
};

class Spanish : public Language {
public:
    std::string localeIdentifier() const override;
    const platform::text::Regex* articleRegex() const override;
};

class Turkish : public Language {
public:
    std::string localeIdentifier() const override;
};

class Ukrainian : public Language {
public:
    std::string localeIdentifier() const override;
};
