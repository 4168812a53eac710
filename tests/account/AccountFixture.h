#pragma once

#include "persistence/repository/AccountRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/Rx.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

// Memory-only preferences, English texts, virtual time on this thread, background work on the
// main loop at once, and no API base unless a test sets one.
class AccountTest : public ::testing::Test {
protected:
    AccountTest();
    ~AccountTest() override;

    // A token whose payload holds `claims`.
    static std::string token(const std::string& claims);

    platform::VirtualTime time { 1777975200.0 };
    platform::ScopedMemoryPreferences prefs;
};

// The value or the failure text of a single stream, once it has ended. Pumps the main loop (where
// the replies of real requests arrive) until then.
template <class T>
std::variant<T, std::string> outcome(const rx::Single<T>& single)
{
    std::optional<std::variant<T, std::string>> result;
    auto subscription = single.subscribe([&](const T& value) { result = value; }, [&](const rx::Error& error) { result = error.message(); });
    bool ended = fakes_runMainLoopUntil([&] { return result.has_value(); });
    EXPECT_TRUE(ended);
    return result.value_or(std::string("<no outcome>"));
}

// The error a single stream ended with, or nothing when it succeeded. Pumps the main loop as above.
template <class T>
std::optional<rx::Error> errorOf(const rx::Single<T>& single)
{
    bool ended = false;
    std::optional<rx::Error> failure;
    auto subscription = single.subscribe([&](const T&) { ended = true; },
        [&](const rx::Error& error) {
            failure = error;
            ended = true;
        });
    EXPECT_TRUE(fakes_runMainLoopUntil([&] { return ended; }));
    return failure;
}

// The failure text of a completion, or nothing when it completed.
std::optional<std::string> outcome(const rx::Completable& completable);

bool fakes_runMainLoopUntil(const std::function<bool()>& done);
