#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kit {

// How an image draws: as its own pixels, or as a template whose alpha is filled with the tint.
enum class RenderingMode { Automatic, Original, Template };

// An immutable bitmap with a scale (pixels per point). A null Image has no pixels. Copies share
// the pixels. Created and used on the main thread (decoding may run on any thread once the
// Application exists).
class Image {
public:
    Image() = default;

    // PNG or JPEG bytes (WebP where the system offers a decoder); null on failure.
    static Image decode(std::span<const uint8_t> bytes, double scale = 1);
    static Image load(const std::string& path, double scale = 1);
    // A transparent bitmap of `size` points.
    static Image blank(Size size, double scale = 1);
    // A named image: the icon map of the bundle (icon font or emoji glyphs) first, then
    // "images/NAME.png" in the bundle. Null when unknown. Drawn at `pointSize` points.
    static Image named(std::string_view name, double pointSize = 24, double scale = 2);

    bool isNull() const { return !m; }
    explicit operator bool() const { return !isNull(); }
    Size size() const; // points
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    RenderingMode renderingMode() const;

    Image withRenderingMode(RenderingMode mode) const;
    // Redrawn at `size` points (scale kept unless given).
    Image scaledTo(Size size, double scale = 0) const;
    // The image filled with `color` where it is opaque: a template tinted once.
    Image tinted(const Color& color, UserInterfaceStyle style = UserInterfaceStyle::Light) const;
    std::vector<uint8_t> encodePng() const;
    bool savePng(const std::string& path) const;
    // The pixel at (x, y) in pixels, straight alpha; clear outside.
    Rgba pixel(int x, int y) const;

    struct Impl;
    const Impl* impl() const { return m.get(); }
    explicit Image(std::shared_ptr<const Impl> impl) : m(std::move(impl)) { }

private:
    std::shared_ptr<const Impl> m;
};

// The map from image names to icon glyphs, read from the bundle's "icons/icons.json":
// {"ic_close": {"material": "close"}, "cat_ic_animals": {"emoji": "🐶"}}. Main thread.
class IconMap {
public:
    struct Entry {
        enum class Kind { Material, Emoji } kind = Kind::Material;
        std::string value; // the Material glyph name, or the emoji text
    };

    bool loadJson(std::string_view json);
    bool loadFile(const std::string& path);
    const Entry* find(std::string_view name) const;
    void clear();

    // The process's map; loaded from the bundle on first use.
    static IconMap& shared();
    // The code point of a Material glyph by name, or 0 when the name is unknown.
    static char32_t materialCodepoint(std::string_view glyphName);

private:
    std::vector<std::pair<std::string, Entry>> m_entries;
};

} // namespace platform::kit
