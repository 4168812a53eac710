/*
 * Scripts a FakeServer's word-server endpoints from a single shared State. The constructor
 * registers handlers that read the current reply under State's mutex. The reply* setters and
 * addPreview replace replies under that same mutex, so setting a reply and serving it never
 * overlap. The handlers capture the shared_ptr instead of this, which keeps State alive for as
 * long as the server holds them.
 */
#include "WordServerRoutes.h"

#include "platform/kit/Image.h"

#include <mutex>

struct WordServerRoutes::State {
    std::mutex mutex;
    fakes::FakeResponse autocomplete = json(R"({"success":true,"data":[]})");
    fakes::FakeResponse pictures = json(R"({"success":true,"data":{"pictures":[]}})");
    fakes::FakeResponse report = json(R"({"success":true})");
    std::map<std::string, fakes::FakeResponse> previews;
};

WordServerRoutes::WordServerRoutes(fakes::FakeServer& server)
    : m_server(server)
    , m_state(std::make_shared<State>())
{
    auto state = m_state;
    // For a pointer to a State member, route builds a handler that returns a copy of that field;
    // the three JSON endpoints differ only in the member they read.
    auto route = [state](fakes::FakeResponse State::*field) {
        return [state, field](const fakes::ReceivedRequest&) {
            std::lock_guard lock(state->mutex);
            return (*state).*field;
        };
    };
    server.on("GET", "/word/autocomplete", route(&State::autocomplete));
    server.on("GET", "/word/suggest_pictures", route(&State::pictures));
    server.on("POST", "/word/report_mistake", route(&State::report));
    server.on("GET", "/preview/*", [state](const fakes::ReceivedRequest& request) {
        std::lock_guard lock(state->mutex);
        // The lookup key is the path after the "/preview/" prefix, so "/preview/good.png" finds
        // the entry added as "good.png".
        auto found = state->previews.find(request.path.substr(std::string("/preview/").size()));
        if (found != state->previews.end())
            return found->second;
        // An unknown preview name gets a plain-text 404.
        fakes::FakeResponse response;
        response.status = 404;
        response.contentType = "text/plain";
        response.body = "not found";
        return response;
    });
}

// No content type is set, and the body is passed through as given, which lets tests serve broken
// JSON or HTML with status 200.
fakes::FakeResponse WordServerRoutes::json(std::string body, int status)
{
    fakes::FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

fakes::FakeResponse WordServerRoutes::htmlError()
{
    fakes::FakeResponse response;
    response.status = 500;
    response.contentType = "text/html";
    response.body = "<html><body>Internal Server Error</body></html>";
    return response;
}

void WordServerRoutes::replyAutocomplete(fakes::FakeResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->autocomplete = std::move(response);
}

void WordServerRoutes::replyPictures(fakes::FakeResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->pictures = std::move(response);
}

void WordServerRoutes::replyReport(fakes::FakeResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->report = std::move(response);
}

fakes::FakeResponse WordServerRoutes::png(int size)
{
    // Encodes a blank square image; tests can cut the bytes short to get a PNG that fails to
    // decode.
    const auto bytes = platform::kit::Image::blank({ double(size), double(size) }).encodePng();
    fakes::FakeResponse response;
    response.contentType = "image/png";
    response.body.assign(bytes.begin(), bytes.end());
    return response;
}

void WordServerRoutes::addPreview(const std::string& name, fakes::FakeResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->previews[name] = std::move(response);
}

std::string WordServerRoutes::previewUrl(const std::string& name) const { return m_server.baseUrl() + "/preview/" + name; }
