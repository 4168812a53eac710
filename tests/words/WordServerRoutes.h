#pragma once

#include "tests/support/fakeserver/FakeServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The word server's suggestion, picture and report endpoints on a FakeServer: "/word/autocomplete",
// "/word/suggest_pictures", "/word/report_mistake" and preview images under "/preview/". Each answers
// with the reply scripted for it; by default an empty success. Thread-safe.
class WordServerRoutes {
public:
    explicit WordServerRoutes(fakes::FakeServer& server);

    void replyAutocomplete(fakes::FakeResponse response);
    void replyPictures(fakes::FakeResponse response);
    void replyReport(fakes::FakeResponse response);
    // What "/preview/<name>" answers; an unknown name is a 404.
    void addPreview(const std::string& name, fakes::FakeResponse response);
    std::string previewUrl(const std::string& name) const;

    // A PNG of `size` × `size` pixels.
    static fakes::FakeResponse png(int size);
    static fakes::FakeResponse json(std::string body, int status = 200);
    static fakes::FakeResponse htmlError();

    size_t autocompleteCount() const { return m_server.requestCount("/word/autocomplete"); }
    std::vector<fakes::ReceivedRequest> reports() const { return m_server.requestsTo("/word/report_mistake"); }

private:
    struct State;
    fakes::FakeServer& m_server;
    std::shared_ptr<State> m_state;
};
