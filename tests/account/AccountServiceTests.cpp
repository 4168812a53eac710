/*
 * Tests ServerAccountService against a fake HTTP server, and the accountReplies decoders on their
 * own. The fixture points the API base at the fake server's /api path and registers the account
 * routes on it. It builds the service on first use, so a test can change settings or the stored
 * token before the first call. Each network test scripts a reply per operation with routes.reply,
 * calls the service, and checks the decoded result, the error, or the requests the server
 * recorded. The decoder tests pass a body and the operation's fixed failure straight to
 * accountReplies and check which bodies decode and which failure text results.
 */
#include "account/AccountReplies.h"
#include "account/ServerAccountService.h"
#include "core/AccountDefaults.h"
#include "core/BaseService.h"
#include "platform/base/Log.h"
#include "settings/SettingsDefaults.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/fakeserver/AccountRoutes.h"

#include <functional>
#include <memory>

namespace {

using Form = std::map<std::string, std::string>;

class AccountServiceTest : public AccountTest {
protected:
    // BaseService::setApiBase is process-wide, so every service made after this sends to the fake
    // server; WithoutAnApiBaseNothingIsSent sets it to "" again.
    AccountServiceTest() { BaseService::setApiBase(server.baseUrl() + "/api"); }

    // Makes the service on the first call and returns the same instance afterwards, so all cases
    // in one test share it.
    ServerAccountService& service()
    {
        if (!m_service)
            m_service = std::make_unique<ServerAccountService>(AccountDefaults::shared(), settings);
        return *m_service;
    }

    fakes::FakeServer server;
    // Constructed from server, so server must stay declared above it: members are built in
    // declaration order.
    fakes::AccountRoutes routes { server };
    SettingsDefaults settings;

private:
    std::unique_ptr<ServerAccountService> m_service;
};

// Returns the failure text, or "<succeeded>" when the variant holds a result, so a comparison with
// an expected text fails with a readable value.
template <class T>
std::string failureOf(const std::variant<T, std::string>& result)
{
    auto* text = std::get_if<std::string>(&result);
    return text ? *text : "<succeeded>";
}

} // namespace

TEST_F(AccountServiceTest, ReplyRuleOverTheWire)
{
    struct Case {
        const char* name;
        fakes::FakeResponse reply;
        // Either the decoded result or the text the learner reads.
        std::variant<SignInResult, std::string> expected;
    };
    // Builds a JSON reply with the given status; the last field is left empty.
    auto json = [](int status, std::string body) { return fakes::FakeResponse { status, "application/json", std::move(body), {} }; };
    fakes::FakeResponse dropped;
    // A reply whose connection is closed without an answer.
    dropped.dropConnection = true;
    // A client-error status does not change the rule: 401 with "Wrong password" still yields the
    // server's text, while 401 with only whitespace falls back to the fixed "Sign in error".
    const Case cases[] = {
        { "data with only a token", json(200, R"({"success":true,"data":{"access_token":"t"}})"), SignInResult { "t", std::nullopt, std::nullopt, std::nullopt } },
        { "success without data", json(200, R"({"success":true})"), std::string("Sign in error") },
        { "server text", json(200, R"({"success":false,"error":"Wrong password"})"), std::string("Wrong password") },
        { "server text with a client-error status", json(401, R"({"success":false,"error":"Wrong password"})"), std::string("Wrong password") },
        { "empty server text", json(200, R"({"success":false,"error":""})"), std::string("Sign in error") },
        { "blank server text", json(401, R"({"success":false,"error":" \t\n "})"), std::string("Sign in error") },
        { "failure without text", json(200, R"({"success":false,"data":{"access_token":"t"}})"), std::string("Sign in error") },
        { "error beside good data is ignored", json(200, R"({"success":true,"error":"x","data":{"user_id":5,"extra":1},"more":2})"),
            SignInResult { std::nullopt, std::nullopt, std::nullopt, 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the scripted reply for the route on each pass; the service instance is reused.
        routes.reply("sign_in", c.reply);
        EXPECT_EQ(outcome(service().signIn("a@b.c", "pw")), c.expected);
    }
    // An HTML error page is a decoding failure, not the fixed text: the learner reads that the reply
    // cannot be read, the log what did not decode.
    routes.replyHtmlError("sign_in");
    auto html = errorOf(service().signIn("a@b.c", "pw"));
    ASSERT_TRUE(html);
    EXPECT_EQ(html->textKey(), accountReplies::kUnreadableReplyTextKey);
    // The message carries the decoding detail, here that the body is not valid JSON.
    EXPECT_NE(html->message().find("not valid JSON"), std::string::npos) << html->message();

    // No answer at all: the learner is told the server cannot be reached; the operation's fixed
    // text leads the detail.
    routes.reply("sign_in", dropped);
    auto unanswered = errorOf(service().signIn("a@b.c", "pw"));
    ASSERT_TRUE(unanswered);
    EXPECT_EQ(unanswered->textKey(), ServerAccountService::kServerUnreachableTextKey);
    // rfind with position 0 is a prefix check, so the fixed text must open the message.
    EXPECT_EQ(unanswered->message().rfind("Sign in error: the server cannot be reached", 0), 0u) << unanswered->message();
    // Server texts are the server's own words: they name no interface text.
    routes.reply("sign_in", R"({"success":false,"error":"Неверный пароль"})", 401);
    // Non-ASCII server text comes back unchanged and compares equal to an rx::Error built from
    // that text alone.
    EXPECT_EQ(errorOf(service().signIn("a@b.c", "pw")), rx::Error("Неверный пароль"));
}

TEST_F(AccountServiceTest, EveryOperationSendsItsFormToItsPath)
{
    // Turkish is expected as native_lang "tur" in the forms below.
    settings.setNativeLanguage(NativeLanguage::Turkish);
    // With a stored token, every operation, sign-in included, carries "Bearer tok".
    AccountDefaults::shared().setAccessToken("tok");
    // One reply that every decoder accepts: it has both access_token and
    // seconds_until_resend_code.
    for (const char* operation : fakes::AccountRoutes::kOperations)
        routes.reply(operation, R"({"success":true,"data":{"access_token":"t","seconds_until_resend_code":3}})");

    // Plus, ampersand, space and Cyrillic must survive form encoding and come back intact through
    // parseForm.
    const std::string email = "a+b&c d@пример.рф";
    EXPECT_EQ(outcome(service().signInWithApple("code", "idt", email, "")).index(), 0u);
    EXPECT_EQ(outcome(service().signInWithGoogle("gid", "secret")).index(), 0u);
    EXPECT_EQ(outcome(service().signIn(email, "p&ss=+")).index(), 0u);
    EXPECT_EQ(outcome(service().signUp(email, "pw")).index(), 0u);
    // INT64_MIN is written as -max-1 because 9223372036854775808 does not fit in a long long
    // literal; it must reach the form as "-9223372036854775808".
    EXPECT_EQ(outcome(service().confirmEmail(-9223372036854775807LL - 1, "0042")).index(), 0u);
    EXPECT_EQ(outcome(service().resendCode(9223372036854775807LL)).index(), 0u);
    // Operations without a result record report success as an empty optional.
    EXPECT_EQ(outcome(service().sendPasswordResetLink(email)), std::nullopt);
    EXPECT_EQ(outcome(service().deleteAccount()), std::nullopt);

    const std::map<std::string, Form> expected {
        { "sign_in_with_apple",
            { { "flavor", "de_ru" }, { "authorization_code", "code" }, { "id_token", "idt" }, { "ui_lang", "en" }, { "native_lang", "tur" }, { "email", email },
                { "password", "" } } },
        { "sign_in_with_google", { { "flavor", "de_ru" }, { "id_token", "gid" }, { "ui_lang", "en" }, { "native_lang", "tur" }, { "password", "secret" } } },
        { "sign_in", { { "email", email }, { "password", "p&ss=+" }, { "ui_lang", "en" } } },
        { "sign_up", { { "email", email }, { "password", "pw" }, { "ui_lang", "en" }, { "flavor", "de_ru" }, { "native_lang", "tur" } } },
        { "confirm_email", { { "user_id", "-9223372036854775808" }, { "code", "0042" }, { "ui_lang", "en" } } },
        { "resend_code", { { "user_id", "9223372036854775807" }, { "ui_lang", "en" } } },
        { "send_password_reset_link", { { "email", email }, { "ui_lang", "en" } } },
        { "delete", { { "ui_lang", "en" } } },
    };
    for (const auto& [operation, form] : expected) {
        SCOPED_TRACE(operation);
        auto requests = routes.requests(operation);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        // value_or("") turns a missing header into a failed prefix check instead of an
        // empty-optional access; a charset suffix after the type is allowed.
        EXPECT_EQ(requests[0].header("content-type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
        EXPECT_EQ(requests[0].header("authorization"), "Bearer tok");
        EXPECT_EQ(requests[0].header("x-app-flavor"), "de_ru");
        // Comparing parsed maps ignores field order in the body.
        EXPECT_EQ(fakes::AccountRoutes::parseForm(requests[0].body), form);
    }
}

TEST_F(AccountServiceTest, NativeLanguageIsEmptyWhenNoneIsStored)
{
    routes.reply("sign_up", R"({"success":true,"data":{}})");
    EXPECT_EQ(outcome(service().signUp("a@b.c", "pw")).index(), 0u);
    // With no native language stored, the field is still sent, as an empty string.
    EXPECT_EQ(routes.forms("sign_up").at(0).at("native_lang"), "");
}

TEST_F(AccountServiceTest, DeleteNeedsAStoredToken)
{
    routes.reply("delete", R"({"success":true,"data":17})");
    // Without a stored token, delete reports success and sends nothing.
    EXPECT_EQ(outcome(service().deleteAccount()), std::nullopt);
    EXPECT_EQ(routes.requests("delete").size(), 0u);

    // An empty token is still a stored one: the request goes, with an empty bearer.
    AccountDefaults::shared().setAccessToken("");
    EXPECT_EQ(outcome(service().deleteAccount()), std::nullopt);
    auto requests = routes.requests("delete");
    ASSERT_EQ(requests.size(), 1u);
    // The form holds only ui_lang.
    EXPECT_EQ(fakes::AccountRoutes::parseForm(requests[0].body), (Form { { "ui_lang", "en" } }));

    routes.reply("delete", R"({"success":false,"data":{}})");
    // A false success flag with no error text gives the operation's fixed text.
    EXPECT_EQ(outcome(service().deleteAccount()), "Delete account error");
}

TEST_F(AccountServiceTest, WithoutAnApiBaseNothingIsSent)
{
    BaseService::setApiBase("");
    // A service made here, after the base was cleared.
    ServerAccountService offline(AccountDefaults::shared(), settings);
    AccountDefaults::shared().setAccessToken("tok");
    EXPECT_EQ(errorOf(offline.signIn("a", "b")), accountFailure(AccountOperation::SignIn));
    EXPECT_EQ(failureOf(outcome(offline.signIn("a", "b"))), "Sign in error");
    EXPECT_EQ(failureOf(outcome(offline.signInWithApple("a", "b", "c", "d"))), "Sign in with Apple error");
    EXPECT_EQ(failureOf(outcome(offline.signInWithGoogle("a", "b"))), "Sign in with Google error");
    EXPECT_EQ(failureOf(outcome(offline.signUp("a", "b"))), "Sign up error");
    EXPECT_EQ(failureOf(outcome(offline.confirmEmail(1, "b"))), "Confirm email error");
    EXPECT_EQ(failureOf(outcome(offline.resendCode(1))), "Resend code error");
    EXPECT_EQ(outcome(offline.sendPasswordResetLink("a")), "Reset password error");
    EXPECT_EQ(outcome(offline.deleteAccount()), "Delete account error");
    // Counts requests on every route, not just the account ones.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountServiceTest, DisposingRightAwayStillSendsTheRequest)
{
    routes.reply("sign_in", R"({"success":true,"data":{}})");
    bool delivered = false;
    // Disposing right after subscribing must not cancel the request, only the delivery.
    auto subscription = service().signIn("a@b.c", "pw").subscribe([&](const SignInResult&) { delivered = true; });
    subscription.dispose();
    // Pumps the main loop until the request reaches the server; returns false if it never does.
    EXPECT_TRUE(fakes_runMainLoopUntil([&] { return routes.requests("sign_in").size() == 1; }));
    // Drains pending work, so a late delivery would still set delivered.
    time.runUntilIdle();
    EXPECT_FALSE(delivered);
}

TEST_F(AccountServiceTest, NothingSecretIsLogged)
{
    platform::LogCapture log;
    // The token, the password, the confirmation code and the returned token all carry SECRET, so
    // any of them reaching the log fails the loop below.
    AccountDefaults::shared().setAccessToken("tok-SECRET");
    routes.reply("sign_in", R"({"success":false,"error":"no"})");
    (void)outcome(service().signIn("mail@b.c", "pw-SECRET"));
    routes.reply("confirm_email", R"({"success":true,"data":{"access_token":"new-SECRET"}})");
    (void)outcome(service().confirmEmail(1, "code-SECRET"));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// The decoding rules, without the network.
TEST(AccountReplies, StrictTypes)
{
    struct Case {
        const char* name;
        const char* body;
        bool decodes;
    };
    const Case signIn[] = {
        { "all fields", R"({"success":true,"data":{"access_token":"t","seconds_until_resend_code":60,"needs_email_confirmation":true,"user_id":42}})", true },
        { "nulls are none", R"({"success":true,"error":null,"data":{"access_token":null,"user_id":null}})", true },
        { "largest id", R"({"success":true,"data":{"user_id":9223372036854775807}})", true },
        { "smallest id", R"({"success":true,"data":{"user_id":-9223372036854775808}})", true },
        { "id out of range", R"({"success":true,"data":{"user_id":9223372036854775808}})", false },
        { "id with a fraction", R"({"success":true,"data":{"user_id":1.5}})", false },
        { "id as text", R"({"success":true,"data":{"user_id":"1"}})", false },
        { "number as boolean", R"({"success":true,"data":{"needs_email_confirmation":1}})", false },
        { "token as number", R"({"success":true,"data":{"access_token":5}})", false },
        { "data not an object", R"({"success":true,"data":[1]})", false },
        { "success as text", R"({"success":"true","data":{}})", false },
        { "success missing", R"({"data":{}})", false },
        { "error as number", R"({"success":false,"error":3})", false },
        { "not an object", R"([true])", false },
        { "not json", "<html>", false },
        { "malformed data even on failure", R"({"success":false,"data":{"user_id":"x"}})", false },
    };
    const rx::Error fixed = accountFailure(AccountOperation::SignIn);
    for (const auto& c : signIn) {
        auto result = accountReplies::signIn(std::string_view(c.body), fixed);
        // A body counts as decoded when it yields a result or exactly the fixed failure; for
        // example "malformed data even on failure" has a false success flag, but its string
        // user_id makes it a decoding error instead.
        bool decoded = std::holds_alternative<SignInResult>(result) || std::get<rx::Error>(result) == fixed;
        EXPECT_EQ(decoded, c.decodes) << c.name;
        if (!decoded) {
            // Every decoding failure carries the unreadable-reply key.
            EXPECT_EQ(std::get<rx::Error>(result).textKey(), accountReplies::kUnreadableReplyTextKey) << c.name;
        }
    }

    // Required fields.
    auto confirmed = accountReplies::confirmEmail(std::string_view(R"({"success":true,"data":{}})"), accountFailure(AccountOperation::ConfirmEmail));
    // confirmEmail requires data.access_token, and the message names that path.
    EXPECT_EQ(std::get<rx::Error>(confirmed).textKey(), accountReplies::kUnreadableReplyTextKey);
    EXPECT_NE(std::get<rx::Error>(confirmed).message().find("data.access_token"), std::string::npos);
    // resendCode requires seconds_until_resend_code.
    EXPECT_FALSE(std::holds_alternative<ResendEmailConfirmationCodeResult>(
        accountReplies::resendCode(std::string_view(R"({"success":true,"data":{}})"), accountFailure(AccountOperation::ResendCode))));
    EXPECT_EQ(std::get<ResendEmailConfirmationCodeResult>(
                  accountReplies::resendCode(std::string_view(R"({"success":true,"data":{"seconds_until_resend_code":30}})"), rx::Error("x")))
                  .seconds_until_resend_code,
        30);
    auto apple = accountReplies::signInWithApple(std::string_view(R"({"success":true,"data":{"email":"","needs_enter_password":true}})"), rx::Error("x"));
    ASSERT_TRUE(std::holds_alternative<SignInWithAppleResult>(apple));
    // An empty email is kept as "", not treated as absent.
    EXPECT_EQ(std::get<SignInWithAppleResult>(apple).email, "");

    // No record: any data, only success counts.
    for (const char* body : { R"({"success":true})", R"({"success":true,"data":null})", R"({"success":true,"data":{}})", R"({"success":true,"data":7})",
             R"({"success":true,"data":"x"})" })
        EXPECT_EQ(accountReplies::emptyData(std::string_view(body), accountFailure(AccountOperation::ResetPassword)), std::nullopt) << body;
    const rx::Error reset = accountFailure(AccountOperation::ResetPassword);
    // A false success flag gives back the fixed failure unchanged, as does a missing body on the
    // next line.
    EXPECT_EQ(accountReplies::emptyData(std::string_view(R"({"success":false,"data":{}})"), reset), reset);
    EXPECT_EQ(accountReplies::emptyData(std::nullopt, reset), reset);
    EXPECT_EQ(reset.textKey(), "account_error_reset_password");
    EXPECT_EQ(reset.message(), "Reset password error");
}

// A server text with nothing to read leaves the operation's own failure, for every kind of reply: the
// learner always reads why the request failed.
TEST(AccountReplies, BlankServerTextsGiveTheOperationsOwnFailure)
{
    using Decode = std::function<std::optional<rx::Error>(std::string_view, const rx::Error&)>;
    // Shadows the namespace failureOf: yields the rx::Error alternative of an outcome, or nothing
    // on success.
    auto failureOf = [](auto outcome) -> std::optional<rx::Error> {
        if (auto* error = std::get_if<rx::Error>(&outcome))
            return *error;
        return std::nullopt;
    };
    // Wraps each decoder to one signature; emptyData already returns an optional error.
    const std::vector<std::pair<AccountOperation, Decode>> operations {
        { AccountOperation::SignIn, [&](std::string_view body, const rx::Error& fixed) { return failureOf(accountReplies::signIn(body, fixed)); } },
        { AccountOperation::SignInWithApple,
            [&](std::string_view body, const rx::Error& fixed) { return failureOf(accountReplies::signInWithApple(body, fixed)); } },
        { AccountOperation::ConfirmEmail, [&](std::string_view body, const rx::Error& fixed) { return failureOf(accountReplies::confirmEmail(body, fixed)); } },
        { AccountOperation::ResendCode, [&](std::string_view body, const rx::Error& fixed) { return failureOf(accountReplies::resendCode(body, fixed)); } },
        { AccountOperation::ResetPassword, [](std::string_view body, const rx::Error& fixed) { return accountReplies::emptyData(body, fixed); } },
    };
    struct Case {
        const char* body;
        std::optional<std::string> serverText; // the text the learner reads; the operation's own when none
    };
    // Whitespace-only text counts as none, but real text is kept as sent, surrounding spaces
    // included.
    const Case cases[] = {
        { R"({"success":false,"error":""})", std::nullopt },
        { R"({"success":false,"error":"   "})", std::nullopt },
        { R"({"success":false,"error":"\t\r\n"})", std::nullopt },
        { R"({"success":false})", std::nullopt },
        { R"({"success":false,"error":" Wrong code "})", " Wrong code " },
    };
    // Every operation is checked with every case, five by five.
    for (const auto& [operation, decode] : operations) {
        const rx::Error fixed = accountFailure(operation);
        for (const auto& c : cases) {
            SCOPED_TRACE(fixed.message() + " / " + c.body);
            auto failure = decode(c.body, fixed);
            ASSERT_TRUE(failure);
            EXPECT_EQ(*failure, c.serverText ? rx::Error(*c.serverText) : fixed);
            // Whichever text is chosen, the learner never gets an empty message.
            EXPECT_FALSE(failure->message().empty());
        }
    }
}
