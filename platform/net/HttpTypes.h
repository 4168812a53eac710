#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// Raw bytes of a request or reply body.
using HttpData = std::vector<std::uint8_t>;

enum class HttpMethod { Get, Post, Delete };

// Header fields in the order they were added; names compare without regard to letter case.
class HttpHeaders {
public:
    struct Field {
        std::string name;
        std::string value;
    };

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // Replaces every field of that name with one field (at the position of the first).
    void set(std::string_view name, std::string value);
    void remove(std::string_view name);
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }
    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }

    // Fields of `other` replace fields of the same name here; new ones are appended.
    void merge(const HttpHeaders& other);

private:
    std::vector<Field> m_fields;
};

// A parameter value of a query or form body: text, integer, number, boolean (sent as 1 or 0) or a
// list of texts (sent as repeated `key[]=` items).
using HttpParameterValue = std::variant<std::string, std::int64_t, double, bool, std::vector<std::string>>;

// Parameters are encoded in the order of their keys.
using HttpParameters = std::map<std::string, HttpParameterValue>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    HttpData body;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;

    // The media type of "Content-Type" in lower case without parameters ("text/html"), or empty.
    std::string mimeType() const;
};

struct HttpError {
    enum class Kind {
        InvalidUrl,     // not an http or https address
        Transport,      // connection refused, dropped, TLS failure, ...
        Timeout,        // connect or total time limit reached
        TooLarge,       // the body exceeded the session's size limit
        Status,         // validation: status outside 200...299
        ContentType,    // validation: content type not acceptable
    };

    Kind kind = Kind::Transport;
    std::string message;

    bool operator==(const HttpError&) const = default;
};

// What a request ends with. `body` holds the bytes received when the transfer completed, also when
// validation failed (an error page stays readable); it is empty when nothing arrived or the
// transfer broke. `error` is set on any failure, transport or validation.
struct HttpReply {
    std::optional<HttpResponse> response;
    std::optional<HttpData> body;
    std::optional<HttpError> error;

    bool isSuccess() const { return !error.has_value(); }
    std::string bodyText() const { return body ? std::string(body->begin(), body->end()) : std::string(); }
};

} // namespace platform
