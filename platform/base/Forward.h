#pragma once

// Forward declarations of platform/base, for headers that only pass these types around.
namespace platform {

class AppFolders;
class BackgroundPool;
class Bundle;
class Calendar;
class Cancellable;
class Clock;
class Executor;
class NotificationCenter;
class ObserverToken;
class PreferenceStore;
class PreferenceValue;
class RandomSource;
class RunLoop;
class SerialQueue;
class ThreadExecutor;
class VirtualClock;
class VirtualTime;
struct DateParts;
struct FileStatus;
struct Notification;
struct TimeOfDay;

namespace text {
class Regex;
struct RegexMatch;
} // namespace text

} // namespace platform
