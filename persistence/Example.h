#pragma once

#include <optional>
#include <string>
#include <vector>

// One usage example: a sentence in the studied language and its translation. Stored per language
// as a JSON array of {"o": ..., "t": ...} objects.
class Example {
public:
    Example() = default;
    Example(std::string o, std::string t)
        : o(std::move(o))
        , t(std::move(t))
    {
    }

    bool operator==(const Example&) const = default;

    // JSON array text of the examples ("[]" for none).
    static std::string encode(const std::vector<Example>& examples);
    // Decodes such a text; nothing when it is not an array of objects with the text members
    // "o" and "t" (other members are ignored).
    static std::optional<std::vector<Example>> decode(const std::string& json);

    std::string o;
    std::string t;
};
