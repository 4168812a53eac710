#include "platform/services/BrowserAuthorization.h"

#include "platform/base/Base64.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"
#include "platform/net/Url.h"
#include "platform/services/LayoutView.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/SystemActions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace platform {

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

std::string percentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The page "sign in in your browser" with Cancel; tells the round when it goes.
class BrowserWaitController final : public kit::ViewController {
public:
    explicit BrowserWaitController(std::function<void()> onCancel)
        : m_onCancel(std::move(onCancel))
    {
        setTitle(serviceText("platform_signin_title"));
        navigationItem().setLeftItems({ kit::BarButtonItem { serviceText("platform_sheet_cancel"), std::nullopt, [this] {
                                                                  if (m_onCancel)
                                                                      m_onCancel();
                                                              },
            true, "signin.cancel" } });
    }
    // From the redirect on: the code is being exchanged. The page says so and offers no Cancel.
    void showFinishing()
    {
        m_onCancel = nullptr;
        navigationItem().setLeftItems({});
        m_finishing = true;
        if (m_title) {
            m_title->setText(serviceText("platform_signin_finishing"));
            m_note->setHidden(true);
            m_title->superview()->setNeedsLayout();
        }
    }
    bool isFinishing() const { return m_finishing; }

    void loadView() override
    {
        auto root = std::make_unique<LayoutView>();
        root->setBackgroundColor(kit::Color::background());
        auto spinner = root->addSubview(std::make_unique<kit::ActivityIndicator>());
        spinner->startAnimating();
        auto title = root->addSubview(std::make_unique<kit::Label>(serviceText(m_finishing ? "platform_signin_finishing" : "platform_signin_browser")));
        title->setFont(kit::Font::system(20, kit::FontWeight::Semibold));
        title->setTextAlignment(kit::TextAlignment::Center);
        title->setNumberOfLines(0);
        title->setAccessibilityIdentifier("signin.title");
        auto note = root->addSubview(std::make_unique<kit::Label>(serviceText("platform_signin_note")));
        note->setTextColor(kit::Color::secondaryText());
        note->setTextAlignment(kit::TextAlignment::Center);
        note->setNumberOfLines(0);
        note->setHidden(m_finishing);
        m_title = title;
        m_note = note;
        root->onLayout = [spinner, title, note](kit::View& v) {
            const double width = std::max(0.0, v.bounds().width() - 48);
            spinner->setFrame({ v.bounds().width() / 2 - 20, 48, 40, 40 });
            const double titleHeight = title->sizeThatFits({ width, 200 }).height;
            title->setFrame({ 24, 108, width, titleHeight });
            note->setFrame({ 24, 108 + titleHeight + 12, width, note->sizeThatFits({ width, 300 }).height });
        };
        setView(std::move(root));
    }

private:
    std::function<void()> m_onCancel;
    bool m_finishing = false;
    kit::Label* m_title = nullptr; // owned by the page's view
    kit::Label* m_note = nullptr;
};

// The path of the redirect address the round registers; the listener answers no other.
constexpr std::string_view kRedirectPath = "/";

// The path of a request target or an address's remainder: up to the query or the fragment.
std::string_view pathOf(std::string_view target)
{
    return target.substr(0, target.find_first_of("?#"));
}

// Text for an HTML page: markup characters written as entities.
std::string htmlEscaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A page for the browser, in the interface language.
std::string page(const char* titleKey, const char* textKey)
{
    return "<!doctype html><meta charset=utf-8><title>" + htmlEscaped(serviceText(titleKey)) + "</title><p>" + htmlEscaped(serviceText(textKey))
        + "</p>";
}

// The pages the browser shows once it has handed the reply over. The browser is answered before
// the code is exchanged, which may still fail: the page for a code says only that the application
// has it and is finishing, never that the learner is signed in.
struct ReplyPages {
    std::string received; // a reply that carries the round's code
    std::string refused;  // the learner said no
    std::string failed;   // any other reply, one with another state too
};

ReplyPages replyPages()
{
    return { page("platform_signin_reply_received_title", "platform_signin_reply_received"),
        page("platform_signin_reply_failed_title", "platform_signin_reply_refused"),
        page("platform_signin_reply_failed_title", "platform_signin_reply_failed") };
}

// Why a redirect's query hands nothing over to the round of `state`; nothing when it carries a code.
std::optional<BrowserAuthorization::Error> replyError(const std::map<std::string, std::string>& parameters, const std::string& state)
{
    using Error = BrowserAuthorization::Error;
    auto given = parameters.find("state");
    if (given == parameters.end() || given->second != state)
        return Error { Error::Kind::StateMismatch, "The sign-in reply does not belong to this sign-in" };
    if (auto error = parameters.find("error"); error != parameters.end()) {
        const bool denied = error->second == "access_denied";
        return Error { denied ? Error::Kind::Denied : Error::Kind::Failed, "The sign-in was refused: " + error->second };
    }
    auto code = parameters.find("code");
    if (code == parameters.end() || code->second.empty())
        return Error { Error::Kind::Failed, "The sign-in reply carries no code" };
    return std::nullopt;
}

std::map<std::string, std::string> queryOf(const std::string& address)
{
    const auto question = address.find('?');
    if (question == std::string::npos)
        return {};
    const auto fragment = address.find('#', question);
    return decodeQuery(address.substr(question + 1, fragment == std::string::npos ? std::string::npos : fragment - question - 1));
}

} // namespace

// Accepts the browser's redirect on 127.0.0.1 on a thread of its own and posts each request's
// target to the main loop. Stops (and joins) when destroyed.
struct BrowserAuthorization::Listener {
    int socket = -1;
    int wake[2] = { -1, -1 };
    int port = 0;
    // Written before the thread starts and only read by it.
    ReplyPages pages;
    std::string state;
    std::thread thread;

    Listener(ReplyPages replyPages, std::string roundState, std::function<void(std::string target)> onRequest)
        : pages(std::move(replyPages))
        , state(std::move(roundState))
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0 || pipe2(wake, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot listen for the sign-in reply");
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 4) != 0
            || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            closeAll();
            throw std::runtime_error("cannot listen for the sign-in reply");
        }
        port = ntohs(address.sin_port);
        thread = std::thread([this, onRequest = std::move(onRequest)] { run(onRequest); });
    }

    ~Listener()
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(wake[1], &byte, 1);
        if (thread.joinable())
            thread.join();
        closeAll();
    }

    void closeAll()
    {
        for (int* fd : { &socket, &wake[0], &wake[1] }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    void run(const std::function<void(std::string)>& onRequest)
    {
        for (;;) {
            pollfd fds[2] = { { socket, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            serve(client, onRequest);
            ::close(client);
        }
    }

    void serve(int client, const std::function<void(std::string)>& onRequest)
    {
        // Only the request line matters; a slow or silent client is given up after a while.
        std::string request;
        char buffer[1024];
        while (request.size() < 8192 && request.find("\r\n") == std::string::npos) {
            pollfd fds[2] = { { client, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll(fds, 2, 5000) <= 0 || fds[1].revents)
                return;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        std::string target;
        if (request.rfind("GET ", 0) == 0) {
            const auto end = request.find(' ', 4);
            if (end != std::string::npos)
                target = request.substr(4, end - 4);
        }
        // Only the registered redirect path is the reply; anything else (the browser's icon, a
        // page that guesses the port) is not found and reaches nobody.
        const bool isReply = pathOf(target) == kRedirectPath;
        // The page tells what the reply is worth, as the round will judge it.
        std::string body = "not found";
        if (isReply) {
            const auto error = replyError(queryOf(target), state);
            body = !error ? pages.received : error->kind == BrowserAuthorization::Error::Kind::Denied ? pages.refused : pages.failed;
        }
        const std::string response = std::string(isReply ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
            + "Content-Type: " + (isReply ? "text/html; charset=utf-8" : "text/plain") + "\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
        [[maybe_unused]] auto sent = ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
        if (isReply)
            onRequest(target);
    }
};

std::string randomUrlSafeToken(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    if (RAND_bytes(data.data(), int(data.size())) != 1)
        throw std::runtime_error("no secure random source");
    return base64::encode(data, base64::Alphabet::Url);
}

std::string pkceChallenge(const std::string& verifier)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return base64::encode(digest, length, base64::Alphabet::Url);
}

std::map<std::string, std::string> decodeQuery(const std::string& query)
{
    std::map<std::string, std::string> parameters;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string_view item(query.data() + start, end - start);
        if (!item.empty()) {
            const auto equals = item.find('=');
            const std::string key = percentDecode(item.substr(0, equals));
            const std::string value = equals == std::string_view::npos ? std::string() : percentDecode(item.substr(equals + 1));
            parameters.emplace(key, value);
        }
        start = end + 1;
    }
    return parameters;
}

BrowserAuthorization::Opener browserOpener(std::function<bool(const std::string& url)> open)
{
    if (open)
        return [open = std::move(open)](const std::string& url, const BrowserAuthorization::OpenResult& result) { result(open(url)); };
    // The desktop tells on the main loop whether its opener took the address; the round says so.
    return [](const std::string& url, BrowserAuthorization::OpenResult result) { systemActions().openUrl(url, std::move(result)); };
}

std::shared_ptr<BrowserAuthorization> BrowserAuthorization::start(kit::ViewController* presenting, Request request, Completion completion)
{
    std::shared_ptr<BrowserAuthorization> round(new BrowserAuthorization());
    round->m_completion = std::move(completion);
    round->m_state = randomUrlSafeToken(24);
    round->m_codeVerifier = randomUrlSafeToken(48);
    std::weak_ptr<BrowserAuthorization> weak = round;
    try {
        // The pages' texts are looked up here, on the main thread, in the language of the moment.
        round->m_listener = std::make_unique<Listener>(replyPages(), round->m_state, [weak](std::string target) {
            RunLoop::main().post([weak, target] {
                if (auto self = weak.lock())
                    self->handleRedirect(self->m_redirectUri.substr(0, self->m_redirectUri.size() - 1) + target);
            });
        });
    } catch (const std::exception& e) {
        round->finish(std::nullopt, Error { Error::Kind::Failed, e.what() });
        return round;
    }
    round->m_redirectUri = "http://127.0.0.1:" + std::to_string(round->m_listener->port) + std::string(kRedirectPath);

    HttpParameters query;
    for (const auto& [key, value] : request.parameters)
        query[key] = value;
    query["redirect_uri"] = round->m_redirectUri;
    query["response_type"] = std::string("code");
    query["state"] = round->m_state;
    query["code_challenge"] = pkceChallenge(round->m_codeVerifier);
    query["code_challenge_method"] = std::string("S256");
    round->m_authorizationUrl = appendQuery(request.authorizationEndpoint, query);

    if (presenting) {
        round->m_presenting = presenting->weakPtr();
        auto content = std::make_unique<BrowserWaitController>([weak] {
            if (auto self = weak.lock())
                self->cancel();
        });
        round->m_sheetContent = content->weakPtr();
        auto sheet = std::make_unique<ServiceSheet>(std::move(content));
        sheet->onDismissedByUser = [weak] {
            if (auto self = weak.lock())
                self->cancel();
        };
        ServiceSheet::present(*presenting, std::move(sheet));
    }
    if (!request.openBrowser) {
        round->browserNotOpened();
        return round;
    }
    request.openBrowser(round->m_authorizationUrl, [weak](bool opened) {
        if (auto self = weak.lock(); self && !opened)
            self->browserNotOpened();
    });
    return round;
}

BrowserAuthorization::~BrowserAuthorization()
{
    // A round that goes while its sheet still shows the exchange takes the sheet along, on the main
    // loop: the round's last owner may be a network queue.
    if (m_holdsSheet) {
        RunLoop::main().post([content = m_sheetContent] {
            if (auto* shown = content.get())
                closeServiceSheet(*shown, {});
        });
    }
}

bool BrowserAuthorization::handleRedirect(const std::string& url)
{
    // The address must be the redirect address itself, with a query: a longer path is another page.
    if (!m_completion || m_redirectUri.empty() || url.rfind(m_redirectUri, 0) != 0 || !pathOf(url.substr(m_redirectUri.size())).empty())
        return false;
    auto parameters = queryOf(url);
    if (auto error = replyError(parameters, m_state)) {
        if (error->kind == Error::Kind::StateMismatch)
            log("Sign-in reply refused: its state does not match the request");
        finish(std::nullopt, std::move(error));
        return true;
    }
    Grant grant { parameters.at("code"), m_codeVerifier, m_redirectUri, std::move(parameters), {} };
    finish(std::move(grant), std::nullopt);
    return true;
}

void BrowserAuthorization::closeSheet(std::function<void()> then)
{
    m_holdsSheet = false;
    if (auto* content = m_sheetContent.get()) {
        m_sheetContent = {};
        closeServiceSheet(*content, std::move(then));
    } else if (then) {
        RunLoop::main().post(std::move(then));
    }
}

void BrowserAuthorization::browserNotOpened()
{
    // The notice waits for the sheet: shown over it, the sheet's closing would take the notice
    // instead, and the sheet would stay saying that a browser window opened.
    finish(std::nullopt, Error { Error::Kind::BrowserNotOpened, "The browser could not be opened" }, [presenting = m_presenting] {
        kit::View* screen = presenting.get() ? presenting.get()->viewIfLoaded() : nullptr;
        if (!showLinkFailedAlert(screen ? screen->window() : nullptr, serviceText("platform_signin_no_browser")))
            log("Sign-in: no browser opens the sign-in page, and no window to say so in");
    });
}

void BrowserAuthorization::cancel()
{
    finish(std::nullopt, Error { Error::Kind::Cancelled, "The sign-in was cancelled" });
}

void BrowserAuthorization::finish(std::optional<Grant> grant, std::optional<Error> error, std::function<void()> then)
{
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (!completion)
        return;
    m_listener.reset();
    if (grant) {
        // The sheet stays until the client has used the grant: from the redirect on it shows
        // progress and can no longer be cancelled or swiped away, so nothing under it is tapped
        // while the code is exchanged.
        if (auto* content = dynamic_cast<BrowserWaitController*>(m_sheetContent.get())) {
            m_holdsSheet = true;
            content->showFinishing();
            for (kit::ViewController* v = content; v; v = v->parent()) {
                if (auto* sheet = dynamic_cast<ServiceSheet*>(v)) {
                    sheet->isModalInPresentation = true;
                    sheet->onDismissedByUser = nullptr;
                }
            }
        }
        std::weak_ptr<BrowserAuthorization> weak = weak_from_this();
        grant->closeSheet = [weak](std::function<void()> then) {
            if (auto self = weak.lock())
                return self->closeSheet(std::move(then));
            if (then)
                RunLoop::main().post(std::move(then));
        };
        RunLoop::main().post([completion = std::move(completion), grant = std::move(grant)] { completion(grant, std::nullopt); });
        return;
    }
    auto deliver = [completion = std::move(completion), error = std::move(error), then = std::move(then)] {
        completion(std::nullopt, error);
        if (then)
            then();
    };
    closeSheet(std::move(deliver));
}

} // namespace platform
