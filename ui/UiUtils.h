#pragma once

#include "core/UiLanguage.h"
#include "persistence/NativeLanguage.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::kit {
class TimePicker;
class View;
class Window;
}

// How a bar button draws its title: plain, or the bolder "done" style.
enum class BarButtonStyle { Plain, Done };

// A bar button together with the look it asks for.
struct StyledBarButton {
    platform::kit::BarButtonItem item;
    BarButtonStyle style = BarButtonStyle::Plain;
    platform::kit::Color tint;
};

// The name that marks the gradient added by addGradientToTransparency.
inline constexpr std::string_view kGradientToTransparencyName = "gradient_to_transparency";

// Interface operations many screens share. Main thread unless said otherwise.
class UiUtils {
public:
    // Whether the newest visual design applies (rounded list cells, glass bars, image cancel
    // buttons). Computed once per process, safe from any thread: true unless the bundle's
    // "Info.plist" asks for the compatible design under "UIDesignRequiresCompatibility".
    static bool usesIOS26Design();
    // Whether property-list text asks for the compatible design: the key's value is <true/> or a
    // number whose Boolean value is true. Any other kind of value, or no key, does not.
    static bool requiresCompatibleDesign(std::string_view infoPlistText);

    // The key window, or none.
    static platform::kit::Window* keyWindow();

    // Text in which each "#" opens or closes a marked part (the marks are not shown; a part left
    // open runs to the end). All of it takes `baseFont` and `color`; marked parts that cover at
    // least one character take `markedFont`.
    static platform::kit::AttributedText markedAttributedText(std::string_view text, const platform::kit::Font& baseFont,
        const platform::kit::Font& markedFont, const platform::kit::Color& color);

    // The cancel button of a navigation bar. No title: the localised "common_cancel" (an
    // "ic_cancel" image button in the newest design). The action runs when the button is tapped.
    static StyledBarButton makeCancelBarButton(std::optional<std::string> title, std::function<void()> action);
    // The same, with the design chosen by the caller.
    static StyledBarButton makeCancelBarButton(std::optional<std::string> title, std::function<void()> action, bool newestDesign);

    // The list sorted: the device's language first, then by the localised "choose_language_" texts.
    static std::vector<NativeLanguage> sortedNativeLanguages(std::vector<NativeLanguage> languages);
    // True when `a` goes before `b`; `deviceLanguage` is a three-letter upper-case code or none.
    static bool compareNativeLanguages(NativeLanguage a, NativeLanguage b, const std::optional<std::string>& deviceLanguage);
    // True when `a` goes before `b`: following the system heads the list, the languages follow by
    // their display names, case-insensitive.
    static bool compareUiLanguages(UiLanguage a, UiLanguage b);

    // Installs the look of every navigation bar made from now on: "mainAccent" buttons, "textNormal"
    // titles, an "ic_back" chevron without title ("ic_back" missing stops the program). Call once
    // at start-up, before the first bar is shown.
    static void setupNavigationBarAppearance();
};

// Lays a gradient over the view's current bounds from `color` to the same colour transparent;
// start and end are unit positions along the chosen axis. A repeated call replaces the gradient.
// The view's own background becomes clear.
void addGradientToTransparency(platform::kit::View& view, const platform::kit::Color& color, bool horizontal, double start, double end);

// Sets the picker from a time text in a date format ("HH:mm"); a text that does not parse sets it
// to the current local time.
void setTime(platform::kit::TimePicker& picker, std::string_view timeText, std::string_view format, bool animated);
// The picker's time as text in a date format ("HH:mm").
std::string timeText(const platform::kit::TimePicker& picker, std::string_view format);

// Calls `setter` with the transform that scales both axes by `s`; gives back what the setter returns.
template<typename Setter>
decltype(auto) applyUniformScale(Setter&& setter, double s)
{
    return std::forward<Setter>(setter)(platform::kit::Transform::scale(s));
}
