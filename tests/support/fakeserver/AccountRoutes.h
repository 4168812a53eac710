#pragma once

#include "tests/support/fakeserver/FakeServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fakes {

// The server's eight account endpoints on a FakeServer, under `prefix` ("/api/account/<operation>"):
// each answers with the reply scripted for it (by default {"success":false} with status 200), and
// every request's form body is kept parsed. Scripted replies may be plain envelopes, an HTML page
// with status 500, or a dropped connection. Thread-safe.
class AccountRoutes {
public:
    static constexpr const char* kOperations[] = { "sign_in_with_apple", "sign_in_with_google", "sign_in", "sign_up", "confirm_email", "resend_code",
        "send_password_reset_link", "delete" };

    explicit AccountRoutes(FakeServer& server, std::string prefix = "/api");

    // The path of an operation: "/api/account/sign_in".
    std::string path(const std::string& operation) const { return m_prefix + "/account/" + operation; }

    void reply(const std::string& operation, std::string envelopeJson, int status = 200);
    void reply(const std::string& operation, FakeResponse response);
    void replyHtmlError(const std::string& operation);
    void dropConnection(const std::string& operation);

    // The parsed forms of the requests the operation got, in order.
    std::vector<std::map<std::string, std::string>> forms(const std::string& operation) const;
    std::vector<ReceivedRequest> requests(const std::string& operation) const { return m_server.requestsTo(path(operation)); }

    // "a=1&b=%2B" → {a: "1", b: "+"}; "+" reads as a space.
    static std::map<std::string, std::string> parseForm(const std::string& body);

private:
    struct State;
    FakeServer& m_server;
    std::string m_prefix;
    std::shared_ptr<State> m_state;
};

} // namespace fakes
