/*
 * Resolves the process's analytics client and reads the service options file. analyticsClient
 * returns a client installed through setAnalyticsClient, else a lazily made desktop client.
 * readServiceOptions tries the file as JSON first and falls back to a small property-list scanner
 * built from between and unescapeXml only when the text is not JSON at all.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/base/AppFolders.h"
#include "platform/services/DesktopAnalyticsClient.h"
#include "platform/services/DesktopServices.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::atomic<AnalyticsClient*> g_client { nullptr };

// Allocated on the first call and never deleted, so the client outlives static destruction; its
// log path is fixed at that first call.
DesktopAnalyticsClient& defaultClient()
{
    // Under the process's data root unless configureDesktopServices points elsewhere.
    static DesktopAnalyticsClient* client = new DesktopAnalyticsClient(desktopAnalyticsLogPath(AppFolders::shared().root().string()));
    return *client;
}

// The text between `open` and `close` starting at `from`; advances `from` past it.
std::optional<std::string> between(const std::string& text, size_t& from, const std::string& open, const std::string& close)
{
    auto start = text.find(open, from);
    if (start == std::string::npos)
        return std::nullopt;
    start += open.size();
    auto end = text.find(close, start);
    if (end == std::string::npos)
        return std::nullopt;
    from = end + close.size();
    return text.substr(start, end - start);
}

std::string unescapeXml(std::string s)
{
    static const std::pair<const char*, const char*> entities[] = {
        { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&amp;", "&" }
    };
    // &amp; comes last so that "&amp;lt;" ends as the text "&lt;" rather than "<"; each search
    // resumes one past the replacement, so inserted text is not scanned again.
    for (const auto& [entity, plain] : entities) {
        for (size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::char_traits<char>::length(entity), plain);
    }
    return s;
}

std::optional<ServiceOptions> parsePropertyList(const std::string& text)
{
    if (text.find("<dict>") == std::string::npos)
        return std::nullopt;
    ServiceOptions options;
    size_t at = text.find("<dict>");
    // Keys are searched from the first <dict> on. A key without a <string> right after it leaves
    // `at` just past the key, so the next search moves on:
    // <key>A</key><true/><key>B</key><string>x</string> gives {B: x}.
    while (auto key = between(text, at, "<key>", "</key>")) {
        // Only text values are options; skip whatever else follows a key.
        auto next = text.find('<', at);
        if (next != std::string::npos && text.compare(next, 8, "<string>") == 0) {
            size_t valueAt = next;
            if (auto value = between(text, valueAt, "<string>", "</string>")) {
                options[unescapeXml(*key)] = unescapeXml(*value);
                at = valueAt;
            }
        }
    }
    return options;
}

} // namespace

AnalyticsClient& analyticsClient()
{
    if (auto* client = g_client.load(std::memory_order_acquire))
        return *client;
    return defaultClient();
}

void setAnalyticsClient(AnalyticsClient* client)
{
    g_client.store(client, std::memory_order_release);
}

DesktopAnalyticsClient& defaultDesktopAnalyticsClient()
{
    return defaultClient();
}

std::optional<ServiceOptions> readServiceOptions(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();

    // Parsed without exceptions, so invalid JSON comes back discarded and goes to the
    // property-list reader. Valid JSON that is not an object, such as an array, gives nothing, and
    // non-text values are dropped: {"a": "x", "b": 1} gives {a: x}.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        if (!json.is_object())
            return std::nullopt;
        ServiceOptions options;
        for (const auto& [key, value] : json.items()) {
            if (value.is_string())
                options[key] = value.get<std::string>();
        }
        return options;
    }
    return parsePropertyList(text);
}

} // namespace platform
