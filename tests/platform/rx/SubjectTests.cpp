/*
 * Checks what PublishSubject and BehaviorSubject hand to subscribers, read through TestObserver's
 * recorded values, completion flag and error message. ReplayRules drives one script from a table:
 * emit 1 and 2, maybe end, subscribe, then emit 3. The other tests cover a single terminal event
 * shared by all subscribers, forwarding a stream into a subject, and handlers that subscribe, emit
 * or destroy the subject during delivery.
 */
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/PublishSubject.h"
#include "platform/rx/TestObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace rx;

// What a subscriber gets when it subscribes at a given moment of a subject's life.
TEST(RxSubjects, ReplayRules)
{
    enum class End { None, Completed, Failed };
    // Each row names a subject kind and how it ended before subscription, with the values,
    // completion and error the late subscriber must see.
    struct Case {
        const char* name;
        bool behavior;
        End endBeforeSubscribe;
        std::vector<int> values;
        bool completed;
        std::string error;
    };
    const std::vector<Case> cases {
        { "publish gives no earlier value", false, End::None, { 3 }, false, "" },
        { "behavior replays the latest value", true, End::None, { 2, 3 }, false, "" },
        { "publish after completion: completion only", false, End::Completed, {}, true, "" },
        { "behavior after completion: completion only", true, End::Completed, {}, true, "" },
        { "publish after error: error only", false, End::Failed, {}, false, "gone" },
        { "behavior after error: error only", true, End::Failed, {}, false, "gone" },
    };
    for (const auto& c : cases) {
        PublishSubject<int> publish;
        BehaviorSubject<int> behavior(0);
        // Only the subject picked by c.behavior is fed. The other subject is built each round but
        // stays untouched.
        auto emit = [&](int v) { c.behavior ? behavior.onNext(v) : publish.onNext(v); };
        emit(1);
        emit(2);
        if (c.endBeforeSubscribe == End::Completed)
            c.behavior ? behavior.onCompleted() : publish.onCompleted();
        if (c.endBeforeSubscribe == End::Failed)
            c.behavior ? behavior.onError(Error("gone")) : publish.onError(Error("gone"));
        // Example for "behavior replays the latest value": after 1 and 2 the BehaviorSubject holds
        // 2, so the new observer gets 2 at once and then 3, giving {2, 3}. Once the subject has
        // ended, emit(3) adds nothing.
        TestObserver<int> observer(c.behavior ? behavior.asObservable() : publish.asObservable());
        emit(3);
        EXPECT_EQ(observer.values, c.values) << c.name;
        EXPECT_EQ(observer.completed, c.completed) << c.name;
        EXPECT_EQ(observer.errorMessage(), c.error) << c.name;
    }
}

TEST(RxSubjects, BehaviorHoldsItsValueAndInitialValueReplays)
{
    BehaviorSubject<std::string> subject("start");
    TestObserver<std::string> observer(subject.asObservable());
    subject.onNext("next");
    EXPECT_EQ(observer.values, (std::vector<std::string> { "start", "next" }));
    EXPECT_EQ(subject.value(), "next");
    // After completion, onNext is ignored and value() keeps reporting the last value, "next".
    subject.onCompleted();
    subject.onNext("ignored");
    EXPECT_EQ(subject.value(), "next");
    EXPECT_TRUE(observer.completed);
}

TEST(RxSubjects, TerminalEventReachesEverySubscriberOnce)
{
    PublishSubject<int> subject;
    TestObserver<int> a(subject.asObservable());
    TestObserver<int> b(subject.asObservable());
    // Only the first terminal event counts: the second error and the completion are dropped, and
    // both observers see "x". After that terminal event the subject holds no observers.
    subject.onError(Error("x"));
    subject.onError(Error("y"));
    subject.onCompleted();
    EXPECT_EQ(a.errorMessage(), "x");
    EXPECT_EQ(b.errorMessage(), "x");
    EXPECT_FALSE(a.completed);
    EXPECT_FALSE(subject.hasObservers());
}

TEST(RxSubjects, HandlerMaySubscribeAndEmitDuringDelivery)
{
    PublishSubject<int> subject;
    std::vector<std::pair<char, int>> got;
    DisposeBag bag;
    // The nested subscribe and onNext(2) run while 1 is still being delivered. 'b' joins before 2
    // and receives it, but never sees 1, and 'a' gets 2 before 'b' does.
    bag += subject.subscribe([&](int v) {
        got.emplace_back('a', v);
        if (v == 1) {
            bag += subject.subscribe([&](int w) { got.emplace_back('b', w); });
            subject.onNext(2);
        }
    });
    subject.onNext(1);
    EXPECT_EQ(got, (std::vector<std::pair<char, int>> { { 'a', 1 }, { 'a', 2 }, { 'b', 2 } }));
}

TEST(RxSubjects, SubjectAsObserverForwardsAStream)
{
    BehaviorSubject<int> subject(0);
    // Observable::from pushes 1 then 2 through the subject's observer side, so the subject's
    // latest value ends at 2.
    auto subscription = Observable<int>::from({ 1, 2 }).subscribe(subject.asObserver());
    EXPECT_EQ(subject.value(), 2);
}

TEST(RxSubjects, AHandlerMayDestroyTheSubjectDuringDelivery)
{
    auto subject = std::make_unique<BehaviorSubject<int>>(0);
    std::vector<int> got;
    DisposeBag bag;
    // Each subscribe replays the initial 0, giving 0, 0. The first handler then destroys the
    // subject while delivering 1, yet the second handler still receives 1 and records 10.
    bag += subject->subscribe([&](int v) {
        got.push_back(v);
        if (v == 1)
            subject.reset();
    });
    bag += subject->subscribe([&](int v) { got.push_back(v * 10); });
    subject->onNext(1);
    EXPECT_EQ(subject, nullptr);
    EXPECT_EQ(got, (std::vector<int> { 0, 0, 1, 10 }));
}
