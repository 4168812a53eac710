/*
 * Sets up and tears down the account test fixture, builds tokens from claim text, and turns a
 * completion into its failure text by subscribing and pumping the main loop until the stream ends.
 */
#include "tests/account/AccountFixture.h"

#include "core/BaseService.h"
#include "platform/base/Base64.h"
#include "tests/support/fakeserver/MainLoopPump.h"

AccountTest::AccountTest()
{
    time.loop().bindToCurrentThread();
    prefs.standard().setString("ui_language", "en");
    rx::schedulers::setBackground(rx::schedulers::immediate());
    BaseService::setApiBase("");
}

AccountTest::~AccountTest()
{
    // Undoes the immediate background scheduler and the API base set in the constructor, so the
    // next test starts from the defaults.
    rx::schedulers::setBackground(nullptr);
    BaseService::setApiBase("");
}

std::string AccountTest::token(const std::string& claims)
{
    return "eyJhbGciOiJIUzI1NiJ9." + platform::base64::encode(claims, platform::base64::Alphabet::Url) + ".signature";
}

bool fakes_runMainLoopUntil(const std::function<bool()>& done) { return fakes::runMainLoopUntil(done); }

std::optional<std::string> outcome(const rx::Completable& completable)
{
    bool ended = false;
    std::optional<std::string> failure;
    auto subscription = completable.asObservable().subscribe([](const rx::Unit&) {},
        [&](const rx::Error& error) {
            failure = error.message();
            ended = true;
        },
        [&] { ended = true; });
    // If the pump gives up first, the test is marked failed and nothing is returned, exactly as
    // for a completion that succeeded.
    EXPECT_TRUE(fakes::runMainLoopUntil([&] { return ended; }));
    return failure;
}
