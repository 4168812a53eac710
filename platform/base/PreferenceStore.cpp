/*
 * Keeps each store's settings in a mutex-guarded sorted map and mirrors them to a JSON file. The
 * constructor and reload() run load(), which decodes each top-level key with decode(), or starts
 * empty when the file is unreadable or corrupt and then either moves it aside or sets
 * keepsFileUntouched, which turns every later save() into a logged no-op until a load succeeds.
 * set(), remove() and removeAll() change the map and call save() under the same lock, and save()
 * re-encodes the whole map with encode(). The process-wide standard and secrets stores are built
 * lazily, and replaced ones are kept in g_retired.
 */
#include "platform/base/PreferenceStore.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Base64.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace fs = std::filesystem;
using nlohmann::json;

namespace platform {

namespace preference {

// A boolean reads as itself, and an integer or double reads as a boolean only when it is exactly 0
// or 1: 1 and 1.0 give true, while 2, 0.5 and any text give nullopt.
std::optional<bool> toBool(const PreferenceValue& v)
{
    if (auto b = v.boolValue())
        return *b;
    if (auto i = v.intValue()) {
        if (*i == 0 || *i == 1)
            return *i == 1;
        return std::nullopt;
    }
    if (auto d = v.doubleValue()) {
        if (*d == 0.0 || *d == 1.0)
            return *d == 1.0;
    }
    return std::nullopt;
}

std::optional<int64_t> toInt64(const PreferenceValue& v)
{
    if (auto i = v.intValue())
        return *i;
    if (auto b = v.boolValue())
        return *b ? 1 : 0;
    if (auto d = v.doubleValue()) {
        // 2^63 itself is not representable as int64; everything in [-2^63, 2^63) is.
        constexpr double kLimit = 9223372036854775808.0;
        // The range check comes before the cast because converting a double outside the int64
        // range is undefined behaviour. For example, 3.0 gives 3, while 3.5, NaN and infinity give
        // nullopt.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -kLimit && *d < kLimit)
            return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

// An integer reads as a double only when the conversion loses nothing. 2^53+1 becomes the double
// 2^53, which converts back to a different integer, so it gives nullopt.
std::optional<double> toDouble(const PreferenceValue& v)
{
    if (auto d = v.doubleValue())
        return *d;
    if (auto b = v.boolValue())
        return *b ? 1.0 : 0.0;
    if (auto i = v.intValue()) {
        const double d = static_cast<double>(*i);
        constexpr double kLimit = 9223372036854775808.0;
        // INT64_MAX rounds to the double 2^63, and casting that back would overflow, so d < kLimit
        // rejects it before the round-trip cast.
        if (d < kLimit && static_cast<int64_t>(d) == *i)
            return d;
    }
    return std::nullopt;
}

// The value must survive the trip to float unchanged. 0.5 passes, while 0.1 becomes a different
// float and gives nullopt.
std::optional<float> toFloat(const PreferenceValue& v)
{
    auto d = toDouble(v);
    if (!d)
        return std::nullopt;
    // NaN never compares equal to itself, so without this step it would fail the round-trip test
    // below.
    if (std::isnan(*d))
        return std::numeric_limits<float>::quiet_NaN();
    const float f = static_cast<float>(*d);
    if (static_cast<double>(f) != *d)
        return std::nullopt;
    return f;
}

} // namespace preference

namespace {

// The file: one JSON object of key → value. Booleans, integers, doubles, texts and arrays are the
// JSON kinds; bytes are {"$bytes": "<base64>"}; map keys starting with "$" get one more "$" so no
// map is read as bytes.
constexpr const char* kBytesKey = "$bytes";

// Only a leading "$" is doubled: "$bytes" becomes "$$bytes", "$" becomes "$$", and "a" and "" are
// unchanged. unescapeKey strips exactly one "$" from keys that start with "$$", so the pair
// round-trips.
std::string escapeKey(const std::string& key)
{
    return !key.empty() && key[0] == '$' ? "$" + key : key;
}

std::string unescapeKey(const std::string& key)
{
    return key.size() >= 2 && key[0] == '$' && key[1] == '$' ? key.substr(1) : key;
}

// Encodes recursively. Non-finite doubles become one-member objects {"$double": "nan" | "inf" |
// "-inf"}, which decode() turns back into doubles. Key escaping keeps a map's own "$double" or
// "$bytes" key from being read as one of these forms.
json encode(const PreferenceValue& v)
{
    switch (v.type()) {
    case PreferenceValue::Type::Bool:
        return *v.boolValue();
    case PreferenceValue::Type::Int:
        return *v.intValue();
    case PreferenceValue::Type::Double: {
        const double d = *v.doubleValue();
        if (!std::isfinite(d)) // JSON has no literal for these
            return json { { "$double", std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf") } };
        return d;
    }
    case PreferenceValue::Type::String:
        return *v.stringValue();
    case PreferenceValue::Type::Bytes:
        return json { { kBytesKey, base64::encode(*v.bytesValue()) } };
    case PreferenceValue::Type::List: {
        json array = json::array();
        for (const auto& item : *v.listValue())
            array.push_back(encode(item));
        return array;
    }
    case PreferenceValue::Type::Map: {
        json object = json::object();
        for (const auto& [key, item] : *v.mapValue())
            object[escapeKey(key)] = encode(item);
        return object;
    }
    }
    // Reached only for a Type value outside the enumeration.
    return nullptr;
}

// Throws std::runtime_error for a value the store never writes.
PreferenceValue decode(const json& j)
{
    // An exception thrown inside a nested item propagates up, so one bad element drops the whole
    // top-level entry that contains it, because load() catches per top-level key.
    switch (j.type()) {
    case json::value_t::boolean:
        return PreferenceValue(j.get<bool>());
    case json::value_t::number_integer:
        return PreferenceValue(j.get<int64_t>());
    // Unsigned integers up to INT64_MAX stay integers. A larger one, such as 2^63 written by
    // another tool, becomes the nearest double.
    case json::value_t::number_unsigned: {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return PreferenceValue(static_cast<double>(u));
        return PreferenceValue(static_cast<int64_t>(u));
    }
    case json::value_t::number_float:
        return PreferenceValue(j.get<double>());
    case json::value_t::string:
        return PreferenceValue(j.get<std::string>());
    case json::value_t::array: {
        PreferenceValue::List list;
        for (const auto& item : j)
            list.push_back(decode(item));
        return PreferenceValue(std::move(list));
    }
    case json::value_t::object: {
        // Only an object with exactly one string member takes this path. {"$bytes": "...", "x": 1}
        // decodes as an ordinary map.
        if (j.size() == 1 && j.contains(kBytesKey) && j[kBytesKey].is_string()) {
            auto bytes = base64::decode(j[kBytesKey].get<std::string>());
            if (!bytes)
                throw std::runtime_error("bad base64 in a bytes value");
            return PreferenceValue(std::move(*bytes));
        }
        if (j.size() == 1 && j.contains("$double") && j["$double"].is_string()) {
            const auto s = j["$double"].get<std::string>();
            if (s == "nan")
                return PreferenceValue(std::numeric_limits<double>::quiet_NaN());
            if (s == "inf" || s == "-inf")
                return PreferenceValue(s == "inf" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
            throw std::runtime_error("bad special double");
        }
        PreferenceValue::Map map;
        // Keys are unescaped, so "$$bytes" in the file becomes "$bytes" in the map.
        for (const auto& [key, item] : j.items())
            map.emplace(unescapeKey(key), decode(item));
        return PreferenceValue(std::move(map));
    }
    default:
        // JSON null, along with any kind without a case above, lands here.
        throw std::runtime_error("unexpected JSON value");
    }
}

} // namespace

// A preference value is a few levels deep at most; a file nested deeper, or larger than any real
// one by far, is corrupt. Both limits keep the decoder's recursion and memory small.
constexpr int kMaxDepth = 16;
// 16 << 20 is 16,777,216 bytes.
constexpr uint64_t kMaxFileBytes = 16u << 20;

// This is not a json::parse_error, so load() catches it in its generic handler, and its message
// names only the limit.
struct TooDeep : std::runtime_error {
    TooDeep()
        : std::runtime_error("nested deeper than " + std::to_string(kMaxDepth) + " levels")
    {
    }
};

struct PreferenceStore::Impl {
    mutable std::mutex mutex;
    fs::path file;
    Kind kind { Kind::Preferences };
    // std::less<> is transparent, so find() takes a std::string_view without building a
    // std::string.
    std::map<std::string, PreferenceValue, std::less<>> values;
    // The file exists but could not be read: it is never written over in this session, so a
    // passing read error (permissions, a folder in its place) costs no stored setting.
    bool keepsFileUntouched { false };

    bool isSecret() const { return kind == Kind::Secrets; }
    std::string prefix() const { return isSecret() ? "Secrets: " : "Preferences: "; }

    // Callers hold the mutex.
    void load()
    {
        // Clearing first means a reload never mixes old and new values. Resetting the flag lets a
        // file that has become readable be written again.
        values.clear();
        keepsFileUntouched = false;
        // A memory-only store (empty path) or a missing file leaves the store empty with saves
        // allowed, so the first set() creates the file.
        if (file.empty() || !files::exists(file))
            return;
        // The size is checked before reading so that an oversized regular file is never read into
        // memory. The check after the read covers files whose size was not known beforehand.
        if (auto size = files::size(file); size && *size > kMaxFileBytes && files::isRegularFile(file)) {
            moveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
            return;
        }
        std::string error;
        auto bytes = isSecret() ? files::readPrivateBytes(file, &error) : files::readBytes(file, &error);
        if (!bytes) {
            // This path returns without setting keepsFileUntouched, so the next save writes a file
            // in place of the link.
            if (isSecret() && files::isSymbolicLink(file)) {
                // Never read through a link: the token is treated as absent, and a new one
                // replaces the link itself, not what it points to.
                log(prefix() + "refused " + error + "; no secret is read from it");
                return;
            }
            std::error_code ignored;
            // fs::exists follows the link, so it is false only for a link that points to nothing.
            if (files::isSymbolicLink(file) && !fs::exists(file, ignored)) {
                // A link to nothing holds no settings: start from defaults, and the first save
                // replaces the link itself with a file, as the secrets file does.
                log(prefix() + file.string() + " is a link to nothing; starting from defaults, and the next saved setting replaces the link");
                return;
            }
            // Every other read failure blocks saves, so the file is never overwritten while its
            // contents are unknown.
            keepsFileUntouched = true;
            log(prefix() + "cannot read " + error + "; starting from defaults and leaving the file as it is");
            return;
        }
        if (bytes->size() > kMaxFileBytes) {
            moveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
            return;
        }
        json root;
        try {
            // The parser calls this on every parse event with the current nesting depth. Throwing
            // aborts the parse once the depth passes kMaxDepth, and returning true keeps every
            // value.
            auto limitDepth = [](int depth, json::parse_event_t, json&) {
                if (depth > kMaxDepth)
                    throw TooDeep();
                return true;
            };
            root = json::parse(bytes->begin(), bytes->end(), limitDepth);
            // A valid JSON document that is not an object, such as an array, is treated as corrupt
            // as well.
            if (!root.is_object())
                throw std::runtime_error("the top level is not an object");
        } catch (const json::parse_error& e) {
            // The parser's message quotes the text it last read: in a secrets file, the token.
            moveAside(isSecret() ? "syntax error at byte " + std::to_string(e.byte) : std::string(e.what()));
            return;
        } catch (const std::exception& e) {
            moveAside(e.what());
            return;
        }
        // Each top-level key is decoded on its own: {"a": 1, "b": {"$double": "x"}} keeps a and
        // drops b. emplace keeps the first of two file keys that unescape alike, such as "$a" and
        // "$$a".
        for (const auto& [key, item] : root.items()) {
            try {
                values.emplace(unescapeKey(key), decode(item));
            } catch (const std::exception& e) {
                log(prefix() + "dropped the value of \"" + unescapeKey(key) + "\" in " + file.string() + " (" + e.what() + "); the other settings are kept");
            }
        }
    }

    // values is already empty when this runs. If the move fails, the corrupt file stays where it
    // is and keepsFileUntouched blocks every save, so it is not replaced.
    void moveAside(const std::string& reason)
    {
        fs::path aside;
        if (auto status = files::moveAsideAsCorrupt(file, currentClock().unixSeconds(), &aside); !status) {
            keepsFileUntouched = true;
            log(prefix() + file.string() + " is corrupt (" + reason + ") and could not be moved aside: " + status.error);
            return;
        }
        // The moved-aside copy may hold the token, so it gets the same private mode as the secrets
        // file.
        if (isSecret())
            files::makePrivate(aside);
        log(prefix() + file.string() + " is corrupt (" + reason + "); moved to " + aside.string() + " and starting empty");
    }

    // Copies of a corrupt secrets file may hold a token; once a sound file is written they have
    // nothing left to recover.
    void removeCorruptCopies() const
    {
        // The stem matches every moved-aside copy whatever its seconds suffix: for a file named
        // s.json it is "s.json.corrupt-".
        const std::string stem = file.filename().string() + ".corrupt-";
        for (const auto& name : files::list(file.parent_path()))
            if (name.starts_with(stem))
                files::remove(file.parent_path() / name);
    }

    // Callers hold the mutex. The whole map is written on each change, and a memory-only store
    // never touches the disk.
    void save() const
    {
        if (file.empty())
            return;
        if (keepsFileUntouched) {
            log(prefix() + "not saved: " + file.string() + " could not be read, so it is left as it is; the change stays in memory");
            return;
        }
        // Top-level keys are escaped as well, mirroring unescapeKey() in load().
        json root = json::object();
        for (const auto& [key, value] : values)
            root[escapeKey(key)] = encode(value);
        // A bare file name with no folder skips folder creation.
        if (file.has_parent_path()) {
            if (auto status = files::createDirectories(file.parent_path()); !status) {
                log(prefix() + "cannot save: " + status.error);
                return;
            }
        }
        // dump(1) indents by one space. On failure the change stays in memory only.
        if (auto status = files::writeText(file, root.dump(1), 0600); !status) {
            log(prefix() + "cannot save: " + status.error);
            return;
        }
        // Copies are removed only after a write has succeeded.
        if (isSecret())
            removeCorruptCopies();
    }
};

// file and kind are set before load() because load() reads both. The lock keeps load()'s
// requirement that the mutex be held.
PreferenceStore::PreferenceStore(fs::path file, Kind kind)
    : m(std::make_unique<Impl>())
{
    m->file = std::move(file);
    m->kind = kind;
    std::lock_guard lock(m->mutex);
    m->load();
}

// The path stays empty, so nothing is ever loaded or saved.
PreferenceStore::PreferenceStore()
    : m(std::make_unique<Impl>())
{
}

PreferenceStore::~PreferenceStore() = default;

namespace {
std::mutex g_storesMutex;
std::shared_ptr<PreferenceStore> g_standard;
// Created on first use by standard() and secrets(). The setters replace them, and nullptr makes
// the next call build the default again.
std::shared_ptr<PreferenceStore> g_secrets;
// Replaced stores stay alive: callers may still hold references from standard()/secrets().
std::vector<std::shared_ptr<PreferenceStore>> g_retired;
} // namespace

// The returned reference stays valid after setStandard(), because the replaced store moves into
// g_retired.
PreferenceStore& PreferenceStore::standard()
{
    std::lock_guard lock(g_storesMutex);
    if (!g_standard)
        g_standard = std::make_shared<PreferenceStore>(AppFolders::shared().preferencesFile());
    return *g_standard;
}

PreferenceStore& PreferenceStore::secrets()
{
    std::lock_guard lock(g_storesMutex);
    if (!g_secrets)
        g_secrets = std::make_shared<PreferenceStore>(AppFolders::shared().secretsFile(), Kind::Secrets);
    return *g_secrets;
}

// The old store is both retired and returned. Passing nullptr makes the next standard() load the
// AppFolders file again.
std::shared_ptr<PreferenceStore> PreferenceStore::setStandard(std::shared_ptr<PreferenceStore> store)
{
    std::lock_guard lock(g_storesMutex);
    if (g_standard)
        g_retired.push_back(g_standard);
    return std::exchange(g_standard, std::move(store));
}

std::shared_ptr<PreferenceStore> PreferenceStore::setSecrets(std::shared_ptr<PreferenceStore> store)
{
    std::lock_guard lock(g_storesMutex);
    if (g_secrets)
        g_retired.push_back(g_secrets);
    return std::exchange(g_secrets, std::move(store));
}

ScopedMemoryPreferences::ScopedMemoryPreferences()
    : m_standard(std::make_shared<PreferenceStore>())
    , m_secrets(std::make_shared<PreferenceStore>())
{
    // A previous store of nullptr is restored as nullptr, which brings back the lazily built
    // default. Nested scopes unwind correctly when they are destroyed in reverse order.
    m_previousStandard = PreferenceStore::setStandard(m_standard);
    m_previousSecrets = PreferenceStore::setSecrets(m_secrets);
}

ScopedMemoryPreferences::~ScopedMemoryPreferences()
{
    PreferenceStore::setStandard(m_previousStandard);
    PreferenceStore::setSecrets(m_previousSecrets);
}

namespace {

// A copy of the value when it has exactly the type asked for.
template <class T>
std::optional<T> copyOf(const T* value)
{
    // No conversion happens here: a stored integer read as a string, or a string read as bytes,
    // gives nullopt.
    return value ? std::optional<T>(*value) : std::nullopt;
}

// Reads the value under `key` with `read`, under the lock, so only what `read` returns is copied.
template <class Read>
auto readValue(const PreferenceStore::Impl& m, std::string_view key, Read read) -> decltype(read(std::declval<const PreferenceValue&>()))
{
    std::lock_guard lock(m.mutex);
    auto it = m.values.find(key);
    if (it == m.values.end())
        return std::nullopt;
    return read(it->second);
}

} // namespace

const fs::path& PreferenceStore::file() const
{
    return m->file;
}

// Returns a full copy, including any nested lists and maps.
std::optional<PreferenceValue> PreferenceStore::object(std::string_view key) const
{
    return readValue(*m, key, [](const PreferenceValue& v) { return std::optional<PreferenceValue>(v); });
}

bool PreferenceStore::has(std::string_view key) const
{
    std::lock_guard lock(m->mutex);
    return m->values.find(key) != m->values.end();
}

// Keys come out in the map's sorted order and in their unescaped form.
std::vector<std::string> PreferenceStore::keys() const
{
    std::lock_guard lock(m->mutex);
    std::vector<std::string> out;
    for (const auto& [key, value] : m->values)
        out.push_back(key);
    return out;
}

std::optional<bool> PreferenceStore::getBool(std::string_view key) const
{
    return readValue(*m, key, preference::toBool);
}

std::optional<int64_t> PreferenceStore::getInt64(std::string_view key) const
{
    return readValue(*m, key, preference::toInt64);
}

std::optional<double> PreferenceStore::getDouble(std::string_view key) const
{
    return readValue(*m, key, preference::toDouble);
}

std::optional<float> PreferenceStore::getFloat(std::string_view key) const
{
    return readValue(*m, key, preference::toFloat);
}

std::optional<std::string> PreferenceStore::getString(std::string_view key) const
{
    return readValue(*m, key, [](const PreferenceValue& v) { return copyOf(v.stringValue()); });
}

std::optional<Bytes> PreferenceStore::getBytes(std::string_view key) const
{
    return readValue(*m, key, [](const PreferenceValue& v) { return copyOf(v.bytesValue()); });
}

std::optional<PreferenceValue::List> PreferenceStore::getList(std::string_view key) const
{
    return readValue(*m, key, [](const PreferenceValue& v) { return copyOf(v.listValue()); });
}

std::optional<PreferenceValue::Map> PreferenceStore::getMap(std::string_view key) const
{
    return readValue(*m, key, [](const PreferenceValue& v) { return copyOf(v.mapValue()); });
}

void PreferenceStore::set(std::string_view key, PreferenceValue value)
{
    std::lock_guard lock(m->mutex);
    auto it = m->values.find(key);
    if (it != m->values.end()) {
        // The same value again leaves the file as it is: screens set what they show on every change.
        if (it->second == value)
            return;
        it->second = std::move(value);
    } else
        m->values.emplace(std::string(key), std::move(value));
    // A failed or skipped save still leaves the new value in memory.
    m->save();
}

void PreferenceStore::remove(std::string_view key)
{
    std::lock_guard lock(m->mutex);
    auto it = m->values.find(key);
    // Removing an absent key writes nothing.
    if (it == m->values.end())
        return;
    m->values.erase(it);
    m->save();
}

void PreferenceStore::removeAll()
{
    std::lock_guard lock(m->mutex);
    m->values.clear();
    // Always writes, leaving an empty JSON object in the file, unless keepsFileUntouched is set.
    m->save();
}

void PreferenceStore::reload()
{
    std::lock_guard lock(m->mutex);
    // Discards every in-memory change, including those kept because saving was blocked.
    m->load();
}

} // namespace platform
