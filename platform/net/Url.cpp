/*
 * Parses http and https addresses through libcurl's URL API, tests hosts for loopback, and builds
 * percent-escaped query strings from typed parameters. encodeQuery turns each value into text and
 * adds it through appendPair and percentEscapeQueryComponent. appendQuery splices the result into
 * an address, before any fragment.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace platform {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    // The text libcurl returns is owned by libcurl and must go back through curl_free, so it is
    // copied first.
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string numberText(double value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Whole numbers keep one fraction digit ("2.0"), as a decimal number's description does.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

void appendPair(std::string& out, std::string_view key, std::string_view value)
{
    // The separator depends only on out being non-empty, so the first pair gets none.
    if (!out.empty())
        out += '&';
    out += percentEscapeQueryComponent(key);
    out += '=';
    out += percentEscapeQueryComponent(value);
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string owned(text);
    // CURLU_NON_SUPPORT_SCHEME lets other schemes parse, so the scheme check below rejects them
    // with the same empty result.
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    Url url;
    url.scheme = lowered(part(handle.get(), CURLUPART_SCHEME).value_or(""));
    if (url.scheme != "http" && url.scheme != "https")
        return std::nullopt;
    url.host = lowered(part(handle.get(), CURLUPART_HOST).value_or(""));
    if (url.host.empty())
        return std::nullopt;
    auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    std::from_chars(port.data(), port.data() + port.size(), url.port);
    url.path = part(handle.get(), CURLUPART_PATH).value_or("/");
    url.query = part(handle.get(), CURLUPART_QUERY).value_or("");
    return url;
}

bool Url::isLoopback() const
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // A dotted IPv4 address whose first number is 127.
    int numbers = 0;
    int first = -1;
    const char* p = host.data();
    const char* end = host.data() + host.size();
    while (p < end) {
        int value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || next == p || value < 0 || value > 255)
            return false;
        if (first < 0)
            first = value;
        ++numbers;
        p = next;
        if (p < end && *p++ != '.')
            return false;
        // Rejects a trailing dot such as "127.0.0.1.", which the loop would otherwise accept after
        // four numbers.
        if (p == end && host.back() == '.')
            return false;
    }
    return numbers == 4 && first == 127;
}

std::string percentEscapeQueryComponent(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The upper and lower four bits of the byte index the hex digits: a space, 0x20,
            // becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string encodeQuery(const HttpParameters& parameters)
{
    std::string out;
    // std::map iterates in key order, so the output order is fixed by the keys, not by insertion.
    for (const auto& [key, value] : parameters) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>)
                    appendPair(out, key, v);
                else if constexpr (std::is_same_v<T, bool>)
                    appendPair(out, key, v ? "1" : "0");
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    appendPair(out, key, std::to_string(v));
                else if constexpr (std::is_same_v<T, double>)
                    appendPair(out, key, numberText(v));
                else
                    for (const auto& item : v)
                        appendPair(out, key + "[]", item);
            },
            value);
    }
    return out;
}

std::string appendQuery(std::string url, const HttpParameters& parameters)
{
    std::string query = encodeQuery(parameters);
    // With no parameters the address is returned untouched, without a trailing "?".
    if (query.empty())
        return url;
    // A fragment stays at the end.
    std::string fragment;
    if (auto hash = url.find('#'); hash != std::string::npos) {
        fragment = url.substr(hash);
        url.erase(hash);
    }
    if (url.find('?') == std::string::npos)
        url += '?';
    else if (url.back() != '?' && url.back() != '&')
        url += '&';
    return url + query + fragment;
}

} // namespace platform
