/*
 * Provides the shared typed reads of remote configuration on top of each source's text reads, plus
 * the fetch-status handling common to single-source storages. The default getters wrap the
 * optional reads with value_or. SourceRemoteConfigStorage implements the optional reads over a
 * subclass's rawValue and tracks fetches in a status subject. waitForFetch watches that subject
 * until a fetch finishes, then records in the UI cache that this source word has fetched once.
 */
#include "core/RemoteConfigStorage.h"

#include "core/UiCacheDefaults.h"
#include "platform/base/Text.h"
#include "platform/rx/Observable.h"

std::optional<int64_t> RemoteConfigStorage::parseInteger(const std::string& text)
{
    return platform::text::parseInteger(text);
}

std::optional<bool> RemoteConfigStorage::parseBool(const std::string& text)
{
    // Empty text is absent, so the default applies. Any other text is true only when it is exactly
    // "true"; "True" or "1" reads as false.
    if (text.empty())
        return std::nullopt;
    return text == "true";
}

std::string RemoteConfigStorage::getString(const std::string& key, const std::string& defaultValue) const
{
    return getOptionalString(key).value_or(defaultValue);
}

int64_t RemoteConfigStorage::getInt(const std::string& key, int64_t defaultValue) const
{
    return getOptionalInt(key).value_or(defaultValue);
}

int64_t RemoteConfigStorage::getInt64(const std::string& key, int64_t defaultValue) const
{
    return getOptionalInt64(key).value_or(defaultValue);
}

std::optional<int64_t> RemoteConfigStorage::getOptionalInt64(const std::string& key) const
{
    // The machine word is 64 bits wide here, so both integer reads are one.
    return getOptionalInt(key);
}

bool RemoteConfigStorage::getBool(const std::string& key, bool defaultValue) const
{
    return getOptionalBool(key).value_or(defaultValue);
}

SourceRemoteConfigStorage::SourceRemoteConfigStorage(UiCacheDefaults& uiCacheDefaults, std::string sourceWord)
    : m_uiCacheDefaults(uiCacheDefaults)
    , m_sourceWord(std::move(sourceWord))
{
}

void SourceRemoteConfigStorage::fetchIfNeeded()
{
    const auto current = status();
    // A failed or never-started fetch is started again; one in progress or already successful is
    // left alone.
    if (current == RemoteConfigLastFetchStatus::Progress || current == RemoteConfigLastFetchStatus::Success)
        return;
    fetch();
}

rx::Completable SourceRemoteConfigStorage::waitForFetch(int64_t timeoutSeconds)
{
    UiCacheDefaults* cache = &m_uiCacheDefaults;
    const std::string source = m_sourceWord;
    auto subject = m_lastFetchStatus;
    // Deferred, so the fetched-once flag is checked at subscription time, not when waitForFetch is
    // called.
    return rx::Completable::deferred([cache, source, subject, timeoutSeconds] {
        if (cache->isRemoteConfigFetchedOnce(source))
            return rx::Completable::complete();
        // The behaviour subject replays its current value, so a fetch that has already finished
        // counts at once; take(1) completes on the first Success or Failed.
        auto finished = subject.asObservable()
                            .filter([](RemoteConfigLastFetchStatus s) { return isFinished(s); })
                            .take(1)
                            .ignoreElements()
                            .doOnCompleted([cache, source] { cache->setRemoteConfigFetchedOnce(source); });
        // onErrorComplete turns a timeout into completion, so callers never see an error. The
        // fetched-once flag is set only when a fetch really finished, not on timeout.
        return finished.timeout(platform::seconds(static_cast<double>(timeoutSeconds)), rx::schedulers::background()).onErrorComplete();
    });
}

std::optional<std::string> SourceRemoteConfigStorage::getOptionalString(const std::string& key) const
{
    auto value = rawValue(key);
    // The empty-text rule applies only where the source declares it; otherwise an empty text
    // reaches callers as "".
    if (value && value->empty() && isEmptyTextAbsent())
        return std::nullopt;
    return value;
}

std::optional<int64_t> SourceRemoteConfigStorage::getOptionalInt(const std::string& key) const
{
    auto value = rawValue(key);
    // For integers, empty text counts as absent in every source, before any parsing.
    if (!value || value->empty())
        return std::nullopt;
    return parseInteger(*value);
}

std::optional<bool> SourceRemoteConfigStorage::getOptionalBool(const std::string& key) const
{
    auto value = rawValue(key);
    if (!value)
        return std::nullopt;
    return parseBool(*value);
}
