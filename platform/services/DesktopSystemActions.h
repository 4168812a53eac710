#pragma once

#include "platform/services/SystemActions.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Opens addresses with xdg-open and asks xdg-mime for scheme handlers, each started with an
// argument vector, never a shell. Thread-safe.
class DesktopSystemActions final : public SystemActions {
public:
    // `declaredSchemes`: the schemes besides mailto the application may open (lower case).
    explicit DesktopSystemActions(std::vector<std::string> declaredSchemes);

    using SystemActions::openUrl;
    bool canOpenUrl(const std::string& url) override;
    // Hands the address to xdg-open on a thread of its own (openUrlAndTell).
    void openUrl(const std::string& url, OpenUrlResult result) override;
    // No in-app rating prompt on the desktop: false, and requestReview only logs.
    bool canRequestReview() override;
    void requestReview() override;

    // Opens the address in the caller's thread: true when xdg-open ran and succeeded.
    bool openUrlAndWait(const std::string& url);
    // openUrl's work, in the caller's thread: opens the address, then posts the outcome to `result`
    // on the main loop.
    void openUrlAndTell(const std::string& url, OpenUrlResult result);

    // The lower-cased scheme of an address ("HTTPS://x" → "https"); nothing when it has none.
    static std::optional<std::string> scheme(const std::string& url);
    // The schemes listed under LSApplicationQueriesSchemes in a property list's text.
    static std::vector<std::string> declaredSchemes(const std::string& propertyList);

private:
    std::vector<std::string> m_declaredSchemes;
};

} // namespace platform
