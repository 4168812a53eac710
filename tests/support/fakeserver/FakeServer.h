#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

// One request as the fake server saw it. Header names are lower case.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string query; // the raw query text after "?", empty when none
    std::map<std::string, std::string> headers;
    std::string body;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
};

struct FakeResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::map<std::string, std::string> headers;
    // Sends the status line and a few bytes of a longer body, then closes the connection.
    bool dropConnection = false;
};

// An HTTP server on 127.0.0.1 with an ephemeral port for tests. It records every request (headers
// included) and answers from its routes:
//   GET /remote_config   the envelope set with setRemoteConfigReply ({"success":true,"data":{}} at first)
//   GET /not_found       status 404 with an HTML page
//   GET /slow            waits (up to slowDelay, or until the server stops) before answering "{}"
//   GET /drop            sends the status line and headers, then closes the connection mid-body
//   GET /large           a body of largeBodyBytes "x" characters
// Later tests add their own routes with `on` (a path ending in "*" takes every path that starts
// with the rest). Anything else is 404 "text/plain".
//
// The server stops when the object is destroyed, and by itself after `lifetime` in any case, so a
// broken test never leaves it running.
class FakeServer {
public:
    using Handler = std::function<FakeResponse(const ReceivedRequest&)>;

    explicit FakeServer(std::chrono::seconds lifetime = std::chrono::seconds(120));
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;

    void on(const std::string& method, const std::string& path, Handler handler);

    // Requests whose headers lack one of these fields (names in lower case) or carry another value
    // are answered 400 "text/plain" with the missing field named; they are still recorded.
    void requireHeaders(std::map<std::string, std::string> fields);

    void setRemoteConfigReply(std::string envelopeJson, int status = 200, std::string contentType = "application/json");
    void setSlowDelay(std::chrono::milliseconds delay);
    void setLargeBodyBytes(size_t bytes);

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
    size_t requestCount(const std::string& path) const { return requestsTo(path).size(); }

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

} // namespace fakes
