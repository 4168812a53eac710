/*
 * Checks where and when rx schedulers run work, using a TestScheduler whose runUntilIdle drains
 * the virtual main loop. Each test builds a pipeline with subscribeOn or observeOn and records
 * effects in local vectors or counters. It then checks those effects before and after draining,
 * which shows what ran inside the subscribe call and what was only queued. Disposing before the
 * drain is expected to cancel the queued work.
 */
#include "platform/base/TaskQueue.h"
#include "platform/rx/Rx.h"
#include "platform/rx/TestObserver.h"
#include "platform/rx/TestScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace rx;

TEST(RxSchedulers, ImmediateRunsInlineAndMainAlwaysPosts)
{
    TestScheduler scheduler;
    std::vector<std::string> order;
    DisposeBag bag;
    // immediate() delivers during subscribe, but main() posts even though the test already runs on
    // the main loop. So "main" only lands once runUntilIdle drains the loop, after "after
    // subscribe".
    bag += Observable<int>::just(1).observeOn(schedulers::immediate()).subscribe([&](int) { order.push_back("immediate"); });
    bag += Observable<int>::just(2).observeOn(schedulers::main()).subscribe([&](int) { order.push_back("main"); });
    order.push_back("after subscribe");
    scheduler.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string> { "immediate", "after subscribe", "main" }));
}

TEST(RxSchedulers, DisposingBeforeTheScheduledSubscriptionStartsItNever)
{
    TestScheduler scheduler;
    int runs = 0;
    // In the default TestScheduler, subscribeOn(background) only queues the callable on the
    // virtual loop. Disposing before the drain must therefore keep runs at 0.
    auto d = Single<int>::fromCallable([&] { return ++runs; }).subscribeOn(schedulers::background()).subscribe([](int) { });
    d.dispose();
    scheduler.runUntilIdle();
    EXPECT_EQ(runs, 0);
}

TEST(RxSchedulers, ObserveOnMainDropsEventsQueuedBeforeDisposal)
{
    TestScheduler scheduler;
    PublishSubject<int> subject;
    std::vector<int> got;
    // Both onNext calls are posted to the main loop rather than delivered. The dispose at the next
    // step must drop the two already-queued deliveries, not just later ones.
    auto d = subject.asObservable().observeOn(schedulers::main()).subscribe([&](int v) { got.push_back(v); });
    subject.onNext(1);
    subject.onNext(2);
    d.dispose();
    scheduler.runUntilIdle();
    EXPECT_TRUE(got.empty());
}

TEST(RxSchedulers, ASerialQueueRunsTheWorkOnItsThread)
{
    // RealBackground makes schedulers::on(queue) run the callable on the queue's own thread.
    // queue.drain() waits for it there, but the observeOn(main) delivery still waits for
    // runUntilIdle.
    TestScheduler scheduler(TestScheduler::Background::RealBackground);
    platform::SerialQueue queue("rx-test");
    std::thread::id ranOn;
    std::vector<int> got;
    DisposeBag bag;
    bag += Single<int>::fromCallable([&] {
        ranOn = std::this_thread::get_id();
        return 5;
    })
               .subscribeOn(schedulers::on(queue))
               .observeOn(schedulers::main())
               .subscribe([&](int v) { got.push_back(v); });
    queue.drain();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(got.empty());
    scheduler.runUntilIdle();
    EXPECT_EQ(got, (std::vector<int> { 5 }));
}

TEST(RxSchedulers, TestSchedulerRunsBackgroundWorkOnTheVirtualLoop)
{
    // Without RealBackground, background work runs on the virtual loop on the test thread. That is
    // why ranOn equals testThread.
    TestScheduler scheduler;
    const auto testThread = std::this_thread::get_id();
    std::thread::id ranOn;
    TestObserver<int> observer(Single<int>::fromCallable([&] {
        ranOn = std::this_thread::get_id();
        return 1;
    }).subscribeOn(schedulers::background()));
    EXPECT_TRUE(observer.values.empty()) << "subscription waits for the loop";
    scheduler.runUntilIdle();
    EXPECT_EQ(observer.values, (std::vector<int> { 1 }));
    EXPECT_EQ(ranOn, testThread);
}
