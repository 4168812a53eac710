/*
 * Opens addresses by handing them to the desktop's xdg-open, and shows the learner an alert when
 * that fails. openUrl runs the whole check-and-open on a detached thread, then posts the outcome
 * to the main loop. The one-argument openUrl turns a false outcome into the failure notice, which
 * a test may replace under a mutex. systemActions returns an installed implementation, or else a
 * process-lifetime desktop one built from the schemes that the bundle's Info.plist declares.
 */
#include "platform/services/SystemActions.h"

#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/DesktopSystemActions.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/Subprocess.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

namespace platform {

namespace {

std::string lowercase(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasControlCharacters(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

DesktopSystemActions::DesktopSystemActions(std::vector<std::string> declaredSchemes)
    : m_declaredSchemes(std::move(declaredSchemes))
{
    for (auto& s : m_declaredSchemes)
        s = lowercase(s);
}

std::optional<std::string> DesktopSystemActions::scheme(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    return lowercase(url.substr(0, colon));
}

// A plain text scan, not a plist parser: it takes the strings between the first <array> after the
// key and the first </array> after it. A missing key or array gives an empty list.
std::vector<std::string> DesktopSystemActions::declaredSchemes(const std::string& propertyList)
{
    std::vector<std::string> schemes;
    auto key = propertyList.find("<key>LSApplicationQueriesSchemes</key>");
    if (key == std::string::npos)
        return schemes;
    auto open = propertyList.find("<array>", key);
    auto close = propertyList.find("</array>", key);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return schemes;
    size_t at = open;
    for (;;) {
        auto start = propertyList.find("<string>", at);
        if (start == std::string::npos || start > close)
            break;
        start += 8;
        auto end = propertyList.find("</string>", start);
        if (end == std::string::npos || end > close)
            break;
        schemes.push_back(lowercase(propertyList.substr(start, end - start)));
        at = end;
    }
    return schemes;
}

bool DesktopSystemActions::canOpenUrl(const std::string& url)
{
    auto s = scheme(url);
    // Bytes below 0x20 and DEL refuse the address; bytes from 0x80 up pass.
    if (!s || hasControlCharacters(url))
        return false;
    if (*s == "http" || *s == "https")
        return isProgramOnPath("xdg-open");
    // Web addresses need only the opener. Other schemes must be mailto or declared, and xdg-mime
    // must name a non-blank default handler; that check runs a program and blocks the caller.
    bool declared = *s == "mailto" || std::find(m_declaredSchemes.begin(), m_declaredSchemes.end(), *s) != m_declaredSchemes.end();
    if (!declared || !isProgramOnPath("xdg-open"))
        return false;
    auto handler = runProgram({ "xdg-mime", "query", "default", "x-scheme-handler/" + *s });
    return handler && handler->find_first_not_of(" \t\r\n") != std::string::npos;
}

bool DesktopSystemActions::openUrlAndWait(const std::string& url)
{
    if (!canOpenUrl(url))
        return false;
    // The address is one argument of the opener, never part of a shell command.
    return runProgramToExit({ "xdg-open", url });
}

void DesktopSystemActions::openUrlAndTell(const std::string& url, OpenUrlResult result)
{
    const bool opened = openUrlAndWait(url);
    if (!opened)
        log("Cannot open " + url.substr(0, url.find('?')) + ": the desktop has no program that opens it, or that program failed");
    if (result)
        mainLoop().post([result = std::move(result), opened] { result(opened); });
}

void DesktopSystemActions::openUrl(const std::string& url, OpenUrlResult result)
{
    // The thread captures this, so the object must outlive it; the desktop instance is never
    // deleted.
    std::thread([this, url, result = std::move(result)]() mutable { openUrlAndTell(url, std::move(result)); }).detach();
}

bool DesktopSystemActions::canRequestReview() { return false; }

void DesktopSystemActions::requestReview()
{
    log("No in-app rating prompt on the desktop: nothing is shown");
}

namespace {

std::atomic<SystemActions*> g_actions { nullptr };

std::mutex g_noticeMutex;
OpenUrlFailureNotice g_notice;

void showOpenUrlFailureNotice(const std::string& url)
{
    OpenUrlFailureNotice notice;
    {
        std::lock_guard lock(g_noticeMutex);
        // Copied under the lock and called outside it, so a notice that itself calls
        // setOpenUrlFailureNotice does not deadlock.
        notice = g_notice;
    }
    // By default an alert over whatever the learner looks at; nothing without a window.
    if (notice)
        notice(url);
    else
        showLinkFailedAlert(nullptr, serviceText("platform_link_failed_message", url));
}

} // namespace

bool showLinkFailedAlert(kit::Window* window, const std::string& message)
{
    if (!window)
        window = kit::Window::keyWindow();
    kit::ViewController* top = window ? kit::topViewController(*window) : nullptr;
    if (!top)
        return false;
    auto alert = std::make_unique<kit::AlertController>(serviceText("platform_link_failed_title"), message);
    alert->addAction({ serviceText("platform_sheet_ok"), kit::AlertActionStyle::Default, nullptr });
    top->present(std::move(alert), true);
    return true;
}

void SystemActions::openUrl(const std::string& url)
{
    // The result arrives on the main loop, so the notice and its alert run on the main thread.
    openUrl(url, [url](bool opened) {
        if (!opened)
            showOpenUrlFailureNotice(url);
    });
}

void reportOpenUrlFailure(const std::string& url)
{
    mainLoop().post([url] { showOpenUrlFailureNotice(url); });
}

void setOpenUrlFailureNotice(OpenUrlFailureNotice notice)
{
    std::lock_guard lock(g_noticeMutex);
    g_notice = std::move(notice);
}

SystemActions& systemActions()
{
    // An installed implementation wins; the release store in setSystemActions pairs with this
    // acquire load.
    if (auto* actions = g_actions.load(std::memory_order_acquire))
        return *actions;
    // Lives for the process, so the opener threads it starts never outlive it.
    static DesktopSystemActions* desktop = new DesktopSystemActions(DesktopSystemActions::declaredSchemes(Bundle::main().text("Info", "plist").value_or("")));
    return *desktop;
}

void setSystemActions(SystemActions* actions)
{
    g_actions.store(actions, std::memory_order_release);
}

} // namespace platform
