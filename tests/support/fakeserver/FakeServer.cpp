/*
 * Runs a loopback HTTP server on its own thread, whose single catch-all handler records every GET,
 * POST and DELETE before answering it. Tests register handlers by method and path with on(). Paths
 * with no matching route fall back to built-in endpoints for remote config, not-found, slow,
 * dropped and large replies. All mutable state sits in Impl behind one mutex, which the
 * recorded-request getters also take. A watchdog thread stops the server once its lifetime passes,
 * and the destructor stops it early and joins both threads.
 */
#include "tests/support/fakeserver/FakeServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fakes {

std::optional<std::string> ReceivedRequest::header(const std::string& lowerCaseName) const
{
    // record() stores header names in lower case, so the name passed here must be lower case too.
    auto it = headers.find(lowerCaseName);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

struct FakeServer::Impl {
    httplib::Server server;
    std::thread listener;
    std::thread watchdog;
    int port = 0;
    std::atomic<bool> listenerEnded { false };

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool isStopping = false;
    std::vector<ReceivedRequest> received;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    FakeResponse remoteConfig { 200, "application/json", R"({"success":true,"data":{}})", {} };
    std::chrono::milliseconds slowDelay { 5000 };
    size_t largeBodyBytes = 1024 * 1024;
    std::map<std::string, std::string> requiredHeaders;

    // Only the target after '?' becomes the query. Header names are lowercased, and when a header
    // repeats, the last value seen wins.
    void record(const httplib::Request& request)
    {
        ReceivedRequest r;
        r.method = request.method;
        r.path = request.path;
        if (auto q = request.target.find('?'); q != std::string::npos)
            r.query = request.target.substr(q + 1);
        for (const auto& [name, value] : request.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            r.headers[lower] = value;
        }
        r.body = request.body;
        std::lock_guard lock(mutex);
        received.push_back(std::move(r));
    }

    static void apply(const FakeResponse& from, httplib::Response& to)
    {
        if (from.dropConnection) {
            // Promise a body, send a few bytes of it and break the connection.
            to.status = from.status;
            // httplib breaks the connection when the provider returns false, so the client gets 11
            // of the 1000 promised bytes. The headers and body of the response are not sent.
            to.set_content_provider(1000, from.contentType.c_str(), [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write("{\"partial\":", 11);
                return false;
            });
            return;
        }
        to.status = from.status;
        for (const auto& [name, value] : from.headers)
            to.set_header(name, value);
        to.set_content(from.body, from.contentType.c_str());
    }

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        // Recording comes first, so requests rejected below still appear in requests().
        record(request);
        Handler handler;
        FakeResponse reply;
        {
            std::lock_guard lock(mutex);
            const auto& seen = received.back().headers;
            // Seen headers have lowercased names, so a key given to requireHeaders() matches only
            // if it is lower case. The first mismatch answers 400 and no route runs.
            for (const auto& [name, value] : requiredHeaders) {
                auto it = seen.find(name);
                if (it == seen.end() || it->second != value) {
                    apply(FakeResponse { 400, "text/plain", "missing or wrong header: " + name, {} }, response);
                    return;
                }
            }
            // An exact match on method and path wins over any wildcard route.
            auto it = routes.find({ request.method, request.path });
            if (it != routes.end()) {
                handler = it->second;
            } else {
                // A route whose path ends in "*" takes every path that starts with the rest.
                for (const auto& [key, candidate] : routes) {
                    const auto& [method, path] = key;
                    if (method == request.method && !path.empty() && path.back() == '*'
                        && request.path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0) {
                        handler = candidate;
                        break;
                    }
                }
            }
        }
        // The handler and its request are copied out, and the handler runs without the lock. It
        // may therefore call back into the server, for example requestsTo(), without deadlocking
        // on the non-recursive mutex.
        if (handler) {
            ReceivedRequest copy;
            {
                std::lock_guard lock(mutex);
                copy = received.back();
            }
            apply(handler(copy), response);
            return;
        }
        if (request.path == "/remote_config") {
            std::lock_guard lock(mutex);
            reply = remoteConfig;
        } else if (request.path == "/not_found") {
            reply = { 404, "text/html", "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>", {} };
        } else if (request.path == "/slow") {
            std::unique_lock lock(mutex);
            // Returns after slowDelay, or at once when stop() sets isStopping, so a pending slow
            // request does not hold up shutdown.
            stopping.wait_for(lock, slowDelay, [&] { return isStopping; });
            reply = { 200, "application/json", "{}", {} };
        } else if (request.path == "/drop") {
            // Promise a body, send a few bytes of it and break the connection.
            response.status = 200;
            response.set_content_provider(
                1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        sink.write("{\"partial\":", 11);
                    return false;
                });
            return;
        } else if (request.path == "/large") {
            size_t bytes;
            {
                std::lock_guard lock(mutex);
                bytes = largeBodyBytes;
            }
            // The body is largeBodyBytes copies of 'x'. The size was read under the lock because
            // setLargeBodyBytes() may run at the same time.
            reply = { 200, "application/octet-stream", std::string(bytes, 'x'), {} };
        } else {
            reply = { 404, "text/plain", "not found", {} };
        }
        apply(reply, response);
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            // isStopping is set under the mutex so that the watchdog and any /slow waiter see it
            // when they are woken.
            isStopping = true;
        }
        stopping.notify_all();
        server.stop();
    }
};

FakeServer::FakeServer(std::chrono::seconds lifetime)
    : m(std::make_unique<Impl>())
{
    auto handler = [impl = m.get()](const httplib::Request& request, httplib::Response& response) { impl->handle(request, response); };
    m->server.Get(".*", handler);
    m->server.Post(".*", handler);
    m->server.Delete(".*", handler);
    // Each connection serves one request and then closes.
    m->server.set_keep_alive_max_count(1);
    // Binds a free port chosen by the OS on loopback only. A failure makes the constructor throw.
    m->port = m->server.bind_to_any_port("127.0.0.1");
    if (m->port <= 0)
        throw std::runtime_error("the fake server cannot listen on 127.0.0.1");
    m->listener = std::thread([impl = m.get()] {
        impl->server.listen_after_bind();
        impl->listenerEnded = true;
    });
    // The server may only be stopped once it runs, or its listening loop would never see the stop.
    while (!m->server.is_running() && !m->listenerEnded)
        std::this_thread::yield();
    m->watchdog = std::thread([impl = m.get(), lifetime] {
        std::unique_lock lock(impl->mutex);
        // wait_for with a predicate returns false only when the lifetime runs out with isStopping
        // still false. This also covers a stop() that came before the wait began.
        if (!impl->stopping.wait_for(lock, lifetime, [&] { return impl->isStopping; })) {
            lock.unlock();
            impl->stop();
        }
    });
}

FakeServer::~FakeServer()
{
    // stop() also wakes the watchdog, so its join returns promptly.
    m->stop();
    m->watchdog.join();
    m->listener.join();
}

int FakeServer::port() const { return m->port; }

std::string FakeServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m->port); }

void FakeServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(m->mutex);
    m->routes[{ method, path }] = std::move(handler);
}

void FakeServer::requireHeaders(std::map<std::string, std::string> fields)
{
    std::lock_guard lock(m->mutex);
    m->requiredHeaders = std::move(fields);
}

void FakeServer::setRemoteConfigReply(std::string envelopeJson, int status, std::string contentType)
{
    std::lock_guard lock(m->mutex);
    m->remoteConfig = FakeResponse { status, std::move(contentType), std::move(envelopeJson), {} };
}

void FakeServer::setSlowDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m->mutex);
    m->slowDelay = delay;
}

void FakeServer::setLargeBodyBytes(size_t bytes)
{
    std::lock_guard lock(m->mutex);
    m->largeBodyBytes = bytes;
}

std::vector<ReceivedRequest> FakeServer::requests() const
{
    std::lock_guard lock(m->mutex);
    // Returns copies of every recorded request, in arrival order.
    return m->received;
}

std::vector<ReceivedRequest> FakeServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(m->mutex);
    std::vector<ReceivedRequest> result;
    for (const auto& r : m->received) {
        // Only exact path matches count, and the query is not part of the path.
        if (r.path == path)
            result.push_back(r);
    }
    return result;
}

} // namespace fakes
