#pragma once

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Completable.h"

#include <cstdint>
#include <optional>
#include <string>

class UiCacheDefaults;

enum class RemoteConfigLastFetchStatus { NotStarted, Progress, Success, Failed };

inline bool isFinished(RemoteConfigLastFetchStatus status)
{
    return status == RemoteConfigLastFetchStatus::Success || status == RemoteConfigLastFetchStatus::Failed;
}

// A source of remote configuration values. Every value is text; the typed reads convert it:
// integers are a non-empty run of decimal digits with an optional leading sign and nothing else,
// within the type's range; a boolean is true exactly for "true" and false for any other non-empty
// text. A value that does not convert counts as absent, so the default applies.
class RemoteConfigStorage {
public:
    virtual ~RemoteConfigStorage() = default;

    virtual void fetch() = 0;
    // Starts a fetch unless one is running or one has succeeded.
    virtual void fetchIfNeeded() = 0;
    // Completes once a fetch has finished (at once when one ever has), or after `timeoutSeconds`.
    // Never fails.
    virtual rx::Completable waitForFetch(int64_t timeoutSeconds) = 0;

    virtual std::string getString(const std::string& key, const std::string& defaultValue) const;
    virtual std::optional<std::string> getOptionalString(const std::string& key) const = 0;
    virtual int64_t getInt(const std::string& key, int64_t defaultValue) const;
    virtual std::optional<int64_t> getOptionalInt(const std::string& key) const = 0;
    virtual int64_t getInt64(const std::string& key, int64_t defaultValue) const;
    virtual std::optional<int64_t> getOptionalInt64(const std::string& key) const;
    virtual bool getBool(const std::string& key, bool defaultValue) const;
    virtual std::optional<bool> getOptionalBool(const std::string& key) const = 0;

    // The shared conversions.
    static std::optional<int64_t> parseInteger(const std::string& text);
    static std::optional<bool> parseBool(const std::string& text);
};

// The common part of the two single-source storages: a fetch status, the fetched-once flag of the
// source word, and reads of one raw text per key. Raw values are read from any thread.
class SourceRemoteConfigStorage : public RemoteConfigStorage {
public:
    SourceRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, std::string sourceWord);

    void fetchIfNeeded() override;
    rx::Completable waitForFetch(int64_t timeoutSeconds) override;

    std::optional<std::string> getOptionalString(const std::string& key) const override;
    std::optional<int64_t> getOptionalInt(const std::string& key) const override;
    std::optional<bool> getOptionalBool(const std::string& key) const override;

    RemoteConfigLastFetchStatus status() const { return m_lastFetchStatus.value(); }
    rx::Observable<RemoteConfigLastFetchStatus> statusChanges() const { return m_lastFetchStatus.asObservable(); }
    const std::string& sourceWord() const { return m_sourceWord; }

protected:
    // The text for a key, or nothing.
    virtual std::optional<std::string> rawValue(const std::string& key) const = 0;
    // Whether the empty text stands for "no value" in text reads (the outside client's convention).
    virtual bool isEmptyTextAbsent() const = 0;

    void setStatus(RemoteConfigLastFetchStatus status) const { m_lastFetchStatus.onNext(status); }
    UiCacheDefaults& uiCacheDefaults() const { return m_uiCacheDefaults; }
    rx::BehaviorSubject<RemoteConfigLastFetchStatus> statusSubject() const { return m_lastFetchStatus; }

private:
    UiCacheDefaults& m_uiCacheDefaults;
    std::string m_sourceWord;
    rx::BehaviorSubject<RemoteConfigLastFetchStatus> m_lastFetchStatus { RemoteConfigLastFetchStatus::NotStarted };
};
