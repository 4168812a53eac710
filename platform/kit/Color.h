#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kit {

// Light or dark appearance. A window's style may follow the system (`Unspecified`).
enum class UserInterfaceStyle { Unspecified, Light, Dark };

// One colour in sRGB, straight (not premultiplied) alpha, components 0…1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
    uint32_t argb32() const; // 0xAARRGGBB, rounded
};

// A colour that may take a different value in dark appearance. Views keep Colors and resolve them
// when they draw, so a change of style needs no rebinding.
class Color {
public:
    constexpr Color() = default; // clear
    constexpr Color(Rgba both) : m_light(both), m_dark(both) { }
    constexpr Color(Rgba light, Rgba dark) : m_light(light), m_dark(dark) { }

    static constexpr Color rgb(double r, double g, double b, double a = 1)
    {
        return Rgba { float(r), float(g), float(b), float(a) };
    }
    // 0xRRGGBB with a separate alpha.
    static constexpr Color hex(uint32_t rgb, double alpha = 1)
    {
        return Color::rgb(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
    }
    static constexpr Color dynamic(Color light, Color dark) { return Color(light.m_light, dark.m_dark); }
    // "#RGB", "#RRGGBB", "#RRGGBBAA" (with or without '#').
    static std::optional<Color> parse(std::string_view text);
    // A colour from the loaded colour table; clear (and a log line) when the name is unknown.
    static Color named(std::string_view name);

    static constexpr Color clear() { return {}; }
    static constexpr Color black() { return rgb(0, 0, 0); }
    static constexpr Color white() { return rgb(1, 1, 1); }
    static constexpr Color defaultTint() { return dynamic(hex(0x007AFF), hex(0x0A84FF)); }
    static constexpr Color primaryText() { return dynamic(hex(0x000000), hex(0xFFFFFF)); }
    static constexpr Color secondaryText() { return dynamic(hex(0x3C3C43, 0.6), hex(0xEBEBF5, 0.6)); }
    static constexpr Color background() { return dynamic(hex(0xFFFFFF), hex(0x000000)); }
    static constexpr Color gray() { return hex(0x8E8E93); }

    constexpr Rgba resolved(UserInterfaceStyle style) const { return style == UserInterfaceStyle::Dark ? m_dark : m_light; }
    constexpr Rgba light() const { return m_light; }
    constexpr Rgba dark() const { return m_dark; }
    constexpr bool isDynamic() const { return !(m_light == m_dark); }
    constexpr bool isClear() const { return m_light.a == 0 && m_dark.a == 0; }

    constexpr Color withAlpha(double alpha) const
    {
        Rgba l = m_light, d = m_dark;
        l.a = float(alpha);
        d.a = float(alpha);
        return Color(l, d);
    }
    // Linear mix in both appearances: t = 0 gives this colour, 1 gives `other`.
    Color mixed(const Color& other, double t) const;

    constexpr bool operator==(const Color&) const = default;

private:
    Rgba m_light;
    Rgba m_dark;
};

} // namespace platform::kit
