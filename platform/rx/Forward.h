#pragma once

// Forward declarations of the reactive-streams library.

namespace rx {

class Error;
struct Unit;
class Disposable;
class DisposeBag;
class Scheduler;
template <class T> class Observer;
template <class T> class Observable;
template <class T> class Single;
template <class T> class Maybe;
class Completable;
template <class T> class PublishSubject;
template <class T> class BehaviorSubject;
class TestScheduler;

} // namespace rx
