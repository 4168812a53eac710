/*
 * Builds two window-based pieces for the desktop notification centre: the permission question,
 * shown as an alert on the key window's top controller, and banners stacked at the top of the key
 * window. Prompt texts come from the bundle's per-language Localizable json, picked from the
 * locale environment variables, with English and then the key itself as fallbacks. Each banner
 * ends once, by tap, close mark or timeout. It is removed on a later loop turn, and the remaining
 * banners are then restacked.
 */
#include "platform/services/NotificationWindowUi.h"

#include "platform/base/Bundle.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace platform {

using namespace platform::kit;

namespace {

// Takes the first of these variables that is set, has at least two characters and is not C or
// POSIX, and keeps its first two letters: de_DE.UTF-8 gives "de". With none usable the result is
// "en".
std::string desktopLanguage()
{
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = getenv(name);
        if (value && std::string(value).size() >= 2 && std::string(value) != "C" && std::string(value) != "POSIX")
            return std::string(value).substr(0, 2);
    }
    return "en";
}

std::optional<std::string> lookup(const std::string& language, const std::string& key)
{
    // A parse error gives a discarded value instead of throwing; a missing file, a table that is
    // not an object, an absent key and a non-string value all give nothing.
    auto text = Bundle::main().text("Localizable", "json", "strings/" + language + ".lproj");
    if (!text)
        return std::nullopt;
    auto table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded() || !table.is_object() || !table.contains(key) || !table[key].is_string())
        return std::nullopt;
    return table[key].get<std::string>();
}

constexpr double kBannerSeconds = 5;
constexpr double kBannerMargin = 8;
constexpr const char* kBannerId = "notification.banner";

// The banners shown in the window, one under the other from the top of the safe area in the order
// they came, so each is seen whole; when one goes, those below move up.
void stackBanners(Window& window)
{
    // Starts at the safe-area top plus the margin and moves down by each banner's height plus the
    // margin, skipping subviews that lack the banner identifier.
    double y = window.windowSafeAreaInsets().top + kBannerMargin;
    for (const auto& child : window.subviews()) {
        if (child->accessibilityIdentifier() != kBannerId)
            continue;
        Rect frame = child->frame();
        frame.origin.y = y;
        child->setFrame(frame);
        y += frame.height() + kBannerMargin;
    }
}

} // namespace

std::string systemPromptText(const std::string& key)
{
    // A key found neither in the desktop language nor in English is shown as the key itself.
    if (auto text = lookup(desktopLanguage(), key))
        return *text;
    return lookup("en", key).value_or(key);
}

DesktopLocalNotifications::PermissionPrompt makeAlertPermissionPrompt()
{
    return [](std::function<void(bool)> answer) {
        Window* window = Window::keyWindow();
        ViewController* top = window ? topViewController(*window) : nullptr;
        // With no key window or no controller to present from, the question is answered no at once
        // and nothing is shown.
        if (!top) {
            answer(false);
            return;
        }
        auto alert = std::make_unique<AlertController>(systemPromptText("notifications_permission_title"), systemPromptText("notifications_permission_message"));
        // Declining is the question's cancel: Escape answers it, as closing the question would.
        alert->addAction({ systemPromptText("notifications_permission_deny"), AlertActionStyle::Cancel, [answer] { answer(false); } });
        alert->addAction({ systemPromptText("notifications_permission_allow"), AlertActionStyle::Default, [answer] { answer(true); } });
        top->present(std::move(alert), true);
    };
}

DesktopLocalNotifications::BannerPresenter makeWindowBannerPresenter()
{
    return [](const NotificationRequest& request, std::function<void(NotificationResponse::Action)> onResponse) {
        Window* window = Window::keyWindow();
        if (!window)
            return;
        const double margin = kBannerMargin;
        // The banner spans the window less 8 points on each side, and the text leaves 56 points
        // for the close mark: a window 400 points wide gives a banner 384 wide with text 328 wide.
        const double width = window->bounds().width() - 2 * margin;
        auto banner = std::make_unique<View>();
        banner->setAccessibilityIdentifier(kBannerId);
        banner->setBackgroundColor(Color::dynamic(Color::rgb(0.97, 0.97, 0.97, 0.98), Color::rgb(0.17, 0.17, 0.18, 0.98)));
        banner->setCornerRadius(14);
        banner->setShadow({ .color = Color::black(), .opacity = 0.18, .radius = 12, .offset = { 0, 4 } });

        auto title = std::make_unique<Label>("Lexafy");
        title->setFont(Font::bold(13));
        title->setTextColor(Color::dynamic(Color::black(), Color::white()));
        title->setFrame({ 14, 10, width - 56, 18 });
        banner->addSubview(std::move(title));

        auto body = std::make_unique<Label>(request.body);
        body->setFont(Font::system(15));
        body->setNumberOfLines(3);
        body->setTextColor(Color::dynamic(Color::black(), Color::white()));
        Size fits = body->sizeThatFits({ width - 56, 1000 });
        body->setFrame({ 14, 30, width - 56, std::min(fits.height, 60.0) });
        // The body is capped at 60 points, so a body that fits in 18 points gives a banner 30 + 18
        // + 12 = 60 points high.
        double height = 30 + std::min(fits.height, 60.0) + 12;
        banner->addSubview(std::move(body));

        // One response at most: the first of tap, close mark or timeout wins.
        auto responded = std::make_shared<bool>(false);
        auto close = std::make_unique<Label>("\xE2\x9C\x95"); // ✕
        close->setFont(Font::system(15));
        close->setTextColor(Color::rgb(0.55, 0.55, 0.58));
        close->setTextAlignment(TextAlignment::Center);
        close->setFrame({ width - 40, 0, 40, 40 });
        close->setUserInteractionEnabled(true);
        close->setAccessibilityIdentifier("notification.banner.close");
        Label* closeMark = banner->addSubview(std::move(close));

        // Placed at the top first; stackBanners then moves it below the banners already shown.
        banner->setFrame({ margin, window->windowSafeAreaInsets().top + margin, width, height });
        View* shown = window->addSubview(std::move(banner));
        stackBanners(*window);
        // Shared by all three triggers; the responded flag lets the first one win, and a timeout
        // (no action) removes the banner without calling onResponse.
        auto finish = [window, shown, responded, onResponse](std::optional<NotificationResponse::Action> action) {
            if (*responded)
                return;
            *responded = true;
            // The banner owns the gesture that calls this; it is removed on the next turn, unless its
            // window has gone meanwhile.
            mainLoop().post([window, shown] {
                // The banner is removed only if that window is still the key window and still
                // holds it.
                if (Window::keyWindow() == window && shown->superview() == window) {
                    shown->removeFromSuperview();
                    stackBanners(*window);
                }
            });
            if (action && onResponse)
                onResponse(*action);
        };
        closeMark->addGestureRecognizer(std::make_unique<TapGestureRecognizer>([finish](GestureRecognizer&) { finish(NotificationResponse::Action::Dismiss); }));
        shown->addGestureRecognizer(std::make_unique<TapGestureRecognizer>([finish](GestureRecognizer&) { finish(NotificationResponse::Action::Default); }));
        // Ends the banner quietly after five seconds; if the learner has already responded, finish
        // ignores this call.
        mainLoop().postAfter(seconds(kBannerSeconds), [finish] { finish(std::nullopt); });
    };
}

} // namespace platform
