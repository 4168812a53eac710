/*
 * Checks rx threading guarantees with real threads. It covers background work delivered on the
 * main loop, dispose() racing a producer on another thread, multi-source operators serialising
 * their downstream calls, and observeOn a background pool keeping order. Latches make the test
 * thread wait for background work. Atomics carry the flags and counters that more than one thread
 * touches.
 */
#include "platform/rx/Rx.h"
#include "platform/rx/TestScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace rx;

TEST(RxThreads, SubscribeOnBackgroundObserveOnMainDeliversOnTheMainLoop)
{
    // RealBackground sends background() work to real threads, so the create body runs off the test
    // thread. bodyDone lets the test wait until that body has finished.
    TestScheduler scheduler(TestScheduler::Background::RealBackground);
    const auto mainThread = std::this_thread::get_id();
    std::latch bodyDone(1);
    std::atomic<bool> bodyOnMainThread { true };
    std::vector<int> got;
    std::thread::id deliveredOn;

    DisposeBag bag;
    bag += Single<int>::create([&](SingleEmitter<int> e) {
        bodyOnMainThread = std::this_thread::get_id() == mainThread;
        e.onSuccess(42);
        bodyDone.count_down();
    })
               .map([](int v) { return v + 1; })
               .subscribeOn(schedulers::background())
               .observeOn(schedulers::main())
               .subscribe([&](int v) {
                   got.push_back(v);
                   deliveredOn = std::this_thread::get_id();
               });

    bodyDone.wait();
    // The body ran off the main thread, yet no value may arrive until the main loop runs. It then
    // arrives there as 42 + 1 = 43.
    EXPECT_FALSE(bodyOnMainThread);
    EXPECT_TRUE(got.empty()) << "nothing arrives before the main loop runs";
    scheduler.runUntilIdle();
    EXPECT_EQ(got, (std::vector<int> { 43 }));
    EXPECT_EQ(deliveredOn, mainThread);
}

// A delivery from another thread that races with dispose(): once dispose() has returned, no callback
// runs, and one already running has finished.
TEST(RxThreads, NoCallbackAfterDisposeReturnsEvenWhenAnotherThreadDelivers)
{
    // The race between delivery and dispose is timing-dependent, so it runs 20 times to give it
    // room to show.
    for (int round = 0; round < 20; ++round) {
        PublishSubject<int> subject;
        std::atomic<bool> disposeReturned { false };
        std::atomic<bool> lateCallback { false };
        std::atomic<int> delivered { 0 };
        std::atomic<bool> stop { false };

        // A callback that already sees disposeReturned set has run after dispose() returned, which
        // the test forbids.
        auto subscription = subject.asObservable().map([](int v) { return v * 2; }).subscribe([&](int) {
            if (disposeReturned.load())
                lateCallback = true;
            delivered.fetch_add(1);
        });

        std::thread producer([&] {
            // The producer runs until told to stop or until 2,000,000 values, so deliveries are
            // still in flight when dispose() is called.
            for (int i = 0; i < 2'000'000 && !stop.load(); ++i)
                subject.onNext(i);
        });
        // Wait for at least 100 deliveries so dispose() races an active stream, not an idle one.
        while (delivered.load() < 100 && !lateCallback.load()) {
            std::this_thread::yield();
        }
        subscription.dispose();
        disposeReturned = true;
        // Snapshot the count; after the yields it must not have grown, so no callback started
        // after dispose() returned.
        const int atDispose = delivered.load();
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        stop = true;
        producer.join();
        EXPECT_FALSE(lateCallback.load()) << "round " << round;
        EXPECT_EQ(delivered.load(), atDispose) << "round " << round;
    }
}

TEST(RxThreads, OperatorsWithSeveralSourcesSerialiseTheirDownstreamCalls)
{
    constexpr int kPerThread = 20'000;
    PublishSubject<int> a;
    PublishSubject<int> b;
    std::atomic<int> insideMerge { 0 };
    std::atomic<int> insideCombine { 0 };
    std::atomic<bool> overlapped { false };
    int merged = 0; // plain int: only safe because calls are serialised
    int combined = 0;

    DisposeBag bag;
    bag += merge(a.asObservable(), b.asObservable()).subscribe([&](int) {
        // fetch_add returns the previous count. Any nonzero value means another call was still
        // inside the handler, i.e. the calls overlapped.
        if (insideMerge.fetch_add(1) != 0)
            overlapped = true;
        ++merged;
        insideMerge.fetch_sub(1);
    });
    bag += combineLatest(a.asObservable(), b.asObservable()).subscribe([&](const std::tuple<int, int>&) {
        if (insideCombine.fetch_add(1) != 0)
            overlapped = true;
        ++combined;
        insideCombine.fetch_sub(1);
    });

    // The two-party latch releases both producers together, so their onNext calls overlap as much
    // as possible.
    std::latch start(2);
    // Each thread gets a copy of a subject, and onNext on that copy must still reach a's and b's
    // subscribers. The merged total of 2 * kPerThread checks this.
    auto produce = [&](PublishSubject<int> subject) {
        start.arrive_and_wait();
        for (int i = 0; i < kPerThread; ++i)
            subject.onNext(i);
    };
    std::thread t1(produce, a);
    std::thread t2(produce, b);
    t1.join();
    t2.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(merged, 2 * kPerThread);
    // combineLatest only emits once both sources have a value, and how often depends on the
    // interleaving, so only a positive count is expected.
    EXPECT_GT(combined, 0);
}

TEST(RxThreads, ObserveOnABackgroundPoolKeepsTheOrder)
{
    TestScheduler scheduler(TestScheduler::Background::RealBackground);
    constexpr int kCount = 10'000;
    std::vector<int> got;
    std::latch done(1);
    // create emits 0 to 9999 synchronously and then completes. observeOn(background) must hand
    // them over in that order, and completion releases the latch.
    auto d = Observable<int>::create([](ObservableEmitter<int> e) {
        for (int i = 0; i < kCount; ++i)
            e.onNext(i);
        e.onCompleted();
    })
                 .observeOn(schedulers::background())
                 .subscribe([&](int v) { got.push_back(v); }, nullptr, [&] { done.count_down(); });
    done.wait();
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    // ASSERT stops at the first out-of-order value instead of reporting thousands.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[i], i);
}
