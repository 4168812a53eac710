/*
 * Tests for the core of the rx library: the Single, Maybe, Completable and Observable types, their
 * factories, their transforming and error-handling operators, sharing, and the disposal rules that
 * let callbacks end subscriptions while they run. Sources are mostly PublishSubjects pushed by
 * hand, so each test fixes the exact order of events and reads back what a TestObserver or a plain
 * callback recorded. A recurring check is hasObservers() on a subject, which shows whether an
 * operator released its upstream subscription after completion, error or dispose.
 */
#include "platform/rx/Rx.h"
#include "platform/rx/TestObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rx;

TEST(RxSingle, BodyRunsOncePerSubscription)
{
    int runs = 0;
    // The create body is lazy and runs once per subscribe, so runs counts subscriptions and each
    // subscription sees its own result (10, then 20).
    auto single = Single<int>::create([&](SingleEmitter<int> e) {
        ++runs;
        e.onSuccess(runs * 10);
        return Disposable();
    });
    EXPECT_EQ(runs, 0) << "creating runs nothing";

    std::vector<int> got;
    auto first = single.subscribe([&](int v) { got.push_back(v); });
    auto second = single.subscribe([&](int v) { got.push_back(v); });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(got, (std::vector<int> { 10, 20 }));
}

TEST(RxSingle, OnlyTheFirstResultOfABodyCounts)
{
    std::vector<std::string> events;
    // After the first onSuccess the emitter ignores later success and error calls, so only "ok 1"
    // is recorded.
    auto subscription = Single<int>::create([](SingleEmitter<int> e) {
        e.onSuccess(1);
        e.onSuccess(2);
        e.onError(Error("late"));
    }).subscribe([&](int v) { events.push_back("ok " + std::to_string(v)); },
        [&](const Error& e) { events.push_back("error " + e.message()); });
    EXPECT_EQ(events, (std::vector<std::string> { "ok 1" }));
}

TEST(RxSingle, ThrowingBodyOrFunctionBecomesTheErrorEvent)
{
    struct Case {
        const char* name;
        Single<int> single;
        std::string message;
    };
    // An Error or a std::exception thrown from user code arrives as the error event carrying the
    // exception's message, whether fromCallable, map or a deferred factory threw it. flatMap
    // passes on an error single returned by its function.
    const std::vector<Case> cases {
        { "fromCallable throws Error", Single<int>::fromCallable([]() -> int { throw Error("no rows"); }), "no rows" },
        { "fromCallable throws std::exception", Single<int>::fromCallable([]() -> int { throw std::runtime_error("disk"); }), "disk" },
        { "map throws", Single<int>::just(1).map([](int) -> int { throw Error("bad map"); }), "bad map" },
        { "flatMap returns error", Single<int>::just(1).flatMap([](int) { return Single<int>::error(Error("inner")); }), "inner" },
        { "deferred factory throws", Single<int>::deferred([]() -> Single<int> { throw Error("factory"); }), "factory" },
    };
    for (const auto& c : cases) {
        TestObserver<int> observer(c.single);
        EXPECT_TRUE(observer.values.empty()) << c.name;
        EXPECT_EQ(observer.errorMessage(), c.message) << c.name;
    }
}

TEST(RxSingle, MapFlatMapAndConversions)
{
    // 3 is doubled to 6, then flatMap turns it into the string "6". A single emits one value and
    // completes.
    auto single = Single<int>::just(3).map([](int v) { return v * 2; }).flatMap([](int v) {
        return Single<std::string>::just(std::to_string(v));
    });
    TestObserver<std::string> observer(single);
    EXPECT_EQ(observer.values, (std::vector<std::string> { "6" }));
    EXPECT_TRUE(observer.completed);

    bool done = false;
    // asCompletable drops the value and reports success as completion.
    auto subscription = Single<int>::just(1).asCompletable().subscribe([&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(RxSingle, CatchErrorAndOnErrorReturn)
{
    // catchError receives the error and may answer with a new single; the message "x" has size 1,
    // so 1 is emitted. onErrorReturn replaces any error with a fixed value.
    TestObserver<int> caught(Single<int>::error(Error("x")).catchError([](const Error& e) {
        return Single<int>::just(static_cast<int>(e.message().size()));
    }));
    EXPECT_EQ(caught.values, (std::vector<int> { 1 }));

    TestObserver<int> fallback(Single<int>::error(Error("x")).onErrorReturn(-1));
    EXPECT_EQ(fallback.values, (std::vector<int> { -1 }));
}

TEST(RxObservable, FromCreateMapFilterSkipTake)
{
    auto source = Observable<int>::create([](ObservableEmitter<int> e) {
        for (int i = 1; i <= 10; ++i)
            e.onNext(i);
        e.onCompleted();
    });
    // Operators apply left to right. The evens 2..10 times ten give 20..100, skip(1) drops 20, and
    // take(3) keeps 40, 60, 80 and completes without waiting for the rest.
    TestObserver<int> observer(source.filter([](int v) { return v % 2 == 0; }).map([](int v) { return v * 10; }).skip(1).take(3));
    EXPECT_EQ(observer.values, (std::vector<int> { 40, 60, 80 }));
    EXPECT_TRUE(observer.completed);
}

TEST(RxObservable, FromCallableRunsPerSubscription)
{
    int runs = 0;
    // fromCallable calls the function once per subscription, so the two observers see 1 and 2.
    auto source = Observable<int>::fromCallable([&] { return ++runs; });
    TestObserver<int> first(source);
    TestObserver<int> second(source);
    EXPECT_EQ(first.values, (std::vector<int> { 1 }));
    EXPECT_EQ(second.values, (std::vector<int> { 2 }));
    EXPECT_TRUE(second.completed);
}

TEST(RxObservable, TakeDisposesItsSourceWhenDone)
{
    PublishSubject<int> subject;
    // take(2) completes after two values and disposes its upstream, so the subject is left without
    // observers.
    TestObserver<int> observer(subject.asObservable().take(2));
    EXPECT_TRUE(subject.hasObservers());
    subject.onNext(1);
    subject.onNext(2);
    EXPECT_TRUE(observer.completed);
    EXPECT_FALSE(subject.hasObservers());
}

TEST(RxObservable, ErrorPropagatesThroughOperatorsAndSkipsTheRest)
{
    PublishSubject<int> subject;
    std::vector<std::string> events;
    // doOnError sees the error before the subscriber does. After onError the chain ignores further
    // values and the completion, and the subscription reports itself disposed.
    auto d = subject.asObservable()
                 .map([](int v) { return v + 1; })
                 .doOnError([&](const Error& e) { events.push_back("tap " + e.message()); })
                 .filter([](int) { return true; })
                 .subscribe([&](int v) { events.push_back(std::to_string(v)); },
                     [&](const Error& e) { events.push_back("error " + e.message()); },
                     [&] { events.push_back("completed"); });
    subject.onNext(1);
    subject.onError(Error("boom"));
    subject.onNext(5);
    subject.onCompleted();
    EXPECT_EQ(events, (std::vector<std::string> { "2", "tap boom", "error boom" }));
    EXPECT_TRUE(d.isDisposed());
}

TEST(RxObservable, CatchErrorSwitchesToTheFallbackStream)
{
    struct Case {
        const char* name;
        Observable<int> stream;
        std::vector<int> values;
        bool completed;
        std::string error;
    };
    // failing emits 1 and then fails on every subscription, which is why a retry repeats the 1.
    auto failing = Observable<int>::create([](ObservableEmitter<int> e) {
        e.onNext(1);
        e.onError(Error("broken"));
    });
    // retry(2) resubscribes twice after the first failure, three attempts in all, so 1 appears
    // three times before the last error passes through. If catchError's handler throws, that new
    // error replaces the original.
    const std::vector<Case> cases {
        { "catchError", failing.catchError([](const Error&) { return Observable<int>::from({ 7, 8 }); }), { 1, 7, 8 }, true, "" },
        { "onErrorReturn", failing.onErrorReturn(0), { 1, 0 }, true, "" },
        { "onErrorComplete", failing.onErrorComplete(), { 1 }, true, "" },
        { "handler rethrows", failing.catchError([](const Error& e) -> Observable<int> { throw Error("again " + e.message()); }), { 1 }, false, "again broken" },
        { "retry twice then fail", failing.retry(2), { 1, 1, 1 }, false, "broken" },
    };
    for (const auto& c : cases) {
        TestObserver<int> observer(c.stream);
        EXPECT_EQ(observer.values, c.values) << c.name;
        EXPECT_EQ(observer.completed, c.completed) << c.name;
        EXPECT_EQ(observer.errorMessage(), c.error) << c.name;
    }
}

TEST(RxObservable, RetrySucceedsOnALaterAttempt)
{
    int attempts = 0;
    // The callable fails on attempts 1 and 2 and returns 3 on the third, which retry(5) allows
    // enough resubscriptions to reach.
    auto flaky = Single<int>::fromCallable([&] {
        if (++attempts < 3)
            throw Error("try again");
        return attempts;
    });
    TestObserver<int> observer(flaky.retry(5));
    EXPECT_EQ(observer.values, (std::vector<int> { 3 }));
}

TEST(RxObservable, FlatMapMergesEveryInnerStream)
{
    PublishSubject<int> outer;
    PublishSubject<std::string> a;
    PublishSubject<std::string> b;
    // flatMap subscribes to every inner stream it is given and forwards their values as they
    // arrive, so a and b interleave.
    TestObserver<std::string> observer(outer.asObservable().flatMap([&](int v) { return v == 1 ? a.asObservable() : b.asObservable(); }));
    outer.onNext(1);
    outer.onNext(2);
    a.onNext("a1");
    b.onNext("b1");
    a.onNext("a2");
    // Outer completion alone does not end the result; it completes only after the outer and every
    // inner stream have completed.
    outer.onCompleted();
    a.onCompleted();
    EXPECT_FALSE(observer.completed) << "b still runs";
    b.onCompleted();
    EXPECT_EQ(observer.values, (std::vector<std::string> { "a1", "b1", "a2" }));
    EXPECT_TRUE(observer.completed);
}

TEST(RxObservable, FlatMapLatestDisposesThePreviousInnerStream)
{
    PublishSubject<int> outer;
    std::vector<PublishSubject<std::string>> inners(3);
    std::vector<int> disposed;
    // doOnDispose records which inner subscription flatMapLatest ended when a newer outer value
    // arrived.
    TestObserver<std::string> observer(outer.asObservable().flatMapLatest([&](int i) {
        return inners[i].asObservable().doOnDispose([&disposed, i] { disposed.push_back(i); });
    }));
    outer.onNext(0);
    inners[0].onNext("0a");
    // A new outer value disposes the previous inner subscription, so values pushed later into
    // inner 0 or 1 are dropped.
    outer.onNext(1);
    EXPECT_EQ(disposed, (std::vector<int> { 0 }));
    EXPECT_FALSE(inners[0].hasObservers());
    inners[0].onNext("0b (late)");
    inners[1].onNext("1a");
    outer.onNext(2);
    inners[1].onNext("1b (late)");
    inners[2].onNext("2a");
    // As with flatMap, after the outer completes the result still waits for the current inner
    // stream to complete.
    outer.onCompleted();
    EXPECT_FALSE(observer.completed) << "the latest inner stream still runs";
    inners[2].onCompleted();
    EXPECT_EQ(observer.values, (std::vector<std::string> { "0a", "1a", "2a" }));
    EXPECT_TRUE(observer.completed);
}

TEST(RxObservable, FlatMapLatestDropsTheReplyOfASupersededSingle)
{
    PublishSubject<std::string> query;
    std::vector<SingleEmitter<std::string>> pending;
    // Each lookup stores its emitter in pending instead of answering, so the test decides when and
    // in which order the replies arrive.
    auto lookup = [&](const std::string& q) {
        return Single<std::string>::create([&pending](SingleEmitter<std::string> e) { pending.push_back(e); }).map([q](const std::string& r) {
            return q + ":" + r;
        });
    };
    TestObserver<std::string> observer(query.asObservable().flatMapLatest(lookup));
    query.onNext("ha");
    query.onNext("hau");
    ASSERT_EQ(pending.size(), 2u);
    // The second query disposed the first lookup's emitter, so its "Hase" reply is ignored even
    // though it arrives after "Haus".
    EXPECT_TRUE(pending[0].isDisposed());
    pending[1].onSuccess("Haus");
    pending[0].onSuccess("Hase");
    EXPECT_EQ(observer.values, (std::vector<std::string> { "hau:Haus" }));
}

TEST(RxObservable, ConcatMapRunsInnerStreamsOneAfterAnother)
{
    PublishSubject<int> outer;
    std::vector<PublishSubject<int>> inners(2);
    // concatMap subscribes to the next inner stream only after the current one completes. An outer
    // completion that comes earlier does not end the result while inner 1 still runs.
    TestObserver<int> observer(outer.asObservable().concatMap([&](int i) { return inners[i].asObservable(); }));
    outer.onNext(0);
    outer.onNext(1);
    inners[1].onNext(99); // not subscribed yet
    inners[0].onNext(1);
    inners[0].onCompleted();
    inners[1].onNext(2);
    outer.onCompleted();
    inners[1].onCompleted();
    EXPECT_EQ(observer.values, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(observer.completed);
}

TEST(RxObservable, DistinctUntilChangedAndStartWith)
{
    // distinctUntilChanged drops only consecutive repeats, so the later 1 passes again; startWith
    // puts 0 in front.
    TestObserver<int> observer(Observable<int>::from({ 1, 1, 2, 2, 2, 1, 3, 3 }).distinctUntilChanged().startWith(0));
    EXPECT_EQ(observer.values, (std::vector<int> { 0, 1, 2, 1, 3 }));
}

TEST(RxObservable, FirstWhereAndAsSingle)
{
    struct Case {
        const char* name;
        Maybe<int> maybe;
        std::vector<int> values;
        bool completedEmpty;
    };
    // first and firstWhere yield a Maybe that completes empty, rather than failing, when there is
    // no element or no match.
    const std::vector<Case> cases {
        { "first of many", Observable<int>::from({ 4, 5 }).first(), { 4 }, false },
        { "first of none", Observable<int>::empty().first(), {}, true },
        { "firstWhere", Observable<int>::from({ 1, 6, 8 }).firstWhere([](int v) { return v > 5; }), { 6 }, false },
        { "firstWhere no match", Observable<int>::from({ 1, 2 }).firstWhere([](int v) { return v > 5; }), {}, true },
    };
    for (const auto& c : cases) {
        std::vector<int> values;
        bool empty = false;
        // The third callback runs on empty completion and must not run when a value was emitted.
        auto subscription = c.maybe.subscribe([&](int v) { values.push_back(v); }, nullptr, [&] { empty = true; });
        EXPECT_EQ(values, c.values) << c.name;
        EXPECT_EQ(empty, c.completedEmpty) << c.name;
    }

    // asSingle requires exactly one element and fails with a message for none or for more than
    // one, while firstOrError takes the first of several.
    TestObserver<int> none(Observable<int>::empty().asSingle());
    EXPECT_EQ(none.errorMessage(), "sequence contains no elements");
    TestObserver<int> two(Observable<int>::from({ 1, 2 }).asSingle());
    EXPECT_EQ(two.errorMessage(), "sequence contains more than one element");
    TestObserver<int> firstOfTwo(Observable<int>::from({ 1, 2 }).firstOrError());
    EXPECT_EQ(firstOfTwo.values, (std::vector<int> { 1 }));
}

TEST(RxMaybe, DefaultsAndSwitches)
{
    // defaultIfEmpty and switchIfEmpty act only on an empty Maybe, and a fromCallable returning an
    // empty optional counts as empty. Filtering a single whose value fails the test gives a result
    // that only completes.
    TestObserver<int> empty(Maybe<int>::empty().defaultIfEmpty(9));
    EXPECT_EQ(empty.values, (std::vector<int> { 9 }));
    TestObserver<int> value(Maybe<int>::just(1).switchIfEmpty(Single<int>::just(9)));
    EXPECT_EQ(value.values, (std::vector<int> { 1 }));
    TestObserver<int> callable(Maybe<int>::fromCallable([] { return std::optional<int>(); }).defaultIfEmpty(5));
    EXPECT_EQ(callable.values, (std::vector<int> { 5 }));
    TestObserver<int> filtered(Single<int>::just(3).filter([](int v) { return v > 3; }).asObservable());
    EXPECT_TRUE(filtered.values.empty());
    EXPECT_TRUE(filtered.completed);
}

TEST(RxCompletable, AndThenRunsInOrderAndStopsAtAnError)
{
    std::vector<std::string> steps;
    // fromAction runs its action at subscription, so steps records the order in which andThen
    // subscribes.
    auto step = [&](std::string name) { return Completable::fromAction([&steps, name] { steps.push_back(name); }); };
    TestObserver<int> observer(step("a").andThen(step("b")).andThen(Single<int>::fromCallable([&] {
        steps.push_back("c");
        return 3;
    })));
    EXPECT_EQ(steps, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(observer.values, (std::vector<int> { 3 }));

    steps.clear();
    std::string error;
    // Once a step fails, andThen does not subscribe to later steps: "never" is not recorded and
    // the error reaches the subscriber.
    auto subscription = step("a").andThen(Completable::error(Error("stop"))).andThen(step("never")).subscribe([] { }, [&](const Error& e) { error = e.message(); });
    EXPECT_EQ(steps, (std::vector<std::string> { "a" }));
    EXPECT_EQ(error, "stop");
}

TEST(RxCompletable, ZipCompletesWhenBothCompleteAndFailsOnTheFirstError)
{
    PublishSubject<Unit> a;
    PublishSubject<Unit> b;
    bool done = false;
    // Completable::zip completes only after every member has completed.
    auto subscription = Completable::zip({ Completable(a.asObservable()), Completable(b.asObservable()) }).subscribe([&] { done = true; });
    a.onCompleted();
    EXPECT_FALSE(done);
    b.onCompleted();
    EXPECT_TRUE(done);

    PublishSubject<Unit> c;
    PublishSubject<Unit> d;
    std::string error;
    // andAlso runs both completables. An error from either fails the result and ends the other
    // subscription.
    auto failing = Completable(c.asObservable()).andAlso(Completable(d.asObservable())).subscribe(nullptr, [&](const Error& e) { error = e.message(); });
    c.onError(Error("c failed"));
    EXPECT_EQ(error, "c failed");
    EXPECT_FALSE(d.hasObservers()) << "the other one ends with the error";
}

TEST(RxCompletable, CatchToComplete)
{
    bool done = false;
    // onErrorComplete turns an error into completion.
    auto subscription = Completable::error(Error("x")).onErrorComplete().subscribe([&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(RxDisposal, DisposingTheBagEndsEverySubscription)
{
    PublishSubject<int> subject;
    std::vector<int> got;
    {
        // disposedBy and += both put a subscription into the bag. dispose() ends those held so far
        // but leaves the bag usable, and the destructor ends what was added afterwards. That
        // leaves 1 and -1, then 300, and 4 unseen.
        DisposeBag bag;
        subject.subscribe([&](int v) { got.push_back(v); }).disposedBy(bag);
        subject.asObservable().map([](int v) { return -v; }).subscribe([&](int v) { got.push_back(v); }).disposedBy(bag);
        subject.onNext(1);
        bag.dispose();
        subject.onNext(2);
        EXPECT_FALSE(subject.hasObservers());
        bag += subject.subscribe([&](int v) { got.push_back(v * 100); });
        subject.onNext(3);
    } // the destructor ends the last one
    subject.onNext(4);
    EXPECT_EQ(got, (std::vector<int> { 1, -1, 300 }));
    EXPECT_FALSE(subject.hasObservers());
}

TEST(RxDisposal, ACallbackMayDisposeItsOwnAndOtherSubscriptionsDuringDelivery)
{
    PublishSubject<int> subject;
    std::vector<std::string> got;
    Disposable first;
    Disposable second;
    // While 1 is being delivered, the first callback disposes itself and the second, which has not
    // run yet. The disposed second must be skipped for this value, and nothing is delivered later,
    // leaving only "first 1".
    first = subject.subscribe([&](int v) {
        got.push_back("first " + std::to_string(v));
        first.dispose();
        second.dispose();
    });
    second = subject.subscribe([&](int v) { got.push_back("second " + std::to_string(v)); });
    subject.onNext(1);
    subject.onNext(2);
    EXPECT_EQ(got, (std::vector<std::string> { "first 1" }));
}

TEST(RxDisposal, DisposingEndsTheBodyWork)
{
    bool ended = false;
    // The Disposable returned by the body is kept until the subscription is disposed, and
    // disposing the subscription runs its action.
    auto d = Observable<int>::create([&](ObservableEmitter<int>) { return Disposable::create([&] { ended = true; }); }).subscribe([](int) { });
    EXPECT_FALSE(ended);
    d.dispose();
    EXPECT_TRUE(ended);
}

TEST(RxDisposal, WeakCaptureDoesNothingOnceTheOwnerIsGone)
{
    struct Presenter {
        int seen = 0;
    };
    PublishSubject<int> subject;
    DisposeBag bag;
    auto presenter = std::make_shared<Presenter>();
    std::weak_ptr<Presenter> weak = presenter;
    // Capturing only a weak_ptr keeps the subscription from owning the presenter; once the
    // presenter is gone, lock() fails and the callback does nothing.
    subject.subscribe([weak](int v) {
        if (auto p = weak.lock())
            p->seen += v;
    }).disposedBy(bag);
    subject.onNext(2);
    EXPECT_EQ(presenter->seen, 2);
    presenter.reset();
    subject.onNext(3); // no crash, nothing to do
}

TEST(RxDisposal, SubscriptionsReleaseTheirCallbacksWhenFinished)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weak = token;
    PublishSubject<int> subject;
    // The callback holds the last reference to token until dispose releases the callback.
    auto d = subject.subscribe([token](int) { });
    token.reset();
    EXPECT_FALSE(weak.expired());
    d.dispose();
    EXPECT_TRUE(weak.expired());
}

TEST(RxDisposal, DoOnSubscribeAndDoOnDispose)
{
    std::vector<std::string> events;
    PublishSubject<int> subject;
    // doOnSubscribe fires on subscribe and doOnDispose fires once; the second dispose() has no
    // effect.
    auto d = subject.asObservable()
                 .doOnSubscribe([&] { events.push_back("subscribe"); })
                 .doOnDispose([&] { events.push_back("dispose"); })
                 .subscribe([&](int v) { events.push_back(std::to_string(v)); });
    subject.onNext(1);
    d.dispose();
    d.dispose();
    EXPECT_EQ(events, (std::vector<std::string> { "subscribe", "1", "dispose" }));
}

TEST(RxObservable, ShareRunsTheSourceOnceForOverlappingSubscribers)
{
    int subscriptions = 0;
    PublishSubject<int> subject;
    // share keeps one upstream subscription while anyone is subscribed, so b joins the running
    // stream and misses 1. Once the last subscriber leaves, a new subscriber resubscribes
    // upstream, bringing the count to 2.
    auto shared = subject.asObservable().doOnSubscribe([&] { ++subscriptions; }).share();
    TestObserver<int> a(shared);
    subject.onNext(1);
    TestObserver<int> b(shared);
    subject.onNext(2);
    EXPECT_EQ(subscriptions, 1);
    EXPECT_EQ(a.values, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(b.values, (std::vector<int> { 2 }));
    a.dispose();
    b.dispose();
    EXPECT_FALSE(subject.hasObservers()) << "the last subscriber ends the shared subscription";
    TestObserver<int> c(shared);
    EXPECT_EQ(subscriptions, 2);
}

TEST(RxObservable, ShareReplayGivesANewSubscriberTheLatestValues)
{
    PublishSubject<int> subject;
    // shareReplay(1) hands a late subscriber the last value, and completion reaches every
    // subscriber.
    auto shared = subject.asObservable().shareReplay(1);
    TestObserver<int> a(shared);
    subject.onNext(1);
    subject.onNext(2);
    TestObserver<int> b(shared);
    EXPECT_EQ(b.values, (std::vector<int> { 2 }));
    subject.onCompleted();
    EXPECT_TRUE(a.completed);
    EXPECT_TRUE(b.completed);
}

// A presenter keeps its bag as its last member; a callback may destroy the presenter (and so the bag
// and the very subscription that is running) without touching freed memory, and nothing of it is
// called afterwards.
TEST(RxDisposal, ACallbackMayDestroyTheObjectThatOwnsItsSubscription)
{
    struct Presenter {
        explicit Presenter(const PublishSubject<int>& events, std::unique_ptr<Presenter>& owner, std::vector<int>& seen)
        {
            events.asObservable().map([](int v) { return v * 2; }).subscribe([&owner, &seen](int v) {
                seen.push_back(v);
                if (v == 4)
                    owner.reset(); // destroys this presenter, its bag and this subscription
            }).disposedBy(bag);
            // This second subscription must receive each value after the first one, as the
            // recorded order 2, -1 shows.
            events.asObservable().observeOn(schedulers::immediate()).subscribe([&seen](int v) { seen.push_back(-v); }).disposedBy(bag);
        }
        DisposeBag bag; // last member
    };
    PublishSubject<int> events;
    std::vector<int> seen;
    std::unique_ptr<Presenter> presenter;
    presenter = std::make_unique<Presenter>(events, presenter, seen);
    // Input 1 yields 2, then -1. Input 2 yields 4, which destroys the presenter before the second
    // subscription can see -2, and input 3 reaches nobody.
    events.onNext(1);
    events.onNext(2);
    EXPECT_EQ(presenter, nullptr);
    events.onNext(3);
    EXPECT_EQ(seen, (std::vector<int> { 2, -1, 4 })) << "the second subscription ended with the presenter";
    EXPECT_FALSE(events.hasObservers());
}

// The last reference to an object may sit in a subscription's callback; when the subscription ends,
// the object's destructor disposes its bag, which holds that same subscription.
TEST(RxDisposal, ReleasingTheLastReferenceFromACallbackThatOwnsTheSubscription)
{
    struct Holder {
        DisposeBag bag;
    };
    PublishSubject<int> subject;
    auto holder = std::make_shared<Holder>();
    std::weak_ptr<Holder> weak = holder;
    // The callback captures holder by value while the subscription sits in holder's own bag, a
    // cycle that only the end of the subscription breaks.
    subject.subscribe([holder](int) { }).disposedBy(holder->bag);
    holder.reset(); // now only the callback keeps it alive
    EXPECT_FALSE(weak.expired());
    subject.onCompleted(); // ends the subscription, drops the callback, destroys the holder and its bag
    EXPECT_TRUE(weak.expired());
}

TEST(RxCreate, EmittersOfEachKind)
{
    // A MaybeEmitter offers both a value and an empty completion.
    TestObserver<int> maybeValue(Maybe<int>::create([](MaybeEmitter<int> e) { e.onSuccess(1); }));
    TestObserver<int> maybeEmpty(Maybe<int>::create([](MaybeEmitter<int> e) { e.onCompleted(); }));
    EXPECT_EQ(maybeValue.values, (std::vector<int> { 1 }));
    EXPECT_TRUE(maybeEmpty.values.empty());
    EXPECT_TRUE(maybeEmpty.completed);

    int runs = 0;
    // After onCompleted the emitter ignores onError, so each of the two subscriptions completes
    // without an error.
    auto completable = Completable::create([&](CompletableEmitter e) {
        ++runs;
        e.onCompleted();
        e.onError(Error("ignored after completion"));
    });
    TestObserver<Unit> first(completable);
    TestObserver<Unit> second(completable);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(second.completed);
    EXPECT_FALSE(second.error);

    // Fire and forget: no callbacks at all.
    int fired = 0;
    // Subscribing without callbacks still runs the callable, exactly once.
    auto subscription = Single<int>::fromCallable([&] { return ++fired; }).subscribe();
    EXPECT_EQ(fired, 1);
}
