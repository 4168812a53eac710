/*
 * Tests desktop Google and Apple sign-in through the browser against a fake server. Covered are
 * the authorisation URL the client opens, the loopback listener that takes the redirect and
 * answers the browser with a closing page, and the PKCE code exchange. Further tests cover keeping
 * tokens only in the secrets store, restore with refresh, sign-out during an exchange,
 * configuration errors, and what happens when no browser opens. The Drive tests sign in first and
 * then call the Drive service with the user's authorizer, whose completions arrive on the
 * service's callback queue. A round usually goes: start it through run, settle so the sheet shows
 * and the URL is opened, play the browser's part, then pump until the completion.
 */
#include "tests/platform/services/SheetFixture.h"

#include "platform/kit/AlertController.h"
#include "platform/net/HttpSession.h"
#include "platform/net/Url.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/BrowserAuthorization.h"
#include "platform/services/DesktopGoogleSignIn.h"
#include "platform/services/GoogleDrive.h"
#include "platform/services/RecordingSystemActions.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/SystemActions.h"
#include "tests/support/fakeserver/FakeGoogle.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

using namespace platform;

namespace {

// What a sign-in completion delivered: a user, an error, or in principle both or neither.
struct Outcome {
    std::optional<GoogleUser> user;
    std::optional<GoogleSignInError> error;
};

class GoogleSignInTest : public SheetFixture {
protected:
    // The client id and base come from the test. Secrets go to the fixture's secrets store. The
    // opener records the URL and reports success instead of launching anything.
    GoogleSignInEnvironment environment(std::string base)
    {
        return GoogleSignInEnvironment {
            .configuration = { "test-client-id", std::move(base) },
            .secrets = &preferences.secrets(),
            .openBrowser = [this](const std::string& url) {
                opened.push_back(url);
                return true;
            },
        };
    }

    // Checks the completion did not run inside the call. Settling lets the sheet show and the URL
    // be opened before the browser step runs. Returns nullopt if pumping ends without an answer.
    std::optional<Outcome> run(const std::function<void(GoogleSignInCompletion)>& start, const std::function<void()>& browser = {})
    {
        std::optional<Outcome> outcome;
        start([&](std::optional<GoogleUser> user, std::optional<GoogleSignInError> error) { outcome = Outcome { user, error }; });
        EXPECT_FALSE(outcome) << "answered inside the call";
        settle();
        if (browser)
            browser();
        pumpUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    // The learner agrees in the browser, which is redirected to the listener on 127.0.0.1.
    void agreeInBrowser()
    {
        ASSERT_FALSE(opened.empty());
        // The fake turns the last opened URL into the redirect it would send after consent.
        // Fetching that redirect delivers the code and state to the client's listener.
        const std::string redirect = google.consent(opened.back());
        // rfind with position 0 checks a prefix: the redirect goes to the loopback address over
        // plain http.
        ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u) << redirect;
        browser.get(redirect, {}, [](HttpReply) { });
    }

    std::optional<Outcome> signIn(DesktopGoogleSignIn& client)
    {
        return run([&](GoogleSignInCompletion c) { client.signIn(root(), std::move(c)); }, [&] { agreeInBrowser(); });
    }

    // A missing secret reads as empty text, so the check is false when nothing is stored.
    bool secretsHold(const std::string& text) { return preferences.secrets().getString(kGoogleSignInSecretKey).value_or("").find(text) != std::string::npos; }

    fakes::FakeServer server;
    fakes::FakeGoogle google { server };
    HttpSession browser { HttpConfiguration {} };
    std::vector<std::string> opened;
    // Declared last, so the server, the fake and `opened` exist before environment() captures
    // them.
    DesktopGoogleSignIn client { environment(server.baseUrl()) };
};

TEST_F(GoogleSignInTest, SignsInThroughTheBrowserWithPkceAndKeepsTheTokensSecret)
{
    auto outcome = signIn(client);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->user) << (outcome->error ? outcome->error->message : "");
    EXPECT_EQ(outcome->user->email, "learner@example.com");
    ASSERT_TRUE(outcome->user->idToken);
    EXPECT_EQ(outcome->user->idToken->expirationDate, google.idTokenExpiry);
    EXPECT_FALSE(outcome->user->hasGrantedScope(kGoogleDriveFileScope));

    ASSERT_EQ(opened.size(), 1u);
    auto query = decodeQuery(opened[0].substr(opened[0].find('?') + 1));
    EXPECT_EQ(opened[0].rfind(server.baseUrl() + "/o/oauth2/v2/auth?", 0), 0u);
    // The challenge method is S256, and the verifier never appears in the URL; it is sent only
    // with the code exchange.
    EXPECT_EQ(query["code_challenge_method"], "S256");
    EXPECT_EQ(query["client_id"], "test-client-id");
    // The state must be long enough not to be guessed; 32 characters is the lower bound checked.
    EXPECT_GE(query["state"].size(), 32u);
    EXPECT_EQ(query.count("code_verifier"), 0u);
    EXPECT_TRUE(secretsHold("refresh-"));
    // The token secret lives only in the secrets store, never in the standard preferences.
    EXPECT_FALSE(preferences.standard().getString(kGoogleSignInSecretKey));
    EXPECT_EQ(kit::topViewController(window), &root()) << "the sign-in sheet closed";

    // A second client on the same store restores the user without asking anyone.
    DesktopGoogleSignIn later { environment(server.baseUrl()) };
    auto restored = run([&](GoogleSignInCompletion c) { later.restorePreviousSignIn(std::move(c)); });
    ASSERT_TRUE(restored && restored->user);
    EXPECT_EQ(restored->user->email, "learner@example.com");
    // The restore works from stored tokens alone and makes no refresh grant here.
    EXPECT_EQ(google.tokenGrants("refresh_token"), 0);
}

TEST_F(GoogleSignInTest, ARedirectWithAnotherStateIsRefusedAndStoresNothing)
{
    auto outcome = run([&](GoogleSignInCompletion c) { client.signIn(root(), std::move(c)); },
        [&] {
            ASSERT_TRUE(client.runningRound());
            std::string forged = google.consent(opened.back());
            // Everything after "state=" to the end of the URL is replaced by a forged value.
            forged.replace(forged.find("state=") + 6, std::string::npos, "forged-state");
            // The listener still claims the URL, but the round ends with StateMismatch, no code
            // exchange and nothing stored.
            EXPECT_TRUE(client.handleUrl(forged));
        });
    ASSERT_TRUE(outcome && outcome->error);
    EXPECT_EQ(outcome->error->kind, GoogleSignInError::Kind::StateMismatch);
    EXPECT_FALSE(outcome->user);
    EXPECT_EQ(google.tokenGrants("authorization_code"), 0);
    EXPECT_FALSE(preferences.secrets().getString(kGoogleSignInSecretKey));
    // After the round ends, even a genuine redirect is no longer claimed.
    EXPECT_FALSE(client.handleUrl(google.consent(opened.back()))) << "the round is over";
}

TEST_F(GoogleSignInTest, ARedirectToAnotherPathIsNotFoundAndSignsNobodyIn)
{
    std::optional<Outcome> outcome;
    client.signIn(root(), [&](std::optional<GoogleUser> user, std::optional<GoogleSignInError> error) { outcome = Outcome { user, error }; });
    settle();
    ASSERT_FALSE(opened.empty());
    // A reply with the round's own code and state, sent to other pages of the listener.
    const std::string redirect = google.consent(opened.back());
    const size_t path = redirect.find('/', std::string("http://").size());
    ASSERT_EQ(redirect.compare(path, 2, "/?"), 0) << redirect;
    for (const char* other : { "/elsewhere", "/callback/", "//", "/favicon.ico" }) {
        SCOPED_TRACE(other);
        // Swaps the leading "/" for another path while keeping the round's own query, so only the
        // path differs.
        const std::string address = redirect.substr(0, path) + other + redirect.substr(path + 1);
        std::optional<int> status;
        browser.get(address, {}, [&](HttpReply reply) { status = reply.response ? reply.response->statusCode : -1; });
        ASSERT_TRUE(pumpUntil([&] { return status.has_value(); }));
        EXPECT_EQ(*status, 404);
        EXPECT_FALSE(client.handleUrl(address));
    }
    settle();
    EXPECT_FALSE(outcome) << "nobody signed in";
    // Wrong paths get 404 and leave the round running, ready for the real redirect.
    EXPECT_TRUE(client.runningRound());
    EXPECT_EQ(google.tokenGrants("authorization_code"), 0);
    EXPECT_FALSE(preferences.secrets().getString(kGoogleSignInSecretKey));

    // The registered path still completes the round.
    browser.get(redirect, {}, [](HttpReply) { });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->user) << (outcome->error ? outcome->error->message : "");
    EXPECT_EQ(google.tokenGrants("authorization_code"), 1);
}

// The page the browser shows after handing the reply over reads in the interface language.
TEST_F(GoogleSignInTest, TheBrowsersClosingPageReadsInTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        { "en", "Lexafy has received the reply and is finishing the sign-in; it shows there whether it worked. You can close this window." },
        { "ru", "Lexafy получил ответ и завершает вход; там будет видно, удался ли он. Это окно можно закрыть." },
        { "tr", "Lexafy yanıtı aldı ve girişi tamamlıyor; işe yarayıp yaramadığını orada göreceksiniz. Bu pencereyi kapatabilirsiniz." },
    };
    std::string language;
    setServiceTextLanguage([&] { return language; });
    struct Reset {
        ~Reset() { setServiceTextLanguage({}); }
    } reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language = c.language;
        std::optional<HttpReply> page;
        // Each language does a full sign-in and signs out afterwards, so the next round starts
        // without a user.
        auto outcome = run([&](GoogleSignInCompletion completion) { client.signIn(root(), std::move(completion)); },
            [&] { browser.get(google.consent(opened.back()), {}, [&](HttpReply reply) { page = reply; }); });
        ASSERT_TRUE(outcome && outcome->user);
        ASSERT_TRUE(pumpUntil([&] { return page.has_value(); }));
        ASSERT_TRUE(page->response);
        EXPECT_EQ(page->response->statusCode, 200);
        EXPECT_EQ(page->response->mimeType(), "text/html");
        EXPECT_NE(page->bodyText().find(std::string("<p>") + c.text + "</p>"), std::string::npos) << page->bodyText();
        client.signOut();
        settle();
    }
}

// The closing page tells what the reply was worth. The browser is answered before the code is
// exchanged: a reply with the round's state and a code is received and being finished, which the
// page says, whether or not the exchange then succeeds; a refusal, an error or a reply of another
// round say they did not work.
TEST_F(GoogleSignInTest, TheBrowsersClosingPageSaysWhatBecameOfTheReply)
{
    using Kind = GoogleSignInError::Kind;
    struct Case {
        const char* name;
        std::function<std::string(const std::string& redirectUri, const std::string& state)> reply;
        const char* titleKey;
        const char* textKey;
        std::optional<Kind> kind; // how the round ends; nothing when it signs in
        std::optional<fakes::FakeResponse> tokenReply;
    };
    // The fake builds the consent redirect itself from the last opened URL, so both arguments are
    // ignored.
    auto agree = [&](const std::string&, const std::string&) { return google.consent(opened.back()); };
    // The page depends only on the reply. An agreed code with the right state gets the received
    // page even when the exchange then fails (OAuthToken). access_denied ends as Cancelled with
    // the refused text, and another error ends as Network. A wrong or missing state ends as
    // StateMismatch, and a state without a code ends as Network.
    const Case cases[] = {
        { "the learner agrees", agree, "platform_signin_reply_received_title", "platform_signin_reply_received", std::nullopt, std::nullopt },
        { "the learner agrees, the code is refused", agree, "platform_signin_reply_received_title", "platform_signin_reply_received",
            Kind::OAuthToken, fakes::FakeResponse { 400, "application/json", R"({"error":"invalid_grant"})", {} } },
        { "the learner refuses", [](const std::string& uri, const std::string& state) { return uri + "?error=access_denied&state=" + state; },
            "platform_signin_reply_failed_title", "platform_signin_reply_refused", Kind::Cancelled, std::nullopt },
        { "another error", [](const std::string& uri, const std::string& state) { return uri + "?error=server_error&state=" + state; },
            "platform_signin_reply_failed_title", "platform_signin_reply_failed", Kind::Network, std::nullopt },
        { "a code with another state", [](const std::string& uri, const std::string&) { return uri + "?code=c&state=forged"; },
            "platform_signin_reply_failed_title", "platform_signin_reply_failed", Kind::StateMismatch, std::nullopt },
        { "no state at all", [](const std::string& uri, const std::string&) { return uri + "?code=c"; }, "platform_signin_reply_failed_title",
            "platform_signin_reply_failed", Kind::StateMismatch, std::nullopt },
        { "the state without a code", [](const std::string& uri, const std::string& state) { return uri + "?state=" + state; },
            "platform_signin_reply_failed_title", "platform_signin_reply_failed", Kind::Network, std::nullopt },
    };
    // A page text with the characters HTML gives a meaning escaped, as the page must hold it.
    auto escaped = [](std::string text) {
        std::string out;
        for (char c : text)
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces only the coming token reply, so the second case's exchange is refused with
        // invalid_grant.
        if (c.tokenReply)
            google.setNextTokenReply(*c.tokenReply);
        std::optional<HttpReply> page;
        auto outcome = run([&](GoogleSignInCompletion completion) { client.signIn(root(), std::move(completion)); },
            [&] {
                auto query = decodeQuery(opened.back().substr(opened.back().find('?') + 1));
                // The state is percent-escaped again because it goes back into a query string
                // built by hand.
                browser.get(c.reply(query["redirect_uri"], percentEscapeQueryComponent(query["state"])), {}, [&](HttpReply reply) { page = reply; });
            });
        ASSERT_TRUE(outcome);
        ASSERT_TRUE(pumpUntil([&] { return page.has_value(); }));
        ASSERT_TRUE(page->response);
        EXPECT_EQ(page->response->statusCode, 200);
        const std::string body = page->bodyText();
        EXPECT_NE(body.find("<title>" + escaped(serviceText(c.titleKey)) + "</title>"), std::string::npos) << body;
        EXPECT_NE(body.find("<p>" + escaped(serviceText(c.textKey)) + "</p>"), std::string::npos) << body;
        if (!c.kind) {
            EXPECT_TRUE(outcome->user);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind, *c.kind);
        }
        client.signOut();
        settle();
    }
    // Two exchanges in total: only the two agreeing cases carry a code with the right state.
    EXPECT_EQ(google.tokenGrants("authorization_code"), 2) << "only the agreed replies were exchanged";
}

// From the redirect on, the sheet says the sign-in is being finished, and it can be neither
// cancelled nor swiped away: nothing under it takes a tap while the tokens are fetched. It closes
// once they are here, before the sign-in answers.
TEST_F(GoogleSignInTest, FromTheRedirectOnTheSheetShowsProgressUntilTheTokensAreHere)
{
    std::optional<Outcome> outcome;
    bool sheetGoneAtAnswer = false;
    client.signIn(root(), [&](std::optional<GoogleUser> user, std::optional<GoogleSignInError> error) {
        // Records, at the moment of the answer, whether the sheet had already gone.
        sheetGoneAtAnswer = root().presentedViewController() == nullptr;
        outcome = Outcome { user, error };
    });
    settle();
    // Before the redirect the sheet still offers cancel.
    ASSERT_NE(driver.find("signin.cancel"), nullptr);
    // The fake keeps token requests waiting until released, so the sheet can be checked in the
    // middle of the exchange.
    google.holdTokenReplies();
    browser.get(google.consent(opened.back()), {}, [](HttpReply) { });
    ASSERT_TRUE(pumpUntil([&] { return google.heldTokenRequests() == 1; }));
    settle();
    EXPECT_FALSE(outcome);
    auto* sheet = root().presentedViewController();
    ASSERT_NE(sheet, nullptr) << "the sheet stays while the tokens are fetched";
    EXPECT_NE(driver.findText(serviceText("platform_signin_finishing")), nullptr);
    EXPECT_EQ(driver.find("signin.cancel"), nullptr);
    // A modal presentation cannot be swiped away.
    EXPECT_TRUE(sheet->isModalInPresentation);

    google.releaseTokenReplies();
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->user) << (outcome->error ? outcome->error->message : "");
    EXPECT_TRUE(sheetGoneAtAnswer);
}

TEST_F(GoogleSignInTest, MalformedTokenRepliesStoreNothing)
{
    // The bodies are: no access token; expires_in given as text; an id_token that is not three
    // dotted parts; no refresh_token; and an array instead of an object. Each must end as
    // InvalidReply with nothing stored.
    const char* replies[] = {
        R"({"token_type":"Bearer","expires_in":3599})",
        R"({"access_token":"a","expires_in":"soon","refresh_token":"r","id_token":"x.e30.s"})",
        R"({"access_token":"a","expires_in":3599,"refresh_token":"r","id_token":"not-a-jwt"})",
        R"({"access_token":"a","expires_in":3599,"id_token":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1In0.cw"})",
        R"([1,2,3])",
    };
    for (const char* body : replies) {
        google.setNextTokenReply({ 200, "application/json", body, {} });
        auto outcome = signIn(client);
        ASSERT_TRUE(outcome && outcome->error) << body;
        EXPECT_EQ(outcome->error->kind, GoogleSignInError::Kind::InvalidReply) << body;
        EXPECT_FALSE(preferences.secrets().getString(kGoogleSignInSecretKey)) << body;
        // Clears the opened URLs so the next round's check sees only its own URL.
        opened.clear();
    }
}

TEST_F(GoogleSignInTest, CancelConfigurationAndInsecureEndpoints)
{
    // Tapping cancel while the sheet waits for the browser ends the round as Cancelled.
    auto cancelled = run([&](GoogleSignInCompletion c) { client.signIn(root(), std::move(c)); }, [&] { ASSERT_TRUE(tapId("signin.cancel")); });
    ASSERT_TRUE(cancelled && cancelled->error);
    EXPECT_EQ(cancelled->error->kind, GoogleSignInError::Kind::Cancelled);

    struct Case {
        GoogleConfiguration configuration;
        GoogleSignInError::Kind kind;
    };
    // An empty client id or an empty base is NotConfigured, with a fixed message, and a plain-http
    // base is Insecure. None of them opens a browser.
    const Case cases[] = {
        { { "", server.baseUrl() }, GoogleSignInError::Kind::NotConfigured },
        { { "test-client-id", "" }, GoogleSignInError::Kind::NotConfigured },
        { { "test-client-id", "http://accounts.example.com" }, GoogleSignInError::Kind::Insecure },
    };
    for (const auto& c : cases) {
        // The environment is built with an empty base, then its whole configuration is replaced by
        // the case's.
        auto env = environment("");
        env.configuration = c.configuration;
        DesktopGoogleSignIn other { env };
        opened.clear();
        auto outcome = run([&](GoogleSignInCompletion done) { other.signIn(root(), std::move(done)); });
        ASSERT_TRUE(outcome && outcome->error);
        EXPECT_EQ(outcome->error->kind, c.kind);
        EXPECT_TRUE(opened.empty());
        if (c.kind == GoogleSignInError::Kind::NotConfigured) {
            EXPECT_EQ(outcome->error->message, "Google sign-in is not configured");
        }
    }
    // The cancelled round stored nothing, so there is nothing to restore.
    auto none = run([&](GoogleSignInCompletion c) { client.restorePreviousSignIn(std::move(c)); });
    ASSERT_TRUE(none && none->error);
    EXPECT_EQ(none->error->kind, GoogleSignInError::Kind::NoPreviousSignIn);
}

TEST_F(GoogleSignInTest, AddScopesAsksAgainAndRestoreRefreshesAnExpiringIdToken)
{
    ASSERT_TRUE(signIn(client)->user);
    opened.clear();
    auto widened = run([&](GoogleSignInCompletion c) { client.addScopes({ kGoogleDriveFileScope }, root(), std::move(c)); }, [&] { agreeInBrowser(); });
    ASSERT_TRUE(widened && widened->user);
    EXPECT_TRUE(widened->user->hasGrantedScope(kGoogleDriveFileScope));
    // A widening round names the signed-in account as a login hint, with the '@' percent-escaped.
    EXPECT_NE(opened.back().find("login_hint=learner%40example.com"), std::string::npos);

    // The ID token expires within five minutes of now: a restore refreshes it first.
    time.clock().setWall(google.idTokenExpiry - 200);
    google.idTokenExpiry += 3600;
    auto restored = run([&](GoogleSignInCompletion c) { client.restorePreviousSignIn(std::move(c)); });
    ASSERT_TRUE(restored && restored->user);
    EXPECT_EQ(restored->user->idToken->expirationDate, google.idTokenExpiry);
    EXPECT_EQ(google.tokenGrants("refresh_token"), 1);
    // The refreshed user keeps the Drive scope granted before.
    EXPECT_TRUE(restored->user->hasGrantedScope(kGoogleDriveFileScope));

    client.signOut();
    EXPECT_FALSE(client.currentUser());
    EXPECT_FALSE(preferences.secrets().getString(kGoogleSignInSecretKey));
}

// Tokens that arrive for a sign-in the learner has signed out of meanwhile are not kept: nothing of
// it stays in the secrets store, and the sign-in ends without a user.
TEST_F(GoogleSignInTest, TokensArrivingAfterASignOutAreNotKept)
{
    fakes::FakeServer slow;
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool released = false;
    const double expiry = google.idTokenExpiry;
    // The token handler blocks until `released` is set, up to 20 seconds, so the sign-out lands
    // while the exchange is in flight. `asked` and `released` are shared with the handler under
    // the mutex.
    slow.on("POST", "/token", [&](const fakes::ReceivedRequest&) {
        std::unique_lock lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        return fakes::FakeResponse { 200, "application/json",
            nlohmann::json { { "access_token", "late-access" }, { "expires_in", 3600 }, { "refresh_token", "late-refresh" },
                { "id_token", fakes::FakeGoogle::makeIdToken("someone", "learner@example.com", expiry) } }
                .dump(),
            {} };
    });
    DesktopGoogleSignIn late { environment(slow.baseUrl()) };
    auto outcome = run([&](GoogleSignInCompletion c) { late.signIn(root(), std::move(c)); },
        [&] {
            ASSERT_FALSE(opened.empty());
            auto query = decodeQuery(opened.back().substr(opened.back().find('?') + 1));
            // Delivers the redirect straight to the client instead of through a browser fetch.
            ASSERT_TRUE(late.handleUrl(query["redirect_uri"] + "?code=c&state=" + query["state"]));
            ASSERT_TRUE(pumpUntil([&] {
                std::lock_guard lock(mutex);
                return asked;
            }));
            // Signs out while the token request waits, then releases it so the late tokens arrive
            // after the sign-out.
            late.signOut();
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->user);
    // has() checks that no entry exists at all, not even an empty one.
    EXPECT_FALSE(preferences.secrets().has(kGoogleSignInSecretKey));
    EXPECT_FALSE(late.currentUser());
}

class DriveTest : public GoogleSignInTest {
protected:
    void SetUp() override
    {
        // Each Drive test starts signed in and hands the user's authorizer to a Drive service
        // aimed at the fake server.
        auto outcome = signIn(client);
        ASSERT_TRUE(outcome && outcome->user);
        drive = makeDesktopDriveService({ "test-client-id", server.baseUrl() });
        drive->setAuthorizer(outcome->user->authorizer);
    }

    // Blocks the test thread on a condition variable rather than pumping the loop, because
    // completions come on the service's callback queue. It records whether the completion ran on
    // that queue and gives a default T on timeout.
    template<class T>
    T wait(const std::function<DriveTicket(std::function<void(T)>)>& call)
    {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> result;
        bool onQueue = false;
        call([&](T value) {
            std::lock_guard lock(mutex);
            onQueue = drive->callbackQueue().isCurrent();
            result = std::move(value);
            done.notify_all();
        });
        std::unique_lock lock(mutex);
        EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return result.has_value(); }));
        EXPECT_TRUE(onQueue) << "completions run on the client's queue";
        return result ? std::move(*result) : T {};
    }

    DriveResult<std::vector<DriveFile>> list()
    {
        // The query string is passed through unchanged; the upload test checks it reaches the
        // server's q parameter as written.
        return wait<DriveResult<std::vector<DriveFile>>>([&](auto done) { return drive->listFiles("name = 'lexafy_de.backup' and trashed = false", done); });
    }

    std::unique_ptr<DriveService> drive;
};

TEST_F(DriveTest, UploadsListsDownloadsAndDeletes)
{
    auto created = wait<DriveResult<DriveFile>>([&](auto done) {
        // The bytes include a NUL and CR LF, so the check shows the upload keeps binary content
        // exactly.
        return drive->createFile("lexafy_de.backup", "application/octet-stream", { 'S', 'Q', 0, 'L', '\r', '\n' }, done);
    });
    ASSERT_TRUE(created.value) << created.error->message;
    ASSERT_EQ(google.files().size(), 1u);
    EXPECT_EQ(google.files()[0].bytes, std::string("SQ\0L\r\n", 6));
    EXPECT_EQ(google.files()[0].mimeType, "application/octet-stream");

    auto listed = list();
    ASSERT_TRUE(listed.value);
    ASSERT_EQ(listed.value->size(), 1u);
    EXPECT_EQ((*listed.value)[0], *created.value);
    EXPECT_EQ(decodeQuery(server.requestsTo("/drive/v3/files").back().query)["q"], "name = 'lexafy_de.backup' and trashed = false");

    auto downloaded = wait<DriveResult<std::vector<uint8_t>>>([&](auto done) { return drive->downloadFile(created.value->identifier, done); });
    ASSERT_TRUE(downloaded.value);
    EXPECT_EQ(downloaded.value->size(), 6u);

    // A deletion can be waited for from the callback queue itself.
    auto waited = wait<bool>([&](auto done) {
        return drive->listFiles("q", [&, done](DriveResult<std::vector<DriveFile>> files) {
            bool all = true;
            for (const auto& file : *files.value)
                all = drive->deleteFile(file.identifier).waitUntilDone(std::chrono::seconds(30)) && all;
            done(all);
        });
    });
    EXPECT_TRUE(waited);
    EXPECT_TRUE(google.files().empty());
}

TEST_F(DriveTest, RefreshesOnceBeforeReportingTheTokenError)
{
    google.addFile("lexafy_de.backup", "db");
    // With the access token expired, the first list refreshes once and then succeeds.
    google.expireAccessTokens();
    auto refreshed = list();
    ASSERT_TRUE(refreshed.value);
    EXPECT_EQ(refreshed.value->size(), 1u);
    EXPECT_EQ(google.tokenGrants("refresh_token"), 1);

    google.expireAccessTokens();
    // With the refresh token also revoked, one more refresh is tried (count 2), then the list
    // fails with OAuthToken and no further retry follows.
    google.revokeRefreshTokens();
    auto refused = list();
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, DriveError::Kind::OAuthToken);
    EXPECT_EQ(google.tokenGrants("refresh_token"), 2);
}

TEST_F(DriveTest, MalformedListsAndMissingAuthorisationAreErrors)
{
    // The bodies are: files not an array, an entry without an identifier, not JSON, and no files
    // key. Each is an InvalidReply.
    for (const char* body : { R"({"files":"none"})", R"({"files":[{"name":"x"}]})", "<html>", R"({})" }) {
        server.on("GET", "/drive/v3/files", [body](const fakes::ReceivedRequest&) { return fakes::FakeResponse { 200, "application/json", body, {} }; });
        auto reply = list();
        ASSERT_TRUE(reply.error) << body;
        EXPECT_EQ(reply.error->kind, DriveError::Kind::InvalidReply) << body;
    }
    // Without an authorizer, calls fail with NotAuthorized.
    drive->setAuthorizer(nullptr);
    auto unauthorised = list();
    ASSERT_TRUE(unauthorised.error);
    EXPECT_EQ(unauthorised.error->kind, DriveError::Kind::NotAuthorized);
}

class AppleSignInTest : public SheetFixture {
protected:
    // The Apple counterpart of run: it asks for the email scope, checks for no answer inside the
    // call, settles, plays the browser and pumps.
    std::optional<std::pair<std::optional<AppleCredential>, std::optional<AppleSignInError>>> request(DesktopAppleSignIn& client, const std::function<void()>& browser)
    {
        std::optional<std::pair<std::optional<AppleCredential>, std::optional<AppleSignInError>>> outcome;
        client.requestAuthorization({ AppleScope::Email }, root(), [&](auto credential, auto error) { outcome.emplace(credential, error); });
        EXPECT_FALSE(outcome);
        settle();
        if (browser)
            browser();
        pumpUntil([&] { return outcome.has_value(); });
        return outcome;
    }
    fakes::FakeServer server;
    std::vector<std::string> opened;
};

TEST_F(AppleSignInTest, WithoutABaseItIsUnavailableAtOnce)
{
    // An empty base makes the service unavailable at once, before any browser is opened.
    DesktopAppleSignIn client { { { "app.lexafy.de-ru", "" }, [&](const std::string& url) {
                                     opened.push_back(url);
                                     return true;
                                 } } };
    auto outcome = request(client, {});
    ASSERT_TRUE(outcome && outcome->second);
    EXPECT_EQ(outcome->second->kind, AppleSignInError::Kind::Unavailable);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AppleSignInTest, ABrowserRoundGivesAnAppleIdCredential)
{
    server.on("POST", "/auth/token", [](const fakes::ReceivedRequest& r) {
        auto form = decodeQuery(r.body);
        // The fake token endpoint accepts only the expected code together with a non-empty
        // verifier, so success shows the client sends its PKCE verifier.
        if (form["code"] != "apple-code" || form["code_verifier"].empty())
            return fakes::FakeResponse { 400, "application/json", R"({"error":"invalid_grant"})", {} };
        return fakes::FakeResponse { 200, "application/json",
            nlohmann::json { { "id_token", fakes::FakeGoogle::makeIdToken("apple-user", "hidden@privaterelay.example", 1767229200) } }.dump(), {} };
    });
    DesktopAppleSignIn client { { { "app.lexafy.de-ru", server.baseUrl() }, [&](const std::string& url) {
                                     opened.push_back(url);
                                     return true;
                                 } } };
    auto outcome = request(client, [&] {
        ASSERT_EQ(opened.size(), 1u);
        auto query = decodeQuery(opened[0].substr(opened[0].find('?') + 1));
        EXPECT_EQ(query["scope"], "email");
        // The listener claims the redirect built from the opened URL's own redirect_uri and state.
        EXPECT_TRUE(client.handleUrl(query["redirect_uri"] + "?code=apple-code&state=" + query["state"]));
    });
    ASSERT_TRUE(outcome && outcome->first);
    auto* credential = std::get_if<AppleIdCredential>(&*outcome->first);
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->email, "hidden@privaterelay.example");
    EXPECT_EQ(credential->authorizationCode, "apple-code");
    ASSERT_TRUE(credential->identityToken);
    // The identity token arrives as bytes holding the ID token's text, checked here by its start.
    EXPECT_EQ(std::string(credential->identityToken->begin(), credential->identityToken->end()).substr(0, 3), "eyJ");
}

// The desktop cannot open the sign-in page: the round ends (the sheet must not go on saying a
// browser window opened), the client's completion ends as one the learner was told of (Google names
// it, Apple ends as a cancellation, which the forms pass over), and then, over the screen the learner is
// back on, one alert says that no browser opens the page. It offers no address to open by hand: the
// round's listener has gone, so nothing would take the reply.
class UnopenedBrowserTest : public SheetFixture {
protected:
    UnopenedBrowserTest()
    {
        // The recording actions refuse to open anything and serve as the process's system actions.
        // The failure-notice hook records addresses, and the destructor undoes both in reverse
        // order.
        actions.setOpens(false);
        setSystemActions(&actions);
        setOpenUrlFailureNotice([this](const std::string& url) { notices.push_back(url); });
    }
    ~UnopenedBrowserTest() override
    {
        setOpenUrlFailureNotice({});
        setSystemActions(nullptr);
    }

    RecordingSystemActions actions;
    std::vector<std::string> notices; // the process's "cannot open the link" notices
    fakes::FakeServer server;
};

TEST_F(UnopenedBrowserTest, TheRoundEndsThenOneAlertSaysNoBrowserOpensThePage)
{
    std::vector<std::string> refused; // the addresses a client's own opener could not open
    auto refuse = [&](const std::string& url) {
        refused.push_back(url);
        return false;
    };
    // With no opener given, this Google client and the first Apple client use the desktop's system
    // actions; the third client uses its own opener, which refuses.
    DesktopGoogleSignIn google({ .configuration = { "test-client-id", server.baseUrl() }, .secrets = &preferences.secrets() });
    DesktopAppleSignIn apple({ { "app.lexafy.de-ru", server.baseUrl() }, {} });
    DesktopAppleSignIn appleWithItsOwnOpener({ { "app.lexafy.de-ru", server.baseUrl() }, refuse });
    // Starts a round; the callback gets whether it ended as the client tells a browser that did not open.
    using Start = std::function<void(std::function<void(bool failed)>)>;
    struct Case {
        const char* name;
        Start start;
        std::function<std::vector<std::string>()> tried;
    };
    const std::vector<Case> cases {
        { "Google, the desktop's opener",
            [&](auto ended) {
                google.signIn(root(), [ended](std::optional<GoogleUser> user, std::optional<GoogleSignInError> error) {
                    // Google ends with BrowserNotOpened; both Apple clients end with Cancelled.
                    ended(!user && error && error->kind == GoogleSignInError::Kind::BrowserNotOpened);
                });
            },
            [&] { return actions.openedUrls(); } },
        { "Apple, the desktop's opener",
            [&](auto ended) {
                apple.requestAuthorization({ AppleScope::Email }, root(), [ended](std::optional<AppleCredential> credential, std::optional<AppleSignInError> error) {
                    ended(!credential && error && error->kind == AppleSignInError::Kind::Cancelled);
                });
            },
            [&] { return actions.openedUrls(); } },
        { "Apple, its own opener",
            [&](auto ended) {
                appleWithItsOwnOpener.requestAuthorization({ AppleScope::Email }, root(),
                    [ended](std::optional<AppleCredential> credential, std::optional<AppleSignInError> error) {
                        ended(!credential && error && error->kind == AppleSignInError::Kind::Cancelled);
                    });
            },
            [&] { return refused; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> failed;
        c.start([&](bool f) { failed = f; });
        ASSERT_TRUE(pumpUntil([&] { return failed.has_value(); }));
        EXPECT_TRUE(*failed);
        settle();
        // The opener was in fact tried with the round's address.
        ASSERT_FALSE(c.tried().empty());
        auto* alert = dynamic_cast<kit::AlertController*>(root().presentedViewController());
        ASSERT_NE(alert, nullptr) << "the alert stands over the screen, no sheet waits for a browser";
        EXPECT_EQ(alert->title(), serviceText("platform_link_failed_title"));
        EXPECT_EQ(alert->message(), serviceText("platform_signin_no_browser"));
        // The first 20 characters of the tried address must not appear in the message.
        EXPECT_EQ(alert->message().find(c.tried().back().substr(0, 20)), std::string::npos) << "no address to open by hand";
        // The process-wide notice hook is not called, so the learner sees only the one alert.
        EXPECT_TRUE(notices.empty()) << "no second notice";
        // Tapping the alert's first action dismisses it, leaving nothing presented before the next
        // case.
        alert->tapAction(0);
        settle();
        EXPECT_EQ(root().presentedViewController(), nullptr);
    }
}

} // namespace
