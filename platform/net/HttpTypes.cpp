/*
 * Keeps header fields in insertion order with case-insensitive names, collapsing duplicates on
 * set, and extracts the media type of a response. Every lookup is a linear scan comparing names
 * through equalsIgnoringCase.
 */
#include "platform/net/HttpTypes.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Casting to unsigned char keeps tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
{
    // Goes through set, so duplicate names in the list collapse into one field.
    for (const auto& field : fields)
        set(field.name, field.value);
}

void HttpHeaders::set(std::string_view name, std::string value)
{
    auto first = std::find_if(m_fields.begin(), m_fields.end(), [&](const Field& f) { return equalsIgnoringCase(f.name, name); });
    if (first == m_fields.end()) {
        m_fields.push_back(Field { std::string(name), std::move(value) });
        return;
    }
    // Example: [Accept: a, X: 1, accept: b] after set("ACCEPT", "c") becomes [Accept: c, X: 1].
    // The first field keeps its position and its original spelling of the name.
    first->value = std::move(value);
    auto next = first + 1;
    m_fields.erase(std::remove_if(next, m_fields.end(), [&](const Field& f) { return equalsIgnoringCase(f.name, name); }), m_fields.end());
}

void HttpHeaders::remove(std::string_view name)
{
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(), [&](const Field& f) { return equalsIgnoringCase(f.name, name); }), m_fields.end());
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const
{
    for (const auto& field : m_fields) {
        // Returns the first match; since set leaves at most one field per name, that is the only
        // one.
        if (equalsIgnoringCase(field.name, name))
            return field.value;
    }
    return std::nullopt;
}

void HttpHeaders::merge(const HttpHeaders& other)
{
    for (const auto& field : other.m_fields)
        set(field.name, field.value);
}

std::string HttpResponse::mimeType() const
{
    // Example: " Text/HTML ; charset=utf-8" becomes "text/html"; a missing field gives an empty
    // result.
    std::string type = headers.value("Content-Type").value_or("");
    if (auto semicolon = type.find(';'); semicolon != std::string::npos)
        type.erase(semicolon);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.pop_back();
    size_t start = 0;
    while (start < type.size() && std::isspace(static_cast<unsigned char>(type[start])))
        ++start;
    type.erase(0, start);
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

} // namespace platform
