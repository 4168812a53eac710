/*
 * Formats SQLValue variants for log lines and for splicing into SQL text, reads typed cells out of
 * result rows without copying strings and blobs, and rewrites a row's keys to lower case for the
 * row constructors that expect them.
 */
#include "persistence/SQLValue.h"

#include <cstdio>

namespace {

// Merges the lambdas below into one visitor whose overloaded call operator std::visit picks by the
// held kind.
template<class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

std::string toDisplayText(const SQLValue& value)
{
    return std::visit(Overloaded {
                          [](const SQLNull&) { return std::string("nil"); },
                          [](const std::string& text) { return text; },
                          [](const Blob& blob) { return std::to_string(blob.size()) + " bytes"; },
                          [](bool flag) { return std::string(flag ? "true" : "false"); },
                          [](double number) {
                              // %.17g prints enough significant digits for the text to read back
                              // as the same double, well within 40 bytes.
                              char buffer[40];
                              std::snprintf(buffer, sizeof buffer, "%.17g", number);
                              return std::string(buffer);
                          },
                          [](int64_t number) { return std::to_string(number); },
                          [](int number) { return std::to_string(number); },
                      },
        value);
}

std::string toDisplayText(const std::optional<SQLParams>& params)
{
    if (!params)
        return "nil";
    std::string text = "[";
    for (size_t i = 0; i < params->size(); ++i) {
        if (i)
            text += ", ";
        const auto& value = (*params)[i];
        // Texts are quoted only inside a parameter list, so a text can be told from a number
        // there: ["a", 3] prints with the quotes around a.
        if (std::holds_alternative<std::string>(value))
            text += "\"" + std::get<std::string>(value) + "\"";
        else
            text += toDisplayText(value);
    }
    return text + "]";
}

std::string sqlLiteral(const SQLValue& value)
{
    if (auto* text = std::get_if<std::string>(&value)) {
        std::string literal = "'";
        for (char c : *text) {
            if (c == '\0')
                break;
            // Example: it's becomes 'it''s'.
            if (c == '\'')
                literal += '\'';
            literal += c;
        }
        return literal + "'";
    }
    if (auto* blob = std::get_if<Blob>(&value)) {
        static const char* kHex = "0123456789ABCDEF";
        std::string literal = "X'";
        for (uint8_t byte : *blob) {
            // High nibble first, so the byte 0xAB writes AB; an empty blob gives X''.
            literal += kHex[byte >> 4];
            literal += kHex[byte & 15];
        }
        return literal + "'";
    }
    if (std::holds_alternative<SQLNull>(value))
        return "NULL";
    if (auto* flag = std::get_if<bool>(&value))
        return *flag ? "1" : "0";
    // What is left are numbers, written in decimal by toDisplayText.
    return toDisplayText(value);
}

namespace {

// The cell under the key when it holds a T; nothing for a missing key or another kind.
template <class T>
const T* cell(const Row& row, const std::string& key)
{
    // A present cell of another kind gives null just like a missing key.
    auto it = row.find(key);
    return it == row.end() ? nullptr : std::get_if<T>(&it->second);
}

template <class T>
std::optional<T> cellValue(const Row& row, const std::string& key)
{
    const T* value = cell<T>(row, key);
    return value ? std::optional<T>(*value) : std::nullopt;
}

} // namespace

const std::string* rowText(const Row& row, const std::string& key)
{
    // The pointer refers into the row and stays valid only while the row keeps that entry.
    return cell<std::string>(row, key);
}

std::optional<int64_t> rowInt(const Row& row, const std::string& key)
{
    return cellValue<int64_t>(row, key);
}

std::optional<double> rowDouble(const Row& row, const std::string& key)
{
    return cellValue<double>(row, key);
}

const Blob* rowBlob(const Row& row, const std::string& key)
{
    return cell<Blob>(row, key);
}

namespace {

bool hasUpperCase(const std::string& text)
{
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

std::string asciiLower(std::string text)
{
    // Only ASCII A-Z change; bytes of multibyte UTF-8 characters are left as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

void lowercaseRowKeys(Row& row)
{
    // The scan comes first so an already lower-case row is left untouched instead of being
    // rebuilt.
    bool needed = false;
    for (const auto& [key, value] : row)
        if (hasUpperCase(key)) {
            needed = true;
            break;
        }
    if (!needed)
        return;
    // The map is ordered by key, so "handled last" is the last key in that order.
    Row lowered;
    for (auto& [key, value] : row)
        lowered.insert_or_assign(asciiLower(key), std::move(value));
    row = std::move(lowered);
}
