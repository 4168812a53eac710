/*
 * Measures and draws chart labels through one shared cache of text layouts, keyed by font, both
 * colour variants, wrap width and text. Both chartTextSize and drawChartText go through layoutFor,
 * so each key is laid out once. When the cache is full it is emptied whole.
 */
#include "platform/charts/ChartText.h"

#include "platform/kit/AttributedText.h"
#include "platform/kit/Painter.h"
#include "platform/kit/TextLayout.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <numbers>

using namespace platform::kit;

namespace platform::charts {

namespace {

TextLayout makeLayout(const std::string& text, const Font& font, const Color& color, double maxWidth)
{
    TextLayoutOptions options;
    // A positive maxWidth wraps at word boundaries. Otherwise the width option stays 0 and lines
    // are clipped rather than broken.
    options.width = maxWidth > 0 ? maxWidth : 0;
    options.font = font;
    options.color = color;
    options.alignment = TextAlignment::Center;
    options.lineBreak = maxWidth > 0 ? LineBreakMode::WordWrap : LineBreakMode::Clip;
    return TextLayout(AttributedText(text), options);
}

// Charts draw the same few labels frame after frame while they scroll; laying text out is the
// dearest part of a frame, so recent layouts are kept. Main thread, like all text layout.
TextLayout layoutFor(const std::string& text, const Font& font, const Color& color, double maxWidth)
{
    static std::unordered_map<std::string, TextLayout> cache;
    constexpr size_t kMaxEntries = 2048;
    char head[160];
    const Rgba l = color.light(), d = color.dark();
    // The light and the dark variants of the colour both enter the key, so colours that differ in
    // either variant get separate layouts.
    std::snprintf(head, sizeof head, "%s|%g|%d|%d|%.4f,%.4f,%.4f,%.4f|%.4f,%.4f,%.4f,%.4f|%g|", font.family.c_str(), font.size,
        int(font.weight), int(font.italic), l.r, l.g, l.b, l.a, d.r, d.g, d.b, d.a, maxWidth);
    std::string key = head + text;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // When the cache is full, every entry is dropped at once rather than one at a time; the next
    // distinct keys refill it.
    if (cache.size() >= kMaxEntries)
        cache.clear();
    return cache.emplace(std::move(key), makeLayout(text, font, color, maxWidth)).first->second;
}

} // namespace

Size chartTextSize(const std::string& text, const Font& font, double maxWidth)
{
    // Empty text measures as zero wide and one line of the font high, without any layout.
    if (text.empty())
        return { 0, font.lineHeight() };
    // Colour does not change the size, so every measurement uses black and shares one cache entry
    // per text, font and width.
    return layoutFor(text, font, Color::black(), maxWidth).size();
}

void drawChartText(Painter& painter, const std::string& text, Point at, Point anchor, const Font& font, const Color& color,
    double angleDegrees, double maxWidth)
{
    // Empty text or a non-finite position draws nothing.
    if (text.empty() || !std::isfinite(at.x) || !std::isfinite(at.y))
        return;
    TextLayout layout = layoutFor(text, font, color, maxWidth);
    Size size = layout.size();
    if (angleDegrees == 0) {
        // Without rotation the anchor picks the box's origin. Anchor (0.5, 1) with a 40×12 box at
        // (100, 50) draws from (80, 38).
        painter.drawText(layout, { at.x - size.width * anchor.x, at.y - size.height * anchor.y });
        return;
    }
    double a = angleDegrees * std::numbers::pi / 180;
    // This is the bounding box of the turned text: at 90° a 40×12 box needs about 12×40. The
    // anchor shifts the centre within this box.
    double rotatedW = std::abs(size.width * std::cos(a)) + std::abs(size.height * std::sin(a));
    double rotatedH = std::abs(size.width * std::sin(a)) + std::abs(size.height * std::cos(a));
    Point centre = at;
    if (anchor.x != 0.5 || anchor.y != 0.5) {
        centre.x -= (anchor.x - 0.5) * rotatedW;
        centre.y -= (anchor.y - 0.5) * rotatedH;
    }
    // Translation and rotation happen inside a saved painter state, so they do not carry over into
    // later drawing.
    painter.save();
    painter.translate(centre.x, centre.y);
    painter.rotate(a);
    painter.drawText(layout, { -size.width / 2, -size.height / 2 });
    painter.restore();
}

} // namespace platform::charts
