/*
 * Packs, blends, parses and looks up colours. Parsed hex text becomes a non-dynamic Color with the
 * same value in both appearances, while a named lookup returns whatever entry the shared
 * ColorTable holds.
 */
#include "platform/kit/Color.h"
#include "platform/kit/ColorTable.h"

#include "platform/base/Log.h"

#include <cmath>

namespace platform::kit {

// Clamps to 0…1 before scaling, so out-of-range components saturate; lround turns 0.5 into 128,
// not 127.
static uint32_t channel(float v)
{
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint32_t Rgba::argb32() const
{
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

static Rgba mix(Rgba x, Rgba y, double t)
{
    // t is not clamped, so values outside 0…1 extrapolate; only argb32 clamps later.
    auto m = [t](float p, float q) { return float(p + (q - p) * t); };
    return { m(x.r, y.r), m(x.g, y.g), m(x.b, y.b), m(x.a, y.a) };
}

Color Color::mixed(const Color& other, double t) const
{
    return Color(mix(m_light, other.m_light, t), mix(m_dark, other.m_dark, t));
}

std::optional<Color> Color::parse(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    auto hexDigit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        return -1;
    };
    std::vector<int> digits;
    for (char ch : text) {
        int d = hexDigit(ch);
        if (d < 0)
            return std::nullopt;
        digits.push_back(d);
    }
    // Short form repeats each digit: 3 × 17 = 51, so "#3C8" gives red 51/255 = 0.2.
    if (digits.size() == 3)
        return Color::rgb(digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0);
    // Empty text and every other length, such as 4 or 7 digits, are rejected.
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    auto byte = [&](size_t i) { return (digits[i] * 16 + digits[i + 1]) / 255.0; };
    return Color::rgb(byte(0), byte(2), byte(4), digits.size() == 8 ? byte(6) : 1.0);
}

Color Color::named(std::string_view name)
{
    if (const Color* c = ColorTable::shared().find(name))
        return *c;
    platform::log("Unknown colour name: " + std::string(name));
    return Color::clear();
}

} // namespace platform::kit
