/*
 * Tests for the combining operators of the rx library (combineLatest, zip, merge and takeUntil),
 * fed by hand-pushed subjects and recorded by TestObserver. Each test pushes values in a chosen
 * order and then compares the recorded values, completion and error with the expected ones. Where
 * it matters, a test also checks through hasObservers that upstream subscriptions were released.
 */
#include "platform/rx/Rx.h"
#include "platform/rx/TestObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace rx;

TEST(RxCombine, CombineLatestEmitsOnlyAfterEverySourceHasEmitted)
{
    PublishSubject<int> a;
    PublishSubject<std::string> b;
    PublishSubject<bool> c;
    TestObserver<std::string> observer(combineLatest(a, b, c, [](int x, const std::string& y, bool z) {
        return std::to_string(x) + y + (z ? "!" : "?");
    }));
    a.onNext(1);
    a.onNext(2);
    b.onNext("x");
    EXPECT_TRUE(observer.values.empty());
    // Only now has every source a value, so the first emission combines the latest a (2, which
    // replaced 1), b "x" and c true into "2x!". Each later push from any source emits again with
    // the others' latest values.
    c.onNext(true);
    b.onNext("y");
    a.onNext(3);
    c.onNext(false);
    EXPECT_EQ(observer.values, (std::vector<std::string> { "2x!", "2y!", "3y!", "3y?" }));
}

TEST(RxCombine, CombineLatestTupleAndCompletionRules)
{
    struct Case {
        const char* name;
        bool aEmits;
        bool completeA;
        bool completeB;
        bool completed;
    };
    // The result completes once every source has completed. A source that completes without ever
    // emitting means no combination can form, so the result completes even while b is still open.
    const std::vector<Case> cases {
        { "both complete after values", true, true, true, true },
        { "one completes after a value: others may still emit", true, true, false, false },
        { "one completes without a value: nothing can come", false, true, false, true },
    };
    for (const auto& c : cases) {
        PublishSubject<int> a;
        PublishSubject<int> b;
        TestObserver<std::tuple<int, int>> observer(combineLatest(a.asObservable(), b.asObservable()));
        if (c.aEmits)
            a.onNext(1);
        b.onNext(2);
        if (c.completeA)
            a.onCompleted();
        if (c.completeB)
            b.onCompleted();
        EXPECT_EQ(observer.completed, c.completed) << c.name;
        // Without a value from a nothing can be emitted, so values are checked only when a
        // emitted.
        if (c.aEmits) {
            EXPECT_EQ(observer.values, (std::vector<std::tuple<int, int>> { { 1, 2 } })) << c.name;
        }
    }
}

TEST(RxCombine, CombineLatestOfEightSourcesAndOfAList)
{
    std::vector<BehaviorSubject<int>> s;
    for (int i = 0; i < 8; ++i)
        s.emplace_back(i);
    // BehaviorSubjects hold their initial value, so all eight have emitted at subscription:
    // 0+1+...+7 = 28. Replacing 7 with 100 gives 28 - 7 + 100 = 121.
    TestObserver<int> eight(combineLatest(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
        [](int a, int b, int c, int d, int e, int f, int g, int h) { return a + b + c + d + e + f + g + h; }));
    s[7].onNext(100);
    EXPECT_EQ(eight.values, (std::vector<int> { 28, 121 }));

    PublishSubject<int> x;
    PublishSubject<int> y;
    // The list form emits a vector in source order, first once x and y both have values ({1,2}),
    // then {3,2} when x changes.
    TestObserver<std::vector<int>> list(combineLatest(std::vector<Observable<int>> { x.asObservable(), y.asObservable() }));
    x.onNext(1);
    y.onNext(2);
    x.onNext(3);
    EXPECT_EQ(list.values, (std::vector<std::vector<int>> { { 1, 2 }, { 3, 2 } }));
}

TEST(RxCombine, CombineLatestFailsWithTheFirstErrorAndEndsTheOthers)
{
    PublishSubject<int> a;
    PublishSubject<int> b;
    TestObserver<std::tuple<int, int>> observer(combineLatest(a.asObservable(), b.asObservable()));
    // An error from one source is forwarded at once and the subscription to the other is dropped,
    // so b has no observers left.
    a.onError(Error("a broke"));
    EXPECT_EQ(observer.errorMessage(), "a broke");
    EXPECT_FALSE(b.hasObservers());
}

TEST(RxCombine, ZipPairsValuesInOrder)
{
    PublishSubject<int> a;
    PublishSubject<std::string> b;
    // zip pairs the n-th value of each source, buffering a's 1, 2 and 3 until b supplies partners.
    TestObserver<std::string> observer(zip(a, b, [](int x, const std::string& y) { return std::to_string(x) + y; }));
    a.onNext(1);
    a.onNext(2);
    a.onNext(3);
    b.onNext("a");
    b.onNext("b");
    // a completing does not complete the zip while its value 3 is still queued and may yet be
    // paired.
    a.onCompleted();
    EXPECT_FALSE(observer.completed) << "3 still waits for a partner";
    // Pairing 3 with "c" empties a's queue, and since a has completed no further pair can come, so
    // the result completes.
    b.onNext("c");
    EXPECT_EQ(observer.values, (std::vector<std::string> { "1a", "2b", "3c" }));
    EXPECT_TRUE(observer.completed) << "a is done and has nothing left";
}

TEST(RxCombine, ZipOfSingles)
{
    TestObserver<std::tuple<int, std::string>> observer(zip(Single<int>::just(1), Single<std::string>::just("one")));
    EXPECT_EQ(observer.values, (std::vector<std::tuple<int, std::string>> { { 1, "one" } }));
    EXPECT_TRUE(observer.completed);

    // If either single fails, the zip fails with that error.
    TestObserver<std::tuple<int, int>> failed(zip(Single<int>::just(1), Single<int>::error(Error("no"))));
    EXPECT_EQ(failed.errorMessage(), "no");
}

TEST(RxCombine, MergeInterleavesAndCompletesWhenAllDo)
{
    PublishSubject<int> a;
    PublishSubject<int> b;
    // The just(0) source emits during subscription, so 0 comes first. The merge completes only
    // after a, b and that source have all completed.
    TestObserver<int> observer(merge(a.asObservable(), b.asObservable(), Observable<int>::just(0)));
    a.onNext(1);
    b.onNext(2);
    a.onCompleted();
    b.onNext(3);
    EXPECT_FALSE(observer.completed);
    b.onCompleted();
    EXPECT_EQ(observer.values, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE(observer.completed);
}

TEST(RxCombine, TakeUntilStopsOnTheTriggersValue)
{
    PublishSubject<int> values;
    PublishSubject<Unit> stop;
    // A value from stop ends the stream with completion and unsubscribes from both subjects, so
    // the later 2 is never seen.
    TestObserver<int> observer(values.asObservable().takeUntil(stop.asObservable()));
    values.onNext(1);
    stop.onNext(Unit {});
    values.onNext(2);
    EXPECT_EQ(observer.values, (std::vector<int> { 1 }));
    EXPECT_TRUE(observer.completed);
    EXPECT_FALSE(values.hasObservers());
    EXPECT_FALSE(stop.hasObservers());
}
