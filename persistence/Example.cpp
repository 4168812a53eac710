/*
 * Converts usage examples to compact JSON text and back: encode writes each as an object with
 * string members "o" and "t", and decode accepts only that shape.
 */
#include "persistence/Example.h"

#include <nlohmann/json.hpp>

std::string Example::encode(const std::vector<Example>& examples)
{
    auto array = nlohmann::json::array();
    for (const auto& example : examples) {
        nlohmann::json object = nlohmann::json::object();
        object["o"] = example.o;
        object["t"] = example.t;
        array.push_back(std::move(object));
    }
    // Invalid UTF-8 in a text is replaced rather than making the encoder fail.
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<Example>> Example::decode(const std::string& json)
{
    // Parsing without exceptions yields a discarded value for malformed text, so bad input ends in
    // nothing rather than a throw.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    std::vector<Example> examples;
    examples.reserve(parsed.size());
    for (const auto& element : parsed) {
        if (!element.is_object())
            return std::nullopt;
        auto o = element.find("o");
        auto t = element.find("t");
        // One element with a missing or non-string member rejects the whole array instead of being
        // skipped.
        if (o == element.end() || t == element.end() || !o->is_string() || !t->is_string())
            return std::nullopt;
        examples.emplace_back(o->get<std::string>(), t->get<std::string>());
    }
    return examples;
}
