/*
 * Shared interface helpers. They read the design choice from the bundle's property list once per
 * process, build text with bold marks and cancel buttons, sort language lists, set the default
 * navigation-bar look, lay a fading gradient over a view, and move a time between a time picker
 * and text written in a date-format pattern. The time helpers share one pattern walker, so setTime
 * and timeText accept the same field letters and run lengths.
 */
#include "ui/UiUtils.h"

#include "core/ColorScheme.h"
#include "core/DeviceLocale.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"

#include <algorithm>
#include <ctime>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The property-list key that is searched for, together with its key tags, in the plist text.
constexpr std::string_view kCompatibilityKey = "UIDesignRequiresCompatibility";

std::string_view trimmed(std::string_view s)
{
    // Each char is cast to unsigned char because std::isspace is undefined for negative values
    // other than EOF.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool UiUtils::requiresCompatibleDesign(std::string_view text)
{
    // Only the first occurrence of the key tag is looked at, and only the value element that
    // directly follows it once whitespace is skipped.
    std::string keyTag = "<key>" + std::string(kCompatibilityKey) + "</key>";
    size_t at = text.find(keyTag);
    if (at == std::string_view::npos)
        return false;
    std::string_view rest = trimmed(text.substr(at + keyTag.size()));
    // A <false/> value, or a kind such as <string>, falls through to the final false.
    if (rest.starts_with("<true/>"))
        return true;
    // A number counts as true when it parses and is non-zero. For example, "<integer> 1
    // </integer>" gives true, "<real>0.0</real>" gives false, "<integer>abc</integer>" gives false
    // because strtod consumes nothing, and a missing closing tag gives false.
    for (std::string_view tag : { std::string_view("integer"), std::string_view("real") }) {
        std::string open = "<" + std::string(tag) + ">";
        std::string close = "</" + std::string(tag) + ">";
        if (!rest.starts_with(open))
            continue;
        size_t end = rest.find(close);
        if (end == std::string_view::npos)
            return false;
        std::string number(trimmed(rest.substr(open.size(), end - open.size())));
        char* parsedEnd = nullptr;
        double value = std::strtod(number.c_str(), &parsedEnd);
        return parsedEnd != number.c_str() && value != 0;
    }
    return false;
}

bool UiUtils::usesIOS26Design()
{
    // A function-local static is initialised once, and C++ makes that initialisation thread-safe,
    // so the plist is read only on the first call.
    static const bool uses = [] {
        auto text = platform::Bundle::main().text("Info", "plist");
        // With no readable Info.plist the result is true.
        return !(text && requiresCompatibleDesign(*text));
    }();
    return uses;
}

platform::kit::Window* UiUtils::keyWindow()
{
    return platform::kit::Window::keyWindow();
}

platform::kit::AttributedText UiUtils::markedAttributedText(std::string_view text, const platform::kit::Font& baseFont,
    const platform::kit::Font& markedFont, const platform::kit::Color& color)
{
    std::string output;
    std::vector<std::pair<size_t, size_t>> parts; // byte start, byte end in the output
    std::optional<size_t> open;
    // Example: "a#bc#d" gives the output "abcd" with the part [1,3), so "bc" takes the marked
    // font. "x##y" gives an empty part, which is skipped below. An unclosed "x#yz" marks from 1 to
    // the end.
    for (char c : text) {
        if (c != '#') {
            output.push_back(c);
            continue;
        }
        if (open) {
            parts.emplace_back(*open, output.size());
            open.reset();
        } else {
            open = output.size();
        }
    }
    // A part still open at the end of the text runs to the end of the output.
    if (open)
        parts.emplace_back(*open, output.size());
    platform::kit::AttributedText result(output, { baseFont, color });
    for (auto [start, end] : parts)
        if (end > start)
            result.setFont(start, end - start, markedFont);
    return result;
}

StyledBarButton UiUtils::makeCancelBarButton(std::optional<std::string> title, std::function<void()> action)
{
    return makeCancelBarButton(std::move(title), std::move(action), usesIOS26Design());
}

StyledBarButton UiUtils::makeCancelBarButton(std::optional<std::string> title, std::function<void()> action, bool newestDesign)
{
    StyledBarButton button;
    button.item.action = std::move(action);
    // In the newest design a title gets the accent tint and keeps the Plain style. With no title
    // the button shows the "ic_cancel" image if the bundle has one; otherwise it has neither title
    // nor image.
    if (newestDesign) {
        if (title) {
            button.item.title = *title;
            button.tint = ColorScheme::mainAccent();
        } else {
            platform::kit::Image image = platform::kit::Image::named("ic_cancel");
            if (image)
                button.item.image = image;
            button.tint = ColorScheme::textNormal();
        }
        return button;
    }
    // In the older design the button always has a title. A caller's own title uses the Done style,
    // while the localised default stays Plain.
    button.item.title = title ? *title : localized("common_cancel");
    button.style = title ? BarButtonStyle::Done : BarButtonStyle::Plain;
    button.tint = ColorScheme::mainAccent();
    return button;
}

bool UiUtils::compareNativeLanguages(NativeLanguage a, NativeLanguage b, const std::optional<std::string>& deviceLanguage)
{
    if (deviceLanguage) {
        // A language is never before itself, or sorting would have no strict order to follow.
        bool aIsDevice = rawValue(a) == *deviceLanguage;
        bool bIsDevice = rawValue(b) == *deviceLanguage;
        if (aIsDevice != bIsDevice)
            return aIsDevice;
    }
    const std::string prefix = "choose_language_";
    // Rows that tie on the device test are ordered by their localised names, compared without
    // regard to case.
    return platform::text::compareCaseInsensitive(localized(prefix + code(a)), localized(prefix + code(b))) < 0;
}

bool UiUtils::compareUiLanguages(UiLanguage a, UiLanguage b)
{
    // Following the system is never before itself, or sorting would have no strict order to follow.
    if (a == UiLanguage::SYSTEM || b == UiLanguage::SYSTEM)
        return a == UiLanguage::SYSTEM && b != UiLanguage::SYSTEM;
    return platform::text::compareCaseInsensitive(displayName(a), displayName(b)) < 0;
}

std::vector<NativeLanguage> UiUtils::sortedNativeLanguages(std::vector<NativeLanguage> languages)
{
    std::optional<std::string> device = iso639Code(deviceLocale());
    // Upper-cased with fixed English rules, so the code matches rawValue whatever the user's
    // locale.
    if (device)
        device = platform::text::uppercase(*device, "en");
    // stable_sort keeps the incoming order for languages whose names compare equal.
    std::stable_sort(languages.begin(), languages.end(),
        [&](NativeLanguage a, NativeLanguage b) { return compareNativeLanguages(a, b, device); });
    return languages;
}

void UiUtils::setupNavigationBarAppearance()
{
    platform::kit::Image back = platform::kit::Image::named("ic_back");
    // Missing the image ends the program rather than showing bars without a back chevron.
    if (!back)
        platform::fatal("The application package lacks the image \"ic_back\"");
    platform::kit::NavigationBarAppearance appearance;
    appearance.backIndicatorImage = back;
    appearance.backIndicatorTransitionMaskImage = back;
    // The back button shows the chevron alone.
    appearance.backButtonTitleColor = ColorScheme::clear();
    appearance.largeTitleBaselineOffset = 5;
    appearance.largeTitleColor = ColorScheme::textNormal();
    appearance.largeTitleFont = Fonts::title();
    appearance.titleColor = ColorScheme::textNormal();
    appearance.tintColor = ColorScheme::mainAccent();
    platform::kit::NavigationBar::setDefaultAppearance(std::move(appearance));
}

void addGradientToTransparency(platform::kit::View& view, const platform::kit::Color& color, bool horizontal, double start, double end)
{
    // Old gradients are collected first and removed afterwards, because removing a view while
    // iterating subviews() would change the list being walked.
    std::vector<const platform::kit::View*> old;
    for (const auto& sub : view.subviews())
        if (sub->accessibilityIdentifier() == kGradientToTransparencyName)
            old.push_back(sub.get());
    for (const platform::kit::View* sub : old)
        const_cast<platform::kit::View*>(sub)->removeFromSuperview();
    auto gradient = std::make_unique<platform::kit::GradientView>();
    gradient->setAccessibilityIdentifier(std::string(kGradientToTransparencyName));
    // The frame is taken from the view's size at the time of the call, at the origin; later
    // resizes of the view do not update it.
    gradient->setFrame({ 0, 0, view.frame().size.width, view.frame().size.height });
    // Fades from the colour to the same colour with alpha 0. Start and end points are in the unit
    // square, with the other axis fixed at 0.5.
    gradient->setColors({ color, color.withAlpha(0) });
    if (horizontal) {
        gradient->setStartPoint({ start, 0.5 });
        gradient->setEndPoint({ end, 0.5 });
    } else {
        gradient->setStartPoint({ 0.5, start });
        gradient->setEndPoint({ 0.5, end });
    }
    view.addSubview(std::move(gradient));
    // The view's own background is made clear so that only the gradient gives it colour.
    view.setBackgroundColor(ColorScheme::clear());
}

namespace {

bool isTimeField(char c) { return c == 'H' || c == 'm' || c == 's'; }

// Walks a date-format pattern one run of a repeated character at a time: "HH"/"H" hour, "mm"/"m"
// minute, "ss"/"s" second (see isTimeField); any other character stands for itself. `visit(c, run)`
// returns false to stop the walk; the result says whether it reached the end.
template <class Visit>
bool forEachPatternRun(std::string_view format, Visit&& visit)
{
    // Example: "HH:mm" walks the runs ('H',2), (':',1) and ('m',2). "H.mm" walks ('H',1), ('.',1)
    // and ('m',2).
    size_t i = 0;
    while (i < format.size()) {
        char f = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == f)
            ++run;
        if (!visit(f, run))
            return false;
        i += run;
    }
    return true;
}

// Reads a time of day in a date-format pattern (see forEachPatternRun). The whole text must match.
std::optional<std::pair<int, int>> parseTime(std::string_view text, std::string_view format)
{
    int hour = 0;
    int minute = 0;
    size_t at = 0;
    // Returning false from the visitor stops the walk and makes the parse fail.
    bool matched = forEachPatternRun(format, [&](char f, size_t run) {
        if (!isTimeField(f)) {
            // A literal run must match the text character for character.
            for (size_t k = 0; k < run; ++k) {
                if (at >= text.size() || text[at] != f)
                    return false;
                ++at;
            }
            return true;
        }
        size_t digits = 0;
        int value = 0;
        // A one-letter field takes one or two digits; a run of two or more needs exactly that
        // many. For example, "H:mm" reads "9:05" as 9 and 5 but rejects "9:5".
        size_t maxDigits = run >= 2 ? run : 2;
        while (at + digits < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[at + digits]))) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || (run >= 2 && digits != run))
            return false;
        // Hours above 23 and minutes or seconds above 59 are rejected. Seconds are checked but not
        // kept.
        if ((f == 'H' && value > 23) || (f != 'H' && value > 59))
            return false;
        if (f == 'H')
            hour = value;
        else if (f == 'm')
            minute = value;
        at += digits;
        return true;
    });
    // Text left over after the pattern also fails, so "09:05x" does not parse as "HH:mm".
    if (!matched || at != text.size())
        return std::nullopt;
    return std::pair { hour, minute };
}

std::string twoDigits(int v)
{
    std::string s = std::to_string(v);
    // Pads one-digit values, for example 7 → "07".
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

void setTime(platform::kit::TimePicker& picker, std::string_view timeText, std::string_view format, bool animated)
{
    auto parsed = parseTime(timeText, format);
    if (!parsed) {
        // The clock's Unix seconds are turned into local wall time with localtime_r, which writes
        // into the local struct.
        std::time_t now = static_cast<std::time_t>(platform::currentClock().unixSeconds());
        std::tm local {};
        localtime_r(&now, &local);
        parsed = std::pair { local.tm_hour, local.tm_min };
    }
    picker.setTime(parsed->first, parsed->second, animated);
}

std::string timeText(const platform::kit::TimePicker& picker, std::string_view format)
{
    std::string out;
    forEachPatternRun(format, [&](char f, size_t run) {
        if (isTimeField(f)) {
            // Seconds are always written as 0, so "HH:mm:ss" gives, for example, "09:05:00".
            int value = f == 'H' ? picker.hour() : f == 'm' ? picker.minute() : 0;
            // Two-letter fields are padded, one-letter ones are not: "H:mm" with 9 and 5 gives
            // "9:05".
            out += run >= 2 ? twoDigits(value) : std::to_string(value);
        } else {
            out.append(run, f);
        }
        return true;
    });
    return out;
}
