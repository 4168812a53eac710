#include "core/AccountDefaults.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/base/Base64.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"

#include <gtest/gtest.h>

namespace {

class FakeAccountService final : public AccountService {
public:
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string&, const std::string&) override { return google; }
    rx::Single<SignInResult> signIn(const std::string&, const std::string&) override { return signInReply; }
    rx::Single<SignUpResult> signUp(const std::string&, const std::string&) override { return signInReply; }
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t, const std::string&) override { return confirm; }
    rx::Completable deleteAccount() override
    {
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

std::string token(const std::string& claims)
{
    return "eyJhbGciOiJIUzI1NiJ9." + platform::base64::encode(claims, platform::base64::Alphabet::Url) + ".signature";
}

class Account : public ::testing::Test {
protected:
    Account()
    {
        previousStandard = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        previousSecrets = platform::PreferenceStore::setSecrets(std::make_shared<platform::PreferenceStore>());
    }
    ~Account() override
    {
        platform::PreferenceStore::setStandard(previousStandard);
        platform::PreferenceStore::setSecrets(previousSecrets);
    }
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
    AccountRepository repository {service, AccountDefaults::shared()};
};

} // namespace

TEST_F(Account, SignInStoresTokenEmailAndUserId)
{
    auto t = token(R"({"user_uuid":"u-1","exp":1})");
    service.signInReply = rx::Single<SignInResult>::just({t, std::nullopt, std::nullopt, 5});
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
    service.signInReply = rx::Single<SignInResult>::just({std::nullopt, 60, true, 7});
    auto signedUp = repository.signUp("new@b.c", "pw").subscribe([](const SignUpResult&) {});
    EXPECT_EQ(AccountDefaults::shared().accessToken(), std::nullopt);
    service.confirm = rx::Single<ConfirmEmailResult>::just({token(R"({"user_uuid":"u-7"})")});
    bool completed = false;
    auto confirm = repository.confirmEmail(7, "1234", "new@b.c").asObservable().subscribe([](const rx::Unit&) {}, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(user(), (User {"new@b.c", "u-7"}));
}

TEST_F(Account, GoogleAndAppleEmails)
{
    service.google = rx::Single<SignInWithGoogleResult>::just({std::nullopt, token(R"({"user_uuid":"g"})"), std::nullopt, 1});
    auto signedInWithGoogle = repository.signInWithGoogle("id", "").subscribe([](const SignInWithGoogleResult&) {});
    EXPECT_EQ(stored("user_email"), "");
    platform::PreferenceStore::standard().setString("apple_id_credential_email", "apple@b.c");
    repository.signInWithApple({std::nullopt, token(R"({"user_uuid":"a"})"), std::nullopt, 2});
    EXPECT_EQ(user(), (User {"apple@b.c", "a"}));
    platform::PreferenceStore::standard().remove("apple_id_credential_email");
    repository.signInWithApple({std::nullopt, token(R"({"user_uuid":"b"})"), std::nullopt, 3});
    EXPECT_EQ(user(), (User {"", "b"}));
}

TEST_F(Account, TokenWithoutUserIdDoesNotCrash)
{
    struct Case {
        std::string token;
    };
    const Case cases[] = {{token(R"({"sub":"x"})")}, {"not-a-token"}, {"a.%%%.c"}, {token("[1,2]")}, {token(R"({"user_uuid":null})")}};
    for (const auto& c : cases) {
        repository.storeSignIn(token(R"({"user_uuid":"old"})"), "old@b.c");
        repository.storeSignIn(c.token, "x@b.c");
        EXPECT_EQ(AccountDefaults::shared().accessToken(), c.token);
        EXPECT_EQ(stored("user_email"), "x@b.c");
        EXPECT_EQ(user(), std::nullopt) << c.token; // no stale id of the earlier account
    }
}

TEST_F(Account, DeleteAccount)
{
    repository.storeSignIn(token(R"({"user_uuid":"u"})"), "a@b.c");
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
