/*
 * Checks debounce, throttle, timeout, timer and interval on the virtual clock of a TestScheduler.
 * play posts a Script's values and optional ending to the main loop at their millisecond offsets.
 * runTimedCases subscribes a time-stamping TestObserver to the operator under test, plays the
 * script and advances 10 s. It then compares the values, their emission times and, when the case
 * gives one, the end time. Each operator's behaviour is a table of TimedCase rows run through that
 * helper.
 */
#include "platform/rx/Rx.h"
#include "platform/rx/TestObserver.h"
#include "platform/rx/TestScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// GCC 12 at -O3 reports the case tables' vectors as maybe uninitialised; they are not.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

using namespace rx;
using platform::milliseconds;

namespace {

enum class Ending { None, Complete, Fail };

// A timeline for a subject. endAt is read only when ending is Complete or Fail.
struct Script {
    std::vector<std::pair<int64_t, int>> values; // (ms, value)
    Ending ending = Ending::None;
    int64_t endAt = 0;
};

// Plays `script` into `subject` on the virtual clock.
void play(const Script& script, const PublishSubject<int>& subject)
{
    for (auto [at, v] : script.values)
        platform::mainLoop().postAfter(milliseconds(at), [subject, v = v] { subject.onNext(v); });
    if (script.ending == Ending::Complete)
        platform::mainLoop().postAfter(milliseconds(script.endAt), [subject] { subject.onCompleted(); });
    if (script.ending == Ending::Fail)
        platform::mainLoop().postAfter(milliseconds(script.endAt), [subject] { subject.onError(Error("failed")); });
}

// values and atMs are the expected emissions and their times in ms. endedAtMs is checked only when
// set, so rows without it ignore how the stream ends.
struct TimedCase {
    const char* name;
    Script script;
    std::vector<int> values;
    std::vector<int64_t> atMs;
    std::optional<int64_t> endedAtMs = std::nullopt;
};

void runTimedCases(const std::vector<TimedCase>& cases, Observable<int> (*op)(const Observable<int>&))
{
    for (const auto& c : cases) {
        TestScheduler scheduler;
        PublishSubject<int> subject;
        // Passing the scheduler lets the observer stamp each event with virtual time, which
        // timesMs() and endedAt report.
        TestObserver<int> observer(op(subject.asObservable()), &scheduler);
        play(c.script, subject);
        // 10 s lies past every scripted offset, so each pending timer has fired by the checks.
        scheduler.advanceMs(10'000);
        EXPECT_EQ(observer.values, c.values) << c.name;
        EXPECT_EQ(observer.timesMs(), c.atMs) << c.name;
        if (c.endedAtMs) {
            ASSERT_TRUE(observer.endedAt) << c.name;
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*observer.endedAt).count(), *c.endedAtMs) << c.name;
        }
    }
}

} // namespace

TEST(RxTime, DebounceEmitsAfterAQuietInterval)
{
    const std::vector<TimedCase> cases {
        { "one value waits a full interval", { { { 0, 1 } } }, { 1 }, { 300 } },
        { "a value 1 ms before the end restarts the wait", { { { 0, 1 }, { 299, 2 } } }, { 2 }, { 599 } },
        { "a value 1 ms after the end is a new burst", { { { 0, 1 }, { 301, 2 } } }, { 1, 2 }, { 300, 601 } },
        { "a burst collapses to its last value", { { { 0, 1 }, { 100, 2 }, { 200, 3 }, { 1000, 4 } } }, { 3, 4 }, { 500, 1300 } },
        { "completion sends the pending value first", { { { 0, 1 }, { 100, 2 } }, Ending::Complete, 150 }, { 2 }, { 150 }, 150 },
        { "an error drops the pending value", { { { 0, 1 } }, Ending::Fail, 100 }, {}, {}, 100 },
    };
    runTimedCases(cases, [](const Observable<int>& o) { return o.debounce(milliseconds(300)); });
}

TEST(RxTime, ThrottleLetsTheFirstValueThroughAndKeepsTheLatestOfAWindow)
{
    const std::vector<TimedCase> cases {
        { "the first value passes at once", { { { 0, 1 } } }, { 1 }, { 0 } },
        { "the latest value of the window goes out at its end", { { { 0, 1 }, { 100, 2 }, { 200, 3 } } }, { 1, 3 }, { 0, 1000 } },
        { "a value a full window later passes at once", { { { 0, 1 }, { 1000, 2 } } }, { 1, 2 }, { 0, 1000 } },
        { "a value after a quiet spell passes at once", { { { 0, 1 }, { 2500, 2 } } }, { 1, 2 }, { 0, 2500 } },
        { "a window starts again at the delayed emission", { { { 0, 1 }, { 500, 2 }, { 1200, 3 } } }, { 1, 2, 3 }, { 0, 1000, 2000 } },
        { "completion waits for the pending value", { { { 0, 1 }, { 500, 2 } }, Ending::Complete, 600 }, { 1, 2 }, { 0, 1000 }, 1000 },
        { "completion with nothing pending is at once", { { { 0, 1 } }, Ending::Complete, 600 }, { 1 }, { 0 }, 600 },
    };
    runTimedCases(cases, [](const Observable<int>& o) { return o.throttle(milliseconds(1000)); });
}

TEST(RxTime, TimeoutFailsWhenNoEventArrivesInTime)
{
    const std::vector<TimedCase> cases {
        { "silence fails after the interval", {}, {}, {}, 2000 },
        { "a value 1 ms before the limit passes, then silence fails", { { { 1999, 1 } } }, { 1 }, { 1999 }, 3999 },
        { "each value restarts the limit", { { { 1500, 1 }, { 3000, 2 } }, Ending::Complete, 4500 }, { 1, 2 }, { 1500, 3000 }, 4500 },
    };
    runTimedCases(cases, [](const Observable<int>& o) { return o.timeout(milliseconds(2000)); });

    TestScheduler scheduler;
    // A Single that never answers must fail exactly at 2000 ms: not at 1999, and with the default
    // message "timeout" one millisecond later.
    TestObserver<int> observer(Single<int>::never().timeout(milliseconds(2000)), &scheduler);
    scheduler.advanceMs(1999);
    EXPECT_FALSE(observer.error);
    scheduler.advanceMs(1);
    EXPECT_EQ(observer.errorMessage(), "timeout");
}

TEST(RxTime, TimeoutOfASlowSingleDisposesItsWork)
{
    TestScheduler scheduler;
    bool disposed = false;
    std::string error;
    // The source never answers. Its only effect is the disposable, which marks whether the timeout
    // tore the work down.
    auto slow = Single<int>::create([&](SingleEmitter<int>) { return Disposable::create([&] { disposed = true; }); });
    DisposeBag bag;
    // The three-argument timeout runs on the background scheduler, which the default TestScheduler
    // keeps on the virtual loop. It fails with the given message.
    bag += slow.timeout(milliseconds(2000), schedulers::background(), "too slow").subscribe([](int) { }, [&](const Error& e) { error = e.message(); });
    scheduler.advanceMs(2000);
    EXPECT_EQ(error, "too slow");
    EXPECT_TRUE(disposed);
}

TEST(RxTime, TimerAndInterval)
{
    TestScheduler scheduler;
    // timer emits 0 once at 5000 ms and completes. interval ticks 0, 1, 2 each second until
    // take(3) completes it.
    TestObserver<int64_t> once(timer(platform::seconds(5)), &scheduler);
    TestObserver<int64_t> ticks(interval(platform::seconds(1)).take(3), &scheduler);
    scheduler.advanceMs(4999);
    EXPECT_TRUE(once.values.empty());
    scheduler.advanceMs(10'000);
    EXPECT_EQ(once.values, (std::vector<int64_t> { 0 }));
    EXPECT_EQ(once.timesMs(), (std::vector<int64_t> { 5000 }));
    EXPECT_TRUE(once.completed);
    EXPECT_EQ(ticks.values, (std::vector<int64_t> { 0, 1, 2 }));
    EXPECT_EQ(ticks.timesMs(), (std::vector<int64_t> { 1000, 2000, 3000 }));
    EXPECT_TRUE(ticks.completed);
    EXPECT_FALSE(scheduler.loop().hasPending()) << "take(3) stopped the interval";
}

TEST(RxTime, DisposingCancelsPendingTimers)
{
    TestScheduler scheduler;
    PublishSubject<int> subject;
    std::vector<int> got;
    // The debounce timer for 1 is due at 100 ms. Disposing before then must cancel it and
    // unsubscribe from the subject.
    auto d = subject.asObservable().debounce(milliseconds(100)).subscribe([&](int v) { got.push_back(v); });
    subject.onNext(1);
    d.dispose();
    scheduler.advanceMs(1000);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(subject.hasObservers());
}

TEST(RxTime, RxTimersShareTheRunLoopTimeline)
{
    TestScheduler scheduler;
    std::vector<std::string> order;
    // A plain loop task at 150 ms must interleave by due time with rx timers at 100 and 200 ms.
    platform::mainLoop().postAfter(milliseconds(150), [&] { order.push_back("loop 150"); });
    DisposeBag bag;
    bag += timer(milliseconds(100)).subscribe([&](int64_t) { order.push_back("rx 100"); });
    bag += timer(milliseconds(200)).subscribe([&](int64_t) { order.push_back("rx 200"); });
    scheduler.advanceMs(300);
    EXPECT_EQ(order, (std::vector<std::string> { "rx 100", "loop 150", "rx 200" }));
}

TEST(RxTime, DebounceOnTheBackgroundSchedulerRunsOnTheVirtualLoopInTests)
{
    // TestScheduler's default makes background work run on the virtual loop, so a presenter pipeline
    // with subscribeOn/observeOn is deterministic.
    TestScheduler scheduler;
    BehaviorSubject<int> a(0);
    BehaviorSubject<int> b(0);
    std::vector<int> sums;
    DisposeBag bag;
    // Both BehaviorSubjects start at 0, so combineLatest has a sum as soon as the drain at the
    // next step starts the subscription.
    bag += combineLatest(a, b, [](int x, int y) { return x + y; })
               .debounce(milliseconds(1), schedulers::background())
               .map([](int s) { return s * 10; })
               .subscribeOn(schedulers::background())
               .observeOn(schedulers::main())
               .subscribe([&](int v) { sums.push_back(v); });
    scheduler.runUntilIdle();
    // The three changes give sums 1, 3 and 5 within the same instant. debounce keeps only the
    // last, and map turns 5 into 50.
    a.onNext(1);
    b.onNext(2);
    a.onNext(3);
    scheduler.advanceMs(1);
    EXPECT_EQ(sums, (std::vector<int> { 50 })) << "one burst, one result";
}
