#pragma once

// The reactive-streams library: include this for all of it.
//
//   Single<T>       one value or an error            (reads, edits with a result)
//   Maybe<T>        a value, nothing, or an error    (optional lookups)
//   Completable     completion or an error           (edits without a result)
//   Observable<T>   any number of values, then completion or an error
//   PublishSubject<T>, BehaviorSubject<T>            hot streams a class emits into
//   Disposable, DisposeBag                           ending subscriptions
//   schedulers::main(), background(), immediate()    where work and delivery run
//
// Types are erased: every operator returns a plain Single / Maybe / Completable / Observable, so a
// stream can be stored in a member or returned from an interface without naming its operators.
// Errors are rx::Error, a message text.
//
// Lifetimes. An object that subscribes keeps a DisposeBag as its LAST member; the bag ends every
// subscription before the rest of the object is destroyed. Callbacks capture a weak reference to
// their object (std::weak_ptr or a weak guard) and do nothing once it is gone; a raw `this` capture
// is fine only where `this` owns the bag holding that subscription. A disposed subscription never
// calls back, also when the disposal races with a delivery on another thread: dispose() waits for a
// callback already running on another thread (and may be called from inside the callback itself).
//
// Threads. Work is subscribed on schedulers::background() and results observed on schedulers::main():
//
//     repository.wordsSingle(id)
//         .subscribeOn(rx::schedulers::background())
//         .observeOn(rx::schedulers::main())
//         .subscribe([weak](const Words& words) { if (auto self = weak.lock()) self->show(words); },
//                    [weak](const rx::Error& e) { ... })
//         .disposedBy(m_bag);
//
// Operators that take values from several sources (merge, combineLatest, zip, flatMap ...) serialise
// their downstream calls. Subjects serialise their emissions but are meant for the main thread.
//
// Time. Timed operators (debounce, throttle, timeout, timer, interval) take a scheduler, by default
// the main one, and count on the main run loop's clock. Tests use rx::TestScheduler
// (platform/rx/TestScheduler.h): virtual time for rx and the rest of the app together.

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Error.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Observable.h"
#include "platform/rx/PublishSubject.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Single.h"
