#pragma once

#include "platform/base/PreferenceValue.h"
#include "platform/net/HttpTypes.h"

#include <memory>
#include <string>

namespace platform {
class HttpSession;
}
class AccountDefaults;

// The base of every client of the product's server. Fixes the API base address, owns one HTTP
// session with the application's identifying headers (computed once, at construction) and the
// bearer-token interceptor, and offers a blocking GET. Lives as long as the container that made it.
// Completions of its requests run on the main loop.
class BaseService {
public:
    explicit BaseService(AccountDefaults& accountDefaults);
    virtual ~BaseService();
    BaseService(const BaseService&) = delete;
    BaseService& operator=(const BaseService&) = delete;

    const std::string& baseUrl() const { return m_baseUrl; }
    platform::HttpSession& session() const { return *m_session; }
    AccountDefaults& accountDefaults() const { return m_accountDefaults; }

    // Blocking GET of `url` with the parameters in the query: the reply body (also of an error
    // status), else throws PlainError with the transport error, else "Network error". Waits for
    // its own completion, which runs on the main loop, so it must run on another thread; called on
    // the main loop's thread it throws at once instead of waiting forever.
    platform::Bytes getSync(const std::string& url, const platform::HttpParameters& parameters = {}) const;

    // The two-letter language that account requests send as "ui_lang".
    std::string languageCode() const;

    // The API base address: "--api-base URL" on the command line, else LEXAFY_API_BASE, else none
    // (every server request then fails). Services made afterwards use it.
    static void configureApiBase(int argc, const char* const* argv);
    static void setApiBase(std::string url);
    static std::string apiBase();

    // The identifying headers, as a new service would send them now.
    static platform::HttpHeaders defaultHeaders();

    // Time limits of new services' sessions (tests shorten them).
    struct Timeouts {
        double connectSeconds = 15;
        double totalSeconds = 60;
    };
    static void setTimeouts(Timeouts timeouts);

private:
    std::string m_baseUrl;
    AccountDefaults& m_accountDefaults;
    std::unique_ptr<platform::HttpSession> m_session;
};
