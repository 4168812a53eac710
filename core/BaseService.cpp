/*
 * Keeps the process-wide API base and session time limits behind one mutex, and builds each
 * service's HTTP session from them when the service is constructed. At that point the base is
 * fixed in m_baseUrl, the time limits are copied, the identifying headers are computed, and a
 * token interceptor for that same base is attached. Later changes to the base or the time limits
 * reach only services constructed afterwards. The file also offers a blocking GET, and picks the
 * language code from the stored interface-language choice or from the device locale.
 */
#include "core/BaseService.h"

#include "core/AccountDefaults.h"
#include "core/AuthRequestInterceptor.h"
#include "core/DeviceLocale.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/PlainError.h"
#include "core/PreferenceKeys.h"
#include "core/UiLanguage.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/net/HttpSession.h"
#include "platform/net/Url.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// Guards both g_apiBase and g_timeouts.
std::mutex g_mutex;
// Stays unset until a base is configured or set. Once set, even to the empty string left by a
// refused address, it is returned as it is and the environment is no longer consulted.
std::optional<std::string> g_apiBase;
BaseService::Timeouts g_timeouts;

// Strips every trailing slash, so "x/" and "x//" both become "x". The result is returned only if
// it parses and passes the credentials check; otherwise the empty string is returned, which leaves
// services with no base.
std::string normalizedApiBase(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    auto parsed = platform::Url::parse(url);
    if (!parsed)
        return {};
    if (!parsed->isSafeForCredentials()) {
        platform::log("API base " + url + " refused: plain http is accepted only for this machine");
        return {};
    }
    return url;
}

} // namespace

void BaseService::configureApiBase(int argc, const char* const* argv)
{
    // The command line wins over the environment, and the first matching argument is used. A
    // trailing "--api-base" with no value after it is skipped, and the scan goes on.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--api-base" && i + 1 < argc) {
            setApiBase(argv[i + 1]);
            return;
        }
        if (argument.rfind("--api-base=", 0) == 0) {
            // The eleven characters of "--api-base=" are skipped, so "--api-base=x" gives "x".
            setApiBase(std::string(argument.substr(11)));
            return;
        }
    }
    // Reached only when no argument matched. If the variable is unset too, g_apiBase stays unset,
    // and apiBase() reads the environment again on each call.
    if (const char* env = std::getenv("LEXAFY_API_BASE"))
        setApiBase(env);
}

void BaseService::setApiBase(std::string url)
{
    std::lock_guard lock(g_mutex);
    g_apiBase = normalizedApiBase(std::move(url));
}

std::string BaseService::apiBase()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_apiBase)
            return *g_apiBase;
    }
    const char* env = std::getenv("LEXAFY_API_BASE");
    return env ? normalizedApiBase(env) : std::string();
}

void BaseService::setTimeouts(Timeouts timeouts)
{
    std::lock_guard lock(g_mutex);
    g_timeouts = timeouts;
}

platform::HttpHeaders BaseService::defaultHeaders()
{
    const std::string locale = deviceLocale();
    const double now = platform::currentClock().now();
    platform::HttpHeaders headers;
    headers.set("User-Agent", "lexafy_ios");
    headers.set("X-App-Version", Environment::appVersion());
    headers.set("X-App-Flavor", "de_ru");
    headers.set("X-App-Store", "app_store");
    // The install time is truncated toward zero to whole seconds, so 12.9 is sent as "12".
    headers.set("X-App-Install-Ts", std::to_string(static_cast<int64_t>(std::trunc(Environment::installDate()))));
    headers.set("X-Country-Code", platform::text::regionCode(locale));
    // The header is sent empty when the locale yields no ISO 639 code.
    headers.set("X-Language-Code", iso639Code(locale).value_or(""));
    // The calendar's offset from GMT at the current instant, in seconds; a zone two hours ahead
    // gives "7200".
    headers.set("X-Timezone-Offset", std::to_string(platform::Calendar().secondsFromGMT(static_cast<int64_t>(now))));
    return headers;
}

BaseService::BaseService(AccountDefaults& accountDefaults)
    : m_baseUrl(apiBase())
    , m_accountDefaults(accountDefaults)
{
    // The time limits are copied under the lock, so a concurrent setTimeouts cannot be read
    // half-written.
    Timeouts timeouts;
    {
        std::lock_guard lock(g_mutex);
        timeouts = g_timeouts;
    }
    platform::HttpConfiguration configuration;
    configuration.defaultHeaders = defaultHeaders();
    configuration.connectTimeout = platform::seconds(timeouts.connectSeconds);
    configuration.totalTimeout = platform::seconds(timeouts.totalSeconds);
    // The interceptor gets the same base as m_baseUrl, so only this service's origin receives the
    // token.
    m_session = std::make_unique<platform::HttpSession>(configuration, std::make_shared<AuthRequestInterceptor>(accountDefaults, m_baseUrl));
}

BaseService::~BaseService() = default;

platform::Bytes BaseService::getSync(const std::string& url, const platform::HttpParameters& parameters) const
{
    if (platform::RunLoop::main().isCurrent())
        throw PlainError("getSync must not be called on the main thread");

    platform::HttpReply reply = m_session->getAndWait(url, parameters);
    if (reply.body)
        return std::move(*reply.body);
    if (reply.error)
        throw PlainError(reply.error->message);
    throw PlainError("Network error");
}

std::string BaseService::languageCode() const
{
    // An explicit choice wins over the device locale. Both paths reduce the value to its language
    // part and fall back to "en" when that part is empty.
    const UiLanguage chosen = uiLanguageOrSystem(m_accountDefaults.getString(PreferenceKeys::uiLanguage));
    if (chosen != UiLanguage::SYSTEM) {
        std::string language = platform::text::languageCode(rawValue(chosen));
        return language.empty() ? "en" : language;
    }
    std::string device = platform::text::languageCode(deviceLocale());
    return device.empty() ? "en" : device;
}
