/*
 * Registers one POST route for each operation in kOperations on a FakeServer and answers each from
 * a table of scripted replies that this object shares with the route handlers. The handlers keep
 * only a weak reference to that table, so a route still on the server after this object is
 * destroyed answers 404 "gone" instead of reaching freed state. The reply setters fill the table
 * under its mutex. forms() reads the server's recorded requests for an operation's path and
 * decodes each body with parseForm.
 */
#include "tests/support/fakeserver/AccountRoutes.h"

#include <mutex>

namespace fakes {

// Shared by this object and its route handlers. The mutex guards replies because the handlers run
// on server threads.
struct AccountRoutes::State {
    std::mutex mutex;
    std::map<std::string, FakeResponse> replies;
};

AccountRoutes::AccountRoutes(FakeServer& server, std::string prefix)
    : m_server(server)
    , m_prefix(std::move(prefix))
    , m_state(std::make_shared<State>())
{
    for (const char* operation : kOperations) {
        std::string name = operation;
        std::weak_ptr<State> state = m_state;
        // Each handler captures its own copy of the operation name, which is its key into replies.
        m_server.on("POST", path(name), [state, name](const ReceivedRequest&) {
            auto s = state.lock();
            if (!s)
                return FakeResponse { 404, "text/plain", "gone", {} };
            std::lock_guard lock(s->mutex);
            auto it = s->replies.find(name);
            // An operation with nothing scripted gets status 200 with a failure envelope. A
            // scripted reply is copied out, so it answers every later request too until it is
            // replaced.
            return it != s->replies.end() ? it->second : FakeResponse { 200, "application/json", R"({"success":false})", {} };
        });
    }
}

void AccountRoutes::reply(const std::string& operation, std::string envelopeJson, int status)
{
    reply(operation, FakeResponse { status, "application/json", std::move(envelopeJson), {} });
}

void AccountRoutes::reply(const std::string& operation, FakeResponse response)
{
    std::lock_guard lock(m_state->mutex);
    // A later reply for the same operation replaces the earlier one.
    m_state->replies[operation] = std::move(response);
}

void AccountRoutes::replyHtmlError(const std::string& operation)
{
    reply(operation, FakeResponse { 500, "text/html", "<html><body><h1>Internal Server Error</h1></body></html>", {} });
}

void AccountRoutes::dropConnection(const std::string& operation)
{
    FakeResponse response;
    // The server checks this flag and breaks the connection after sending part of a body.
    response.dropConnection = true;
    reply(operation, response);
}

std::vector<std::map<std::string, std::string>> AccountRoutes::forms(const std::string& operation) const
{
    std::vector<std::map<std::string, std::string>> result;
    for (const auto& request : requests(operation))
        result.push_back(parseForm(request.body));
    return result;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decodeComponent(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::map<std::string, std::string> AccountRoutes::parseForm(const std::string& body)
{
    std::map<std::string, std::string> form;
    size_t start = 0;
    // An empty body yields an empty map. Pairs are split on '&', and empty pairs, such as the one
    // in "a=1&&b=2", are skipped.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!pair.empty()) {
            size_t equals = pair.find('=');
            // A pair without '=' maps its decoded key to an empty value. A repeated key keeps its
            // last value, so "a=1&a=2" gives {a: "2"}.
            form[decodeComponent(pair.substr(0, equals))] = equals == std::string::npos ? std::string() : decodeComponent(pair.substr(equals + 1));
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return form;
}

} // namespace fakes
