#pragma once

#include <string>

namespace platform::kit {

// Font weights on the usual 100…900 scale.
enum class FontWeight : int {
    UltraLight = 100,
    Thin = 200,
    Light = 300,
    Regular = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700,
    Heavy = 800,
    Black = 900,
};

// A font request: family, size in points, weight, italic. Families fall back to Noto for
// scripts the interface font lacks and to colour emoji.
struct Font {
    std::string family = "Inter";
    double size = 17;
    FontWeight weight = FontWeight::Regular;
    bool italic = false;

    bool operator==(const Font&) const = default;

    // The interface font.
    static Font system(double size, FontWeight weight = FontWeight::Regular) { return { "Inter", size, weight, false }; }
    static Font bold(double size) { return system(size, FontWeight::Bold); }
    static Font italicSystem(double size) { return { "Inter", size, FontWeight::Regular, true }; }
    // The icon glyph font.
    static Font icons(double size) { return { "Material Icons", size, FontWeight::Regular, false }; }

    Font withSize(double s) const { Font f = *this; f.size = s; return f; }
    Font withWeight(FontWeight w) const { Font f = *this; f.weight = w; return f; }
    Font withItalic(bool i) const { Font f = *this; f.italic = i; return f; }
    bool isBold() const { return weight >= FontWeight::Semibold; }

    // Typographic metrics in points (the font is loaded on first use).
    double lineHeight() const;
    double ascent() const;
    double descent() const;
};

} // namespace platform::kit
