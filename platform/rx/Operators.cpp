#include "platform/rx/Combine.h"
#include "platform/rx/Completable.h"

namespace rx {

Observable<int64_t> timer(Duration delay, SchedulerPtr scheduler)
{
    return Observable<int64_t>(detail::makeSource<int64_t>([delay, scheduler](const ObserverPtr<int64_t>& o) {
        return scheduler->scheduleAfter(delay, [o] {
            o->onNext(0);
            o->onCompleted();
        });
    }));
}

Observable<int64_t> interval(Duration period, SchedulerPtr scheduler)
{
    return Observable<int64_t>(detail::makeSource<int64_t>([period, scheduler](const ObserverPtr<int64_t>& o) {
        return scheduler->schedulePeriodically(period, [o, tick = int64_t(0)]() mutable { o->onNext(tick++); });
    }));
}

Completable Completable::zip(std::vector<Completable> all)
{
    std::vector<Observable<Unit>> sources;
    sources.reserve(all.size());
    for (auto& c : all)
        sources.push_back(c.asObservable());
    return Completable(rx::merge(std::move(sources)));
}

} // namespace rx
