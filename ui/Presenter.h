#pragma once

#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Single.h"
#include "ui/Detachable.h"
#include "ui/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

// The logic of a screen, which it knows only through its view interface `ViewT`. Owned by its
// screen; holds the view without owning it. Main thread.
//
// Work is started with `run` (storage or network work: runs on the background queue, delivers on
// the main loop) or `observe` (a stream that already delivers on the main thread, such as a
// subject). Either binds the subscription to the current scope: while a view is attached, the
// attachment (it ends at detach, so a re-attached view is not served twice); otherwise the
// presenter's own lifetime (it ends with the presenter). Nothing is delivered once its scope has
// ended, including a result already on its way to the main loop. A failure goes to the handler
// given with the call, or else to `handleError`.
template <class ViewT>
class Presenter : public Detachable {
public:
    using View = ViewT;
    using ErrorHandler = std::function<void(const rx::Error&)>;

    Presenter() = default;
    // A presenter destroyed while attached detaches first; then its lifetime ends.
    ~Presenter() override
    {
        if (m_view)
            Presenter::detach();
        m_lifetime.end();
    }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    ViewT* view() const { return m_view; }
    bool isAttached() const { return m_view != nullptr; }

    // A new attachment replaces the old one (ending its work), then the view is set. Overrides
    // call this first, then subscribe and fill the view.
    virtual void attach(ViewT& view)
    {
        m_attachment = std::make_unique<Lifetime>();
        m_view = &view;
    }
    // The view is cleared, then the attachment ends, and with it the work started while attached.
    void detach() override
    {
        m_view = nullptr;
        m_attachment.reset();
    }

protected:
    // The scope that work started now is bound to.
    Lifetime& scope() { return m_attachment ? *m_attachment : m_lifetime; }
    // Ends with the presenter, whatever the view does.
    Lifetime& lifetime() { return m_lifetime; }

    // Background work delivered on the main loop: each value (a Single's or Maybe's one, an
    // Observable's every one, a Completable's completion) reaches `onValue`.
    template <class T, class F>
    void run(const rx::Single<T>& work, F&& onValue, ErrorHandler onError = {})
    {
        deliver<T>(work.asObservable(), true, std::forward<F>(onValue), {}, std::move(onError));
    }
    template <class T, class F>
    void run(const rx::Maybe<T>& work, F&& onValue, ErrorHandler onError = {})
    {
        deliver<T>(work.asObservable(), true, std::forward<F>(onValue), {}, std::move(onError));
    }
    template <class T, class F>
    void run(const rx::Observable<T>& work, F&& onValue, ErrorHandler onError = {})
    {
        deliver<T>(work, true, std::forward<F>(onValue), {}, std::move(onError));
    }
    void run(const rx::Completable& work, std::function<void()> onDone, ErrorHandler onError = {})
    {
        deliver<rx::Unit>(work.asObservable(), true, nullptr, std::move(onDone), std::move(onError));
    }
    // A Maybe's completion without a value reaches `onEmpty` (the completion after a value does not).
    template <class T, class F>
    void run(const rx::Maybe<T>& work, F&& onValue, std::function<void()> onEmpty, ErrorHandler onError)
    {
        // Both callbacks run on the main loop, so the flag needs no lock.
        auto valued = std::make_shared<bool>(false);
        auto value = [valued, f = std::forward<F>(onValue)](const T& v) mutable {
            *valued = true;
            if constexpr (std::is_invocable_v<decltype(f)&, const T&>)
                f(v);
            else
                f();
        };
        auto empty = [valued, f = std::move(onEmpty)] {
            if (!*valued && f)
                f();
        };
        deliver<T>(work.asObservable(), true, std::move(value), std::move(empty), std::move(onError));
    }

    // A stream that delivers on the main thread by itself, subscribed in place: a subject's
    // current value arrives before this returns.
    template <class T, class F>
    void observe(const rx::Observable<T>& stream, F&& onValue, ErrorHandler onError = {})
    {
        deliver<T>(stream, false, std::forward<F>(onValue), {}, std::move(onError));
    }

    // `observe` for a stream the presenter may end before its scope does (a timer it cancels, a
    // countdown it restarts): the subscription is handed back to be disposed early, and
    // `onCompleted` runs when the stream completes. The scope still ends it at the latest.
    template <class T, class F>
    rx::Disposable observeCancellable(const rx::Observable<T>& stream, F&& onValue, std::function<void()> onCompleted = {},
        ErrorHandler onError = {})
    {
        return deliver<T>(stream, false, std::forward<F>(onValue), std::move(onCompleted), std::move(onError));
    }

    // A callback that background work may call on any thread, such as a progress report: each call
    // is posted to the main loop and runs `f` there unless the current scope has ended by then.
    template <class F>
    auto onMainLoop(F f)
    {
        return [alive = scope().token(), f = std::move(f)](auto... args) {
            platform::RunLoop::main().post([alive, f, args...] {
                if (!alive.expired())
                    f(args...);
            });
        };
    }

    // Where the work of a composed stream runs, for pipelines handed to `observe` whose inner loads
    // must switch on the main thread (a newer load drops an older one's result there): the load on
    // the background queue, and its results back on the main loop.
    template <class Stream>
    static Stream inBackground(const Stream& work)
    {
        return work.subscribeOn(rx::schedulers::background());
    }
    template <class Stream>
    static Stream toMainLoop(const Stream& results)
    {
        return results.observeOn(rx::schedulers::main());
    }
    template <class Stream>
    static Stream inBackgroundToMainLoop(const Stream& work)
    {
        return toMainLoop(inBackground(work));
    }

    // Where a failure goes when its call named no handler: the log, then the screen's error alert
    // when its view has one. Presenters whose failures need another route override this.
    virtual void handleError(const rx::Error& error)
    {
        platform::log(std::string("Presenter: ") + error.message());
        auto* v = view();
        if (!v)
            return;
        if constexpr (requires(ViewT& view) { view.showErrorAlert(std::string()); })
            v->showErrorAlert(localized("error_try_again"));
        else if constexpr (requires(ViewT& view) { view.showError(std::string()); })
            v->showError(localized("error_try_again"));
    }

private:
    template <class T, class F>
    rx::Disposable deliver(const rx::Observable<T>& stream, bool background, F&& onValue, std::function<void()> onCompleted,
        ErrorHandler onError)
    {
        Lifetime& bound = scope();
        std::weak_ptr<const void> alive = bound.token();
        std::function<void(const T&)> next;
        if constexpr (!std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
            next = [alive, f = std::forward<F>(onValue)](const T& value) mutable {
                if (alive.expired())
                    return;
                if constexpr (std::is_invocable_v<decltype(f)&, const T&>)
                    f(value);
                else
                    f();
            };
        }
        std::function<void()> completed;
        if (onCompleted)
            completed = [alive, f = std::move(onCompleted)] {
                if (!alive.expired())
                    f();
            };
        auto failed = [alive, this, handler = std::move(onError)](const rx::Error& error) {
            if (alive.expired())
                return;
            if (handler)
                handler(error);
            else
                handleError(error);
        };
        auto source = background ? inBackgroundToMainLoop(stream) : stream;
        auto subscription = source.subscribe(std::move(next), std::move(failed), std::move(completed));
        bound.hold(subscription);
        return subscription;
    }

    ViewT* m_view = nullptr;
    std::unique_ptr<Lifetime> m_attachment;
    Lifetime m_lifetime;
};
