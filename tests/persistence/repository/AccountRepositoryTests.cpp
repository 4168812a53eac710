/*
 * Tests AccountRepository against a FakeAccountService whose replies each test sets beforehand as
 * ready-made rx values. The fixture installs empty standard and secrets preference stores for each
 * test and restores the previous ones afterwards. Tests check that sign-in paths store the access
 * token and the email with the user id taken from the token's user_uuid claim, that tokens without
 * a text user id are refused without changing the stored sign-in, and that deleting the account
 * clears the user only when the service succeeds.
 */
#include "core/AccountDefaults.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/base/Base64.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"

#include <gtest/gtest.h>

namespace {

// Replies are plain fields that tests replace before calling; sign-up also returns signInReply and
// the Apple call returns google, so tests set those fields.
class FakeAccountService final : public AccountService {
public:
    rx::Single<SignInWithAppleResult> signInWithApple(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return google;
    }
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string&, const std::string&) override { return google; }
    rx::Single<SignInResult> signIn(const std::string&, const std::string&) override { return signInReply; }
    rx::Single<SignUpResult> signUp(const std::string&, const std::string&) override { return signInReply; }
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t, const std::string&) override { return confirm; }
    rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t) override { return rx::Single<ResendEmailConfirmationCodeResult>::just({30}); }
    rx::Completable sendPasswordResetLink(const std::string&) override { return rx::Completable::complete(); }
    rx::Completable deleteAccount() override
    {
        // The action runs on each subscription, counting every attempt; throwing rx::Error makes
        // the Completable fail with that message.
        return rx::Completable::fromAction([this] {
            ++deleteCalls;
            if (failDelete)
                throw rx::Error("server says no");
        });
    }
    rx::Single<SignInWithGoogleResult> google = rx::Single<SignInWithGoogleResult>::just({});
    rx::Single<SignInResult> signInReply = rx::Single<SignInResult>::just({});
    rx::Single<ConfirmEmailResult> confirm = rx::Single<ConfirmEmailResult>::just({});
    int deleteCalls = 0;
    bool failDelete = false;
};

// Builds a three-part token: a fixed first segment, the claims JSON in URL-safe base64 and a
// placeholder signature; only the middle part varies between tests.
std::string token(const std::string& claims)
{
    return "eyJhbGciOiJIUzI1NiJ9." + platform::base64::encode(claims, platform::base64::Alphabet::Url) + ".signature";
}

class Account : public ::testing::Test {
protected:
    Account()
    {
        // setStandard and setSecrets return the store they replaced, which the destructor puts
        // back.
        previousStandard = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        previousSecrets = platform::PreferenceStore::setSecrets(std::make_shared<platform::PreferenceStore>());
    }
    ~Account() override
    {
        platform::PreferenceStore::setStandard(previousStandard);
        platform::PreferenceStore::setSecrets(previousSecrets);
    }
    // Relies on getUser emitting while subscribe runs; if nothing is emitted by then the result
    // stays std::nullopt.
    std::optional<User> user()
    {
        std::optional<User> result;
        auto fetch = repository.getUser().subscribe([&](const std::optional<User>& u) { result = u; });
        return result;
    }
    std::optional<std::string> stored(const char* key) { return AccountDefaults::shared().getString(key); }

    std::shared_ptr<platform::PreferenceStore> previousStandard;
    std::shared_ptr<platform::PreferenceStore> previousSecrets;
    FakeAccountService service;
    // Members are constructed in declaration order, so service exists before the repository takes
    // a reference to it.
    AccountRepository repository {service, AccountDefaults::shared()};
};

} // namespace

TEST_F(Account, SignInStoresTokenEmailAndUserId)
{
    auto t = token(R"({"user_uuid":"u-1","exp":1})");
    service.signInReply = rx::Single<SignInResult>::just({t, std::nullopt, std::nullopt, 5});
    // Captures log output during the test so no logged line can be found to contain the token.
    platform::LogCapture log;
    auto signedIn = repository.signIn("a@b.c", "pw").subscribe([](const SignInResult&) {});
    EXPECT_EQ(AccountDefaults::shared().accessToken(), t);
    EXPECT_EQ(platform::PreferenceStore::standard().getString("access_token"), std::nullopt); // kept in the secrets store
    EXPECT_EQ(user(), (User {"a@b.c", "u-1"}));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find(t), std::string::npos);
    repository.signOut();
    EXPECT_EQ(user(), std::nullopt);
    EXPECT_EQ(AccountDefaults::shared().accessToken(), std::nullopt);
}

TEST_F(Account, ConfirmationStoresTheSignInLater)
{
    // This reply carries no token, so sign-up alone stores nothing until confirmEmail returns one.
    service.signInReply = rx::Single<SignInResult>::just({std::nullopt, 60, true, 7});
    auto signedUp = repository.signUp("new@b.c", "pw").subscribe([](const SignUpResult&) {});
    EXPECT_EQ(AccountDefaults::shared().accessToken(), std::nullopt);
    service.confirm = rx::Single<ConfirmEmailResult>::just({token(R"({"user_uuid":"u-7"})")});
    bool completed = false;
    // Completion is seen right after subscribing, and the email passed to confirmEmail becomes the
    // user's email.
    auto confirm = repository.confirmEmail(7, "1234", "new@b.c").asObservable().subscribe([](const rx::Unit&) {}, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(user(), (User {"new@b.c", "u-7"}));
}

TEST_F(Account, GoogleAndAppleEmails)
{
    service.google = rx::Single<SignInWithGoogleResult>::just({std::nullopt, token(R"({"user_uuid":"g"})"), std::nullopt, 1});
    auto signedInWithGoogle = repository.signInWithGoogle("id", "").subscribe([](const SignInWithGoogleResult&) {});
    // With no email in the Google reply the stored email is an empty string, not missing.
    EXPECT_EQ(stored("user_email"), "");
    platform::PreferenceStore::standard().setString("apple_id_credential_email", "apple@b.c");
    // With no email in the result, the Apple path reads it from apple_id_credential_email in the
    // standard store; once that key is removed the email is empty.
    repository.signInWithApple({std::nullopt, token(R"({"user_uuid":"a"})"), std::nullopt, 2});
    EXPECT_EQ(user(), (User {"apple@b.c", "a"}));
    platform::PreferenceStore::standard().remove("apple_id_credential_email");
    repository.signInWithApple({std::nullopt, token(R"({"user_uuid":"b"})"), std::nullopt, 3});
    EXPECT_EQ(user(), (User {"", "b"}));
}

TEST_F(Account, TokenWithoutTextUserIdIsNotKeptAndTheOperationFails)
{
    struct Case {
        std::string name;
        std::string token;
    };
    // Cases: no user_uuid claim, a single segment, an undecodable middle, a JSON array payload,
    // and null or numeric user_uuid.
    const Case cases[] = {{"no claim", token(R"({"sub":"x"})")}, {"one segment", "not-a-token"}, {"undecodable", "a.%%%.c"},
        {"array payload", token("[1,2]")}, {"null claim", token(R"({"user_uuid":null})")}, {"numeric claim", token(R"({"user_uuid":42})")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto kept = token(R"({"user_uuid":"old"})");
        // A valid sign-in is stored first, so each refusal can be checked against unchanged
        // previous state.
        ASSERT_TRUE(repository.storeSignIn(kept, "old@b.c"));
        EXPECT_FALSE(repository.storeSignIn(c.token, "x@b.c"));
        EXPECT_EQ(AccountDefaults::shared().accessToken(), kept);
        EXPECT_EQ(user(), (User {"old@b.c", "old"}));

        service.signInReply = rx::Single<SignInResult>::just({c.token, std::nullopt, std::nullopt, 1});
        std::string error;
        // Every path that receives a token must fail with its own error message instead of
        // emitting a value, which would hit FAIL().
        auto signIn = repository.signIn("x@b.c", "pw").subscribe([](const SignInResult&) { FAIL(); }, [&](const rx::Error& e) { error = e.message(); });
        EXPECT_EQ(error, "Sign in error");
        auto signUp = repository.signUp("x@b.c", "pw").subscribe([](const SignUpResult&) { FAIL(); }, [&](const rx::Error& e) { error = e.message(); });
        EXPECT_EQ(error, "Sign up error");
        service.confirm = rx::Single<ConfirmEmailResult>::just({c.token});
        auto confirm = repository.confirmEmail(1, "1", "x@b.c").asObservable().subscribe({}, [&](const rx::Error& e) { error = e.message(); });
        EXPECT_EQ(error, "Confirm email error");
        service.google = rx::Single<SignInWithGoogleResult>::just({"g@b.c", c.token, std::nullopt, 1});
        auto google = repository.signInWithGoogle("id", "").subscribe([](const SignInWithGoogleResult&) { FAIL(); }, [&](const rx::Error& e) { error = e.message(); });
        EXPECT_EQ(error, "Sign in with Google error");
        // The Apple path throws rx::Error directly instead of failing a stream.
        EXPECT_THROW(repository.signInWithApple({"a@b.c", c.token, std::nullopt, 1}), rx::Error);
        EXPECT_EQ(user(), (User {"old@b.c", "old"}));
    }
}

TEST_F(Account, DeleteAccount)
{
    repository.storeSignIn(token(R"({"user_uuid":"u"})"), "a@b.c");
    // The first delete fails with the service's message passed through and the user kept; the
    // second succeeds and clears the user, so the fake counts 2 calls.
    service.failDelete = true;
    std::string error;
    auto failedDelete = repository.deleteAccount().asObservable().subscribe([](const rx::Unit&) {}, [&](const rx::Error& e) { error = e.message(); });
    EXPECT_EQ(error, "server says no");
    EXPECT_TRUE(user());
    service.failDelete = false;
    bool completed = false;
    auto deletion = repository.deleteAccount().asObservable().subscribe([](const rx::Unit&) {}, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(user(), std::nullopt);
    EXPECT_EQ(service.deleteCalls, 2);
}
