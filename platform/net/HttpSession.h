#pragma once

#include "platform/base/Clock.h"
#include "platform/net/HttpTypes.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class Executor;
class RequestInterceptor;

struct HttpConfiguration {
    // Sent with every request; a request's own fields of the same name win.
    HttpHeaders defaultHeaders;
    Duration connectTimeout = seconds(15);
    // Limit for the whole exchange, connect included.
    Duration totalTimeout = seconds(60);
    // Replies with a longer body fail with HttpError::Kind::TooLarge.
    std::size_t maxBodyBytes = 32u * 1024u * 1024u;
    // Where completions run; nullptr means the process's main loop at the time of the request.
    Executor* deliverOn = nullptr;
};

// An HTTP client over one configuration and an optional interceptor. Requests run on a small pool
// of network threads; each completion is posted to the delivery executor (the main loop unless
// configured otherwise), exactly once per request, also when the request could not even start.
//
// Only http and https addresses are fetched; TLS certificates and host names are verified;
// redirects are followed (at most five; http and https for an http request, https only for an
// https one). A request whose transfer options cannot all be set fails without being sent. Requests cannot be cancelled: a
// caller that loses interest ignores the completion.
//
// Thread-safe; may be used and destroyed on any thread while requests are still running.
class HttpSession {
public:
    using Completion = std::function<void(HttpReply)>;

    explicit HttpSession(HttpConfiguration configuration, std::shared_ptr<RequestInterceptor> interceptor = nullptr);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    const HttpConfiguration& configuration() const { return m_configuration; }

    // Sends the request after merging the default headers and running the interceptor; validates
    // the reply (status 200...299, content type acceptable to the request's "Accept" field, any
    // when it has none).
    void send(HttpRequest request, Completion completion);

    // GET with the parameters encoded into the query.
    void get(std::string url, const HttpParameters& parameters, Completion completion);
    // POST with the parameters as an "application/x-www-form-urlencoded" body.
    void postForm(std::string url, const HttpParameters& parameters, Completion completion);

    // Blocking forms for worker threads: send (or get) and wait on the calling thread for the
    // reply. The reply still passes through the delivery executor (the main loop by default), so
    // the caller must not be running on it, or the wait never ends.
    HttpReply sendAndWait(HttpRequest request);
    HttpReply getAndWait(std::string url, const HttpParameters& parameters);

    // The request as it would go on the wire: default headers merged, interceptor applied.
    HttpRequest prepare(HttpRequest request) const;

private:
    HttpConfiguration m_configuration;
    std::shared_ptr<RequestInterceptor> m_interceptor;
};

// Validation of a completed exchange, shared with tests: nothing for an acceptable reply.
std::optional<HttpError> validateReply(const HttpRequest& request, const HttpResponse& response, const HttpData& body);

} // namespace platform
