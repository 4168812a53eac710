#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;

// One value of the preference store: a boolean, a 64-bit integer, a double, a text, bytes, or a
// list or map of values. Floats are kept as the double of the same value.
class PreferenceValue {
public:
    using List = std::vector<PreferenceValue>;
    using Map = std::map<std::string, PreferenceValue>;
    enum class Type { Bool, Int, Double, String, Bytes, List, Map };

    PreferenceValue()
        : m_value(false)
    {
    }
    PreferenceValue(bool v)
        : m_value(v)
    {
    }
    template<std::integral T>
        requires(!std::same_as<T, bool>)
    PreferenceValue(T v)
        : m_value(static_cast<int64_t>(v))
    {
    }
    PreferenceValue(double v)
        : m_value(v)
    {
    }
    PreferenceValue(float v)
        : m_value(static_cast<double>(v))
    {
    }
    PreferenceValue(std::string v)
        : m_value(std::move(v))
    {
    }
    PreferenceValue(std::string_view v)
        : m_value(std::string(v))
    {
    }
    PreferenceValue(const char* v)
        : m_value(std::string(v))
    {
    }
    PreferenceValue(Bytes v)
        : m_value(std::move(v))
    {
    }
    PreferenceValue(List v)
        : m_value(std::move(v))
    {
    }
    PreferenceValue(Map v)
        : m_value(std::move(v))
    {
    }

    Type type() const { return static_cast<Type>(m_value.index()); }

    // The stored value when it has exactly this type, else null.
    const bool* boolValue() const { return std::get_if<bool>(&m_value); }
    const int64_t* intValue() const { return std::get_if<int64_t>(&m_value); }
    const double* doubleValue() const { return std::get_if<double>(&m_value); }
    const std::string* stringValue() const { return std::get_if<std::string>(&m_value); }
    const Bytes* bytesValue() const { return std::get_if<Bytes>(&m_value); }
    const List* listValue() const { return std::get_if<List>(&m_value); }
    const Map* mapValue() const { return std::get_if<Map>(&m_value); }

    bool operator==(const PreferenceValue& other) const { return m_value == other.m_value; }

private:
    std::variant<bool, int64_t, double, std::string, Bytes, List, Map> m_value;
};

} // namespace platform
