#pragma once

// The whole reactive-streams library.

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
