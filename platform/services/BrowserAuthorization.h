#pragma once

#include "platform/base/WeakPtr.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

namespace kit {
class ViewController;
}

// One authorisation round in the learner's browser, as an installed application does it: a
// one-time state and a PKCE code verifier (S256), the browser sent to the authorisation page, and
// the redirect received by a listener on 127.0.0.1 (or handed over with handleRedirect) at the
// registered redirect path alone: any other path is answered "not found" and signs nobody in. A sheet
// with Cancel stays up meanwhile. A redirect whose state differs from the round's is refused: the
// round ends with StateMismatch and hands nothing over. The browser is answered with a page that says
// whether the application received the reply (and is finishing the sign-in), it was refused, or it
// did not work.
//
// From a grant on, the sheet shows that the sign-in is being finished, without Cancel, until the
// client has used the grant (exchanged its code) and closes it with the grant's `closeSheet`; the
// round going away closes it too. Nothing under the sheet can be tapped meanwhile.
//
// A browser that cannot be opened ends the round (BrowserNotOpened): the sheet, which says a browser
// window opened, goes first; then the learner is told, over the screen they are back on, that no
// browser opens the sign-in page. The address is not offered to open by hand: the round and its
// listener have ended, so nothing would take the reply.
//
// Main thread; the completion runs once, on the main loop: with a grant while the sheet stays up,
// with an error after the sheet has closed.
class BrowserAuthorization : public std::enable_shared_from_this<BrowserAuthorization> {
public:
    // Told on the main loop, at once or later, whether the browser took the address.
    using OpenResult = std::function<void(bool opened)>;
    using Opener = std::function<void(const std::string& url, OpenResult result)>;

    struct Request {
        std::string authorizationEndpoint;                 // the page's address, without query
        std::map<std::string, std::string> parameters;     // client_id, scope, ...; the round adds the rest
        // Opens the address in the browser and tells whether it could.
        Opener openBrowser;
    };

    struct Grant {
        std::string code;
        std::string codeVerifier;
        std::string redirectUri;
        std::map<std::string, std::string> parameters; // the redirect's whole query
        // Closes the round's sheet, then runs `then` on the main loop. Main thread.
        std::function<void(std::function<void()> then)> closeSheet;
    };

    struct Error {
        // BrowserNotOpened: the learner has been told already (see above).
        enum class Kind { Cancelled, StateMismatch, Denied, Failed, BrowserNotOpened };
        Kind kind = Kind::Failed;
        std::string message;
    };

    using Completion = std::function<void(std::optional<Grant>, std::optional<Error>)>;

    // Starts a round: listens, shows the sheet above `presenting` (none without it), opens the
    // browser. Keep the returned round while it runs.
    static std::shared_ptr<BrowserAuthorization> start(kit::ViewController* presenting, Request request, Completion completion);
    ~BrowserAuthorization();

    // Takes a redirect address meant for this round (true): the redirect address itself with its
    // query. Another address, also one on the listener's port with a longer path, is left (false).
    bool handleRedirect(const std::string& url);
    void cancel();
    bool isFinished() const { return !m_completion; }

    const std::string& redirectUri() const { return m_redirectUri; }
    const std::string& state() const { return m_state; }
    // The address the browser was sent to.
    const std::string& authorizationUrl() const { return m_authorizationUrl; }

    struct Listener;

private:
    BrowserAuthorization() = default;
    // `then` runs after the completion, once the sheet has gone (errors only).
    void finish(std::optional<Grant> grant, std::optional<Error> error, std::function<void()> then = {});
    void browserNotOpened();
    void closeSheet(std::function<void()> then);

    std::string m_state;
    std::string m_codeVerifier;
    std::string m_redirectUri;
    std::string m_authorizationUrl;
    Completion m_completion;
    std::unique_ptr<Listener> m_listener;
    WeakPtr<kit::ViewController> m_presenting;   // what the round's sheet and notice stand over
    WeakPtr<kit::ViewController> m_sheetContent; // the waiting sheet while it is shown
    bool m_holdsSheet = false;                   // the sheet waits for the client to close it
};

// Helpers shared by the sign-in clients.
std::string randomUrlSafeToken(size_t bytes);
std::string pkceChallenge(const std::string& verifier);
std::map<std::string, std::string> decodeQuery(const std::string& query);
// The opener of a sign-in client: `open` when the client was given one (its answer is the result),
// else the desktop's, which opens the address in the learner's browser.
BrowserAuthorization::Opener browserOpener(std::function<bool(const std::string& url)> open);

} // namespace platform
