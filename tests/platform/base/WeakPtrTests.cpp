/*
 * Checks WeakPtr, WeakPtrFactory and guard. Weak pointers handed out by a factory member read as
 * null once the target is destroyed or the factory is invalidated. guard wraps a callable so that
 * it runs only while its target lives. Owner and FiresOnDestruction model a member whose
 * destructor calls back into its owner.
 */
#include "platform/base/WeakPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The factory is a private member initialised with this, so every weak pointer Target hands out is
// tied to that one object.
struct Target {
    virtual ~Target() = default;
    WeakPtr<Target> weakPtr() { return m_weakFactory.weakPtr(); }
    void invalidate() { m_weakFactory.invalidateWeakPtrs(); }
    int value = 7;

private:
    WeakPtrFactory<Target> m_weakFactory { this };
};

struct Derived : Target {
    int extra = 9;
};

// Calls a stored callback when it goes: stands for a member (timer, animation, child) whose teardown
// fires callbacks into its owner.
struct FiresOnDestruction {
    std::function<void()> callback;
    ~FiresOnDestruction()
    {
        if (callback)
            callback();
    }
};

struct Owner {
    FiresOnDestruction member;
    std::vector<std::string>* log = nullptr;
    WeakPtr<Owner> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    WeakPtrFactory<Owner> m_weakFactory { this }; // last member
};

} // namespace

TEST(WeakPtr, ReadsAsNullOnceTheTargetIsGoneInEveryCopy)
{
    auto target = std::make_unique<Target>();
    WeakPtr<Target> weak = target->weakPtr();
    WeakPtr<Target> copy = weak;
    // later is taken after the copy but before destruction; all three go null together, so the
    // factory reaches every pointer it issued.
    WeakPtr<Target> later = target->weakPtr();
    ASSERT_TRUE(weak);
    EXPECT_EQ(weak.get(), target.get());
    EXPECT_EQ(copy->value, 7);

    target.reset();
    EXPECT_FALSE(weak);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(later);
    EXPECT_EQ(weak.get(), nullptr);

    EXPECT_FALSE(WeakPtr<Target>());
    EXPECT_FALSE(WeakPtr<Target>(nullptr));
}

TEST(WeakPtr, InvalidatingCutsOffEarlierPointersButNotLaterOnes)
{
    Target target;
    WeakPtr<Target> before = target.weakPtr();
    // Invalidation cuts off only the existing pointers; the factory keeps working, so a pointer
    // taken afterwards sees the target again.
    target.invalidate();
    WeakPtr<Target> after = target.weakPtr();
    EXPECT_FALSE(before);
    EXPECT_EQ(after.get(), &target);
}

TEST(WeakPtr, ConvertsToTheBaseAndBackToTheKnownDerivedType)
{
    auto derived = std::make_unique<Derived>();
    WeakPtr<Target> base = derived->weakPtr();
    // staticCast relies on the caller knowing that base really points to a Derived; the result
    // still goes null with the target.
    WeakPtr<Derived> back = base.staticCast<Derived>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->extra, 9);
    derived.reset();
    EXPECT_FALSE(back);
}

TEST(Guard, RunsWhileTheTargetLivesAndDoesNothingAfterwards)
{
    auto target = std::make_unique<Target>();
    int calls = 0;
    // guard accepts either the target itself or a WeakPtr to it.
    std::function<void(int)> add = guard(*target, [&](int n) { calls += n; });
    std::function<int()> read = guard(target->weakPtr(), [t = target.get()] { return t->value; });
    std::function<std::optional<std::string>()> name = guard(*target, [] { return std::optional<std::string>("x"); });

    add(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read(), 7);
    EXPECT_EQ(name(), "x");

    target.reset();
    add(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read(), 0);              // a value-returning callable gives a value-initialised result
    // For a callable that returns an optional, the value-initialised result is nullopt.
    EXPECT_EQ(name(), std::nullopt);
}

TEST(Guard, ForwardsArgumentsIncludingMoveOnlyOnes)
{
    Target target;
    std::unique_ptr<int> received;
    auto take = guard(target, [&](std::unique_ptr<int> p, const std::string& s) {
        received = std::move(p);
        EXPECT_EQ(s, "ok");
    });
    // Arguments are forwarded, so a move-only unique_ptr passes through the wrapper.
    take(std::make_unique<int>(3), std::string("ok"));
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, 3);
}

TEST(Guard, CallbacksFiredWhileTheOwnersMembersGoSeeItAsGone)
{
    // The factory is the owner's last member, so it goes first: a member whose destruction calls
    // back into the owner finds the guard closed instead of a half-destroyed object.
    std::vector<std::string> log;
    {
        Owner owner;
        owner.log = &log;
        owner.member.callback = guard(owner, [&owner] { owner.log->push_back("touched owner"); });
        // Called directly while owner is whole, the guard lets the call run; the log holds only
        // this one entry, so the call fired by the member's destructor was dropped.
        owner.member.callback();
    }
    EXPECT_EQ(log, (std::vector<std::string> { "touched owner" }));
}
