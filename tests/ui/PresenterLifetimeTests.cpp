/*
 * Tests how Presenter ties work to a view's attachment. ProbePresenter wraps the run, observe,
 * observeCancellable and onMainLoop helpers and records what reaches its callbacks. A
 * TestScheduler lets each test decide, with runUntilIdle, when queued work and main-loop posts
 * run. Results arrive between attach and detach; after detach or destruction, queued results are
 * dropped. Errors without a handler reach ProbeView::showErrorAlert.
 */
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/PublishSubject.h"
#include "platform/rx/TestScheduler.h"
#include "ui/Presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ProbeView {
public:
    std::vector<std::string> alerts;
    // Stands in for a screen and keeps the text of each error alert it is asked to show.
    void showErrorAlert(const std::string& text) { alerts.push_back(text); }
};

// Records what reaches it; the streams are handed in by each case.
class ProbePresenter : public Presenter<ProbeView> {
public:
    std::vector<int> values;
    std::vector<std::string> handled;
    int completions = 0;

    void load(const rx::Single<int>& work) { run(work, [this](int v) { values.push_back(v); }); }
    void load(const rx::Observable<int>& work) { run(work, [this](int v) { values.push_back(v); }); }
    void loadWithHandler(const rx::Single<int>& work)
    {
        run(work, [this](int v) { values.push_back(v); }, [this](const rx::Error& e) { handled.push_back(e.message()); });
    }
    void save(const rx::Completable& work) { run(work, [this] { ++completions; }); }
    void watch(const rx::Observable<int>& stream) { observe(stream, [this](int v) { values.push_back(v); }); }
    int empties = 0;
    void find(const rx::Maybe<int>& work)
    {
        run(work, [this](int v) { values.push_back(v); }, [this] { ++empties; }, {});
    }
    // Returns the subscription so a test can end it early with dispose.
    rx::Disposable follow(const rx::Observable<int>& stream)
    {
        return observeCancellable(stream, [this](int v) { values.push_back(v); }, [this] { ++completions; });
    }
    std::function<void(int)> progressReporter() { return onMainLoop([this](int v) { values.push_back(v); }); }
};

// Counts subscriptions in a shared counter that outlives the presenter, so a test can tell whether
// the work ever started. The Single then succeeds with value at once.
rx::Single<int> counted(std::shared_ptr<int> started, int value)
{
    return rx::Single<int>::create([started, value](rx::SingleEmitter<int> emitter) {
        ++*started;
        emitter.onSuccess(value);
    });
}

class PresenterLifetimeTest : public ::testing::Test {
protected:
    rx::TestScheduler scheduler;
    ProbeView view;
};

// The presenter is destroyed before the scheduler runs, so the queued load and the failing save
// must both be dropped: nothing subscribes and no alert is shown.
TEST_F(PresenterLifetimeTest, APresenterGoneWhileItsLoadIsInFlightRunsNothingOfIt)
{
    auto started = std::make_shared<int>(0);
    {
        ProbePresenter presenter;
        presenter.attach(view);
        presenter.load(counted(started, 7));
        presenter.save(rx::Completable::error(rx::Error("disk full")));
    }
    scheduler.runUntilIdle();
    EXPECT_EQ(*started, 0) << "the work was never started";
    EXPECT_TRUE(view.alerts.empty()) << "the failure found no presenter to report to";
}

// Value 1 is delivered while attached. Value 2 is still queued for the main loop when detach
// happens, so it never arrives.
TEST_F(PresenterLifetimeTest, AResultAlreadyOnItsWayIsDroppedOnceTheScopeEnds)
{
    rx::PublishSubject<int> source;
    ProbePresenter presenter;
    presenter.attach(view);
    presenter.load(source.asObservable());
    scheduler.runUntilIdle(); // subscribed on the background queue
    source.onNext(1);
    scheduler.runUntilIdle();
    source.onNext(2); // posted to the main loop, not yet delivered
    presenter.detach();
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.values, (std::vector<int> { 1 }));

    // Without a view, work belongs to the presenter's own lifetime and still arrives.
    presenter.load(rx::Single<int>::just(3));
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.values, (std::vector<int> { 1, 3 }));
}

// A failure given a handler reaches only that handler. One without a handler shows a single
// non-empty alert whose text is not the error message.
TEST_F(PresenterLifetimeTest, FailuresGoToTheNamedHandlerOrElseToTheScreensAlert)
{
    ProbePresenter presenter;
    presenter.attach(view);
    presenter.loadWithHandler(rx::Single<int>::error(rx::Error("locked")));
    presenter.load(rx::Single<int>::error(rx::Error("damaged")));
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.handled, (std::vector<std::string> { "locked" }));
    ASSERT_EQ(view.alerts.size(), 1u);
    EXPECT_FALSE(view.alerts.front().empty());
    EXPECT_NE(view.alerts.front(), "damaged") << "the learner reads an interface text, not the storage's message";

    presenter.save(rx::Completable::complete());
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.completions, 1);
}

// If the first observation outlived the detach, 7 would arrive twice. The second watch picks up 6
// as the subject's current value, giving exactly 5, 6, 7.
TEST_F(PresenterLifetimeTest, ObservedStreamsDeliverInPlaceAndAreNotServedTwiceAfterReattaching)
{
    rx::BehaviorSubject<int> subject(5);
    ProbePresenter presenter;
    presenter.attach(view);
    presenter.watch(subject.asObservable());
    EXPECT_EQ(presenter.values, (std::vector<int> { 5 })) << "the current value arrives before observe returns";

    presenter.detach();
    subject.onNext(6);
    presenter.attach(view);
    presenter.watch(subject.asObservable());
    subject.onNext(7);
    EXPECT_EQ(presenter.values, (std::vector<int> { 5, 6, 7 }));
}

} // namespace

// Of the two finds, just(4) gives the value 4 with no empty call, and empty() gives one empty call
// with no value.
TEST_F(PresenterLifetimeTest, AMaybeEndsInItsValueOrInItsEmptinessNeverBoth)
{
    ProbePresenter presenter;
    presenter.attach(view);
    presenter.find(rx::Maybe<int>::just(4));
    presenter.find(rx::Maybe<int>::empty());
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.values, (std::vector<int> { 4 }));
    EXPECT_EQ(presenter.empties, 1);
}

// completions ends at 1: disposing the first follow and detaching the second called no completion,
// and only onCompleted on the third did.
TEST_F(PresenterLifetimeTest, ACancellableStreamEndsWhenDisposedOrWithItsScopeAndReportsItsCompletion)
{
    rx::PublishSubject<int> source;
    ProbePresenter presenter;
    presenter.attach(view);
    auto early = presenter.follow(source.asObservable());
    source.onNext(1);
    early.dispose();
    source.onNext(2);
    EXPECT_EQ(presenter.values, (std::vector<int> { 1 }));

    (void)presenter.follow(source.asObservable());
    presenter.detach();
    source.onNext(3);
    EXPECT_EQ(presenter.values, (std::vector<int> { 1 })) << "the attachment ended it";

    presenter.attach(view);
    (void)presenter.follow(source.asObservable());
    source.onNext(4);
    source.onCompleted();
    EXPECT_EQ(presenter.values, (std::vector<int> { 1, 4 }));
    EXPECT_EQ(presenter.completions, 1);
}

// onMainLoop wraps the callback so each call is posted, not run in place. Only posts that run
// while still attached reach values, so 2 and 3 are lost.
TEST_F(PresenterLifetimeTest, AProgressCallbackRunsOnTheMainLoopOnlyWhileItsScopeLasts)
{
    ProbePresenter presenter;
    presenter.attach(view);
    auto report = presenter.progressReporter();
    report(1);
    EXPECT_TRUE(presenter.values.empty()) << "posted, not run in place";
    scheduler.runUntilIdle();
    report(2); // posted before the view goes, run after
    presenter.detach();
    report(3);
    scheduler.runUntilIdle();
    EXPECT_EQ(presenter.values, (std::vector<int> { 1 }));
}
