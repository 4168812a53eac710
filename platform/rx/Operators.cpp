#include "platform/rx/Observable.h"

#include <mutex>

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
        // On a thread pool two ticks may run at once; the lock keeps the observer's calls one at a time.
        auto lock = std::make_shared<std::mutex>();
        auto tick = std::make_shared<int64_t>(0);
        return scheduler->schedulePeriodically(period, [o, lock, tick] {
            std::lock_guard guard(*lock);
            o->onNext((*tick)++);
        });
    }));
}

} // namespace rx
