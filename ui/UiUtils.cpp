#include "ui/UiUtils.h"

#include "platform/base/Bundle.h"
#include "platform/kit/Window.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kCompatibilityKey = "UIDesignRequiresCompatibility";

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool UiUtils::requiresCompatibleDesign(std::string_view text)
{
    std::string keyTag = "<key>" + std::string(kCompatibilityKey) + "</key>";
    size_t at = text.find(keyTag);
    if (at == std::string_view::npos)
        return false;
    std::string_view rest = trimmed(text.substr(at + keyTag.size()));
    if (rest.starts_with("<true/>"))
        return true;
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
    static const bool uses = [] {
        auto text = platform::Bundle::main().text("Info", "plist");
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
    if (open)
        parts.emplace_back(*open, output.size());
    platform::kit::AttributedText result(output, { baseFont, color });
    for (auto [start, end] : parts)
        if (end > start)
            result.setFont(start, end - start, markedFont);
    return result;
}
