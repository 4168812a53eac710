/*
 * Implements Completable's operators over the Observable<Unit> it wraps. Each method forwards to
 * the matching operator of that stream and wraps the result again, so a Completable keeps no state
 * of its own. Combining several relies on rx::merge. Sequencing relies on detail::andThen, which
 * subscribes the second stream only once the first has completed.
 */
#include "platform/rx/Completable.h"

#include "platform/rx/Combine.h"

namespace rx {

Completable Completable::complete()
{
    // An empty stream finishes with completion alone, which is exactly a Completable's success.
    return Completable(Observable<Unit>::empty());
}

Completable Completable::error(Error e)
{
    return Completable(Observable<Unit>::error(std::move(e)));
}

Completable Completable::zip(std::vector<Completable> all)
{
    std::vector<Observable<Unit>> sources;
    // One slot per input, so the loop below never reallocates.
    sources.reserve(all.size());
    for (auto& c : all)
        sources.push_back(c.asObservable());
    // Merging serves as zip here because no source emits a value. The merged stream therefore
    // carries only the sources' completions and errors.
    return Completable(rx::merge(std::move(sources)));
}

Completable Completable::andAlso(const Completable& other) const
{
    // This is zip over a two-element list. Merge does not depend on order, so swapping this and
    // other gives the same outcome.
    return zip({ *this, other });
}

Completable Completable::andThen(const Completable& next) const
{
    // The Completable overload reaches next.m_observable directly; the header's template handles
    // next streams of other element types.
    return Completable(detail::andThen(m_observable, next.m_observable));
}

Completable Completable::doOnCompleted(std::function<void()> f) const
{
    return Completable(m_observable.doOnCompleted(std::move(f)));
}

Completable Completable::doOnError(std::function<void(const Error&)> f) const
{
    return Completable(m_observable.doOnError(std::move(f)));
}

Completable Completable::doOnSubscribe(std::function<void()> f) const
{
    return Completable(m_observable.doOnSubscribe(std::move(f)));
}

Completable Completable::doOnDispose(std::function<void()> f) const
{
    return Completable(m_observable.doOnDispose(std::move(f)));
}

Completable Completable::catchError(std::function<Completable(const Error&)> handler) const
{
    // The handler's Completable is turned back into an Observable<Unit> so the underlying
    // catchError can subscribe it in place of the failed stream.
    return Completable(m_observable.catchError([handler = std::move(handler)](const Error& e) { return handler(e).asObservable(); }));
}

Completable Completable::onErrorComplete() const
{
    return Completable(m_observable.onErrorComplete());
}

Completable Completable::retry(size_t times) const
{
    return Completable(m_observable.retry(times));
}

Completable Completable::timeout(Duration interval, SchedulerPtr scheduler, std::string message) const
{
    return Completable(m_observable.timeout(interval, std::move(scheduler), std::move(message)));
}

Completable Completable::subscribeOn(SchedulerPtr scheduler) const
{
    return Completable(m_observable.subscribeOn(std::move(scheduler)));
}

Completable Completable::observeOn(SchedulerPtr scheduler) const
{
    return Completable(m_observable.observeOn(std::move(scheduler)));
}

Disposable Completable::subscribe(std::function<void()> onCompleted, std::function<void(const Error&)> onError) const
{
    // No value callback is passed, because the stream never emits one. The underlying subscribe
    // takes onNext, onError, onCompleted in that order, so the two callbacks swap places relative
    // to this method's own parameters.
    return m_observable.subscribe(nullptr, std::move(onError), std::move(onCompleted));
}

} // namespace rx
