#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// One language's table of interface texts, read from "<folder>/Localizable.json" of the bundle: a
// flat JSON object from key to text, or, for counted texts, to an object from plural category
// ("zero", "one", "two", "few", "many", "other") to text. Immutable once loaded; shareable across
// threads.
class LocalizationTable {
public:
    using Plural = std::map<std::string, std::string>;
    using Entry = std::variant<std::string, Plural>;

    // Nothing when the file is missing or is not such an object. Tables are read once per path and
    // kept: bundle files do not change while the application runs.
    static std::shared_ptr<const LocalizationTable> load(const std::string& path);
    static std::shared_ptr<const LocalizationTable> parse(const std::string& json);

    const Entry* find(const std::string& key) const;

    // The plain text of a key; for a counted text its "other" form. Nothing for a missing key.
    std::optional<std::string> text(const std::string& key) const;
    // The form of a counted text for a plural category, falling back to "other"; a plain text is
    // its own only form. Nothing for a missing key.
    std::optional<std::string> pluralText(const std::string& key, const std::string& category) const;

private:
    std::map<std::string, Entry> m_entries;
};
