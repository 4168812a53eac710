/*
 * A test Painter that records fills, strokes, drawn texts and rectangle clips in public vectors,
 * so tests can assert on what a view drew. Colours are resolved in the style given at
 * construction. Every drawing or clipping call first checks its rectangle and sets the sticky
 * sawNonFinite flag on NaN or infinity. The state calls (save, restore, concat, opacity) do
 * nothing. transform() always returns a default Transform. Images and path clips are only checked,
 * not recorded, and shadows and backdrop blur are ignored entirely.
 */
#pragma once

#include "platform/kit/Painter.h"
#include "platform/kit/TextLayout.h"

#include <cmath>
#include <string>
#include <vector>

// A painter that keeps what it is asked to draw, in the caller's coordinates (transforms are not
// applied), and notes any coordinate that is not a finite number.
class RecordingPainter final : public platform::kit::Painter {
public:
    // box is always the path's bounding box. For a plain fill only color is set; for a gradient
    // fill only gradientColors, gradientStart and gradientEnd are set, and the unused fields stay
    // value-initialized.
    struct Fill {
        platform::kit::Rect box;
        platform::kit::Rgba color;                        // plain fills
        std::vector<platform::kit::Rgba> gradientColors;  // gradient fills
        platform::kit::Point gradientStart, gradientEnd;
        platform::kit::Path path;
    };
    struct Stroke {
        platform::kit::Path path;
        platform::kit::Rgba color;
        platform::kit::StrokeStyle style;
    };
    struct Text {
        std::string text;
        platform::kit::Point origin;
        platform::kit::Size size;
        platform::kit::Rgba color; // the layout's colour, in the painter's style
    };

    // The style is fixed here, and all colours recorded later are resolved under it.
    explicit RecordingPainter(platform::kit::UserInterfaceStyle style = platform::kit::UserInterfaceStyle::Light) { setStyle(style); }

    std::vector<Fill> fills;
    std::vector<Stroke> strokes;
    std::vector<Text> texts;
    std::vector<platform::kit::Rect> clips;
    // This flag is never reset, so a test that checks it should draw with a fresh painter.
    bool sawNonFinite = false;

    void save() override { }
    void restore() override { }
    void concat(const platform::kit::Transform&) override { }
    platform::kit::Transform transform() const override { return {}; }
    void multiplyOpacity(double) override { }
    // Opacity always reads as 1 because multiplyOpacity discards its argument; recorded colours
    // never carry an opacity factor.
    double opacity() const override { return 1; }
    void clipToRect(const platform::kit::Rect& r) override
    {
        check(r);
        clips.push_back(r);
    }
    // A path clip is checked but not appended, so clips holds only rectangle clips.
    void clipToPath(const platform::kit::Path& p) override { check(p.boundingBox()); }
    void fillPath(const platform::kit::Path& p, const platform::kit::Color& c, platform::kit::BlendMode) override
    {
        check(p.boundingBox());
        fills.push_back({ p.boundingBox(), resolve(c), {}, {}, {}, p });
    }
    void fillPath(const platform::kit::Path& p, const platform::kit::LinearGradient& g) override
    {
        check(p.boundingBox());
        // The aggregate order is box, color, gradientColors, start, end, path; color stays empty
        // and the stop colours are appended below in stop order.
        Fill f { p.boundingBox(), {}, {}, g.start, g.end, p };
        for (const auto& stop : g.stops)
            f.gradientColors.push_back(resolve(stop.color));
        fills.push_back(f);
    }
    void strokePath(const platform::kit::Path& p, const platform::kit::Color& c, const platform::kit::StrokeStyle& s) override
    {
        check(p.boundingBox());
        strokes.push_back({ p, resolve(c), s });
    }
    void drawImage(const platform::kit::Image&, const platform::kit::Rect& r, const platform::kit::Color*) override { check(r); }
    void drawText(const platform::kit::TextLayout& layout, platform::kit::Point origin) override
    {
        // The text's area is checked as a rectangle built from the origin and the layout's size.
        check({ origin, layout.size() });
        // The layout's displayedText is recorded, so tests match what was laid out rather than a
        // source string.
        texts.push_back({ layout.displayedText(), origin, layout.size(), resolve(layout.options().color) });
    }
    void drawShadow(const platform::kit::Path&, const platform::kit::Color&, double, platform::kit::Point) override { }
    void blurBackdrop(const platform::kit::Rect&, double) override { }

    // Returns copies of every recorded text exactly equal to the argument, in drawing order; the
    // result is empty when none match.
    std::vector<Text> textsEqualTo(const std::string& text) const
    {
        std::vector<Text> found;
        for (const auto& t : texts)
            if (t.text == text)
                found.push_back(t);
        return found;
    }

private:
    // Any of the four components being NaN or infinite sets the flag; a finite rectangle never
    // clears it.
    void check(const platform::kit::Rect& r)
    {
        for (double v : { r.x(), r.y(), r.width(), r.height() })
            if (!std::isfinite(v))
                sawNonFinite = true;
    }
};
