/*
 * Wraps decoded, blank or drawn bitmaps in a shared, read-only Impl that holds a premultiplied
 * ARGB32 QImage, its pixels-per-point scale and a rendering mode. Every factory and transform goes
 * through makeImage, which sets the format, resolution and scale the same way each time.
 * Transforms build a new Impl instead of editing one, so existing copies of an Image never change.
 * Named images are looked up first in the shared IconMap, whose JSON comes from the bundle, and
 * drawn as icon-font or emoji glyphs by glyphImage. Failing that, a bundled PNG is used, and each
 * result, null ones included, is cached per name, point size and scale.
 */
#include "platform/kit/Image.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/kit/Application.h"
#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/PngWriter_p.h"
#include "platform/kit/QtBackend_p.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::kit {

// A null QImage gives a null Image. Any scale that fails the scale > 0 test, such as zero, a
// negative value or NaN, becomes 1.
Image makeImage(QImage image, double scale, RenderingMode mode)
{
    if (image.isNull())
        return {};
    auto impl = std::make_shared<Image::Impl>();
    // Converted in place where the layout allows (opaque RGB32 only changes its label): no second
    // bitmap for every decoded picture.
    impl->image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Resolution is set before the bitmap goes into Impl, because once an Image holds the Impl it
    // is const and can no longer be changed.
    setKitResolution(impl->image);
    impl->scale = scale > 0 ? scale : 1;
    impl->mode = mode;
    return Image(std::move(impl));
}

Image Image::decode(std::span<const uint8_t> bytes, double scale)
{
    // Decoding needs the Application to exist. Empty input is rejected before the decoder is
    // called.
    Application::ensure();
    QImage image;
    if (bytes.empty() || !image.loadFromData(bytes.data(), int(bytes.size())))
        return {};
    return makeImage(std::move(image), scale);
}

Image Image::load(const std::string& path, double scale)
{
    auto data = files::readBytes(path);
    // A file that cannot be read and bytes that cannot be decoded both give a null Image.
    return data ? decode(*data, scale) : Image();
}

Image Image::blank(Size size, double scale)
{
    // Pixels are round(points × scale), with a floor of 1. For example, 10.3 points at scale 2
    // gives round(20.6) = 21 pixels, and 0 points gives 1 pixel.
    QImage image(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return makeImage(std::move(image), scale);
}

Size Image::size() const
{
    if (!m)
        return {};
    // Points are pixels ÷ scale, so the blank example above reports 21 / 2 = 10.5 points, not the
    // 10.3 that was asked for.
    return { m->image.width() / m->scale, m->image.height() / m->scale };
}

// A null Image reports 0 pixels, scale 1 and Automatic, so callers need not check isNull first.
int Image::pixelWidth() const { return m ? m->image.width() : 0; }
int Image::pixelHeight() const { return m ? m->image.height() : 0; }
double Image::scale() const { return m ? m->scale : 1; }
RenderingMode Image::renderingMode() const { return m ? m->mode : RenderingMode::Automatic; }

Image Image::withRenderingMode(RenderingMode mode) const
{
    if (!m)
        return {};
    // Copies every Impl field, then changes only the mode, so the bitmap data goes into the new
    // Image unchanged.
    auto impl = std::make_shared<Impl>(*m);
    impl->mode = mode;
    return Image(std::move(impl));
}

Image Image::scaledTo(Size size, double scale) const
{
    if (!m || size.isEmpty())
        return {};
    // A scale of 0 (the default) keeps the current scale. For example, 24×24 points at scale 3
    // gives a 72×72 pixel bitmap, and aspect ratio is ignored. An empty target size gives a null
    // Image.
    double s = scale > 0 ? scale : m->scale;
    QImage scaled = m->image.scaled(std::max(1, int(std::lround(size.width * s))), std::max(1, int(std::lround(size.height * s))),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return makeImage(std::move(scaled), s, m->mode);
}

Image Image::tinted(const Color& color, UserInterfaceStyle style) const
{
    if (!m)
        return {};
    // The colour fills the whole bitmap first. DestinationIn then keeps that colour only where the
    // source has alpha, so the result has the image's shape in the tint colour. It is marked
    // Original so it is not tinted a second time when drawn.
    QImage out(m->image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(toQt(color.resolved(style)));
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, m->image);
    p.end();
    return makeImage(std::move(out), m->scale, RenderingMode::Original);
}

std::vector<uint8_t> Image::encodePng() const
{
    if (!m)
        return {};
    return writePng(m->image);
}

bool Image::savePng(const std::string& path) const
{
    auto bytes = encodePng();
    if (bytes.empty())
        return false;
    return files::writeBytes(path, bytes).ok();
}

Rgba Image::pixel(int x, int y) const
{
    // Coordinates outside the bitmap give a default-constructed Rgba.
    if (!m || x < 0 || y < 0 || x >= m->image.width() || y >= m->image.height())
        return {};
    QColor c = QColor::fromRgba(m->image.pixel(x, y)); // QImage::pixel returns straight alpha
    return { float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()) };
}

// Bundle and icons ----------------------------------------------------------------------------------

bool IconMap::loadJson(std::string_view json)
{
    // Parsing runs with exceptions turned off, so bad JSON comes back as a discarded value instead
    // of throwing.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    // Entries are checked into a temporary list first. One bad entry anywhere returns false and
    // leaves m_entries as it was.
    std::vector<std::pair<std::string, Entry>> entries;
    for (auto& [name, value] : doc.items()) {
        if (!value.is_object())
            return false;
        Entry e;
        // When an entry has both keys, "material" wins over "emoji".
        if (value.contains("material") && value["material"].is_string()) {
            e.kind = Entry::Kind::Material;
            e.value = value["material"].get<std::string>();
        } else if (value.contains("emoji") && value["emoji"].is_string()) {
            e.kind = Entry::Kind::Emoji;
            e.value = value["emoji"].get<std::string>();
        } else {
            return false;
        }
        entries.emplace_back(name, std::move(e));
    }
    // Merges into the existing map: a name already present gets the new entry, and a new name is
    // appended. Loading several files therefore layers them, with the last one winning.
    for (auto& [name, e] : entries) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& p) { return p.first == name; });
        if (it != m_entries.end())
            it->second = e;
        else
            m_entries.emplace_back(name, e);
    }
    return true;
}

bool IconMap::loadFile(const std::string& path)
{
    auto text = files::readText(path);
    // An empty or unreadable file counts as failure and is never parsed.
    return text && !text->empty() && loadJson(*text);
}

const IconMap::Entry* IconMap::find(std::string_view name) const
{
    for (const auto& [n, e] : m_entries)
        if (n == name)
            return &e;
    return nullptr;
}

void IconMap::clear() { m_entries.clear(); }

IconMap& IconMap::shared()
{
    // Built once, in a thread-safe way, on first call and never deleted. If the bundle has no
    // icons.json, or it fails to load, the map stays empty and every find returns null.
    static IconMap* map = [] {
        auto* m = new IconMap;
        if (auto path = platform::Bundle::main().pathForResource("icons", "json", "icons"))
            m->loadFile(path->string());
        return m;
    }();
    return *map;
}

char32_t IconMap::materialCodepoint(std::string_view glyphName)
{
    // The icon font package ships its glyph table as a stylesheet map: "name": hex,
    static const std::map<std::string, char32_t, std::less<>> table = [] {
        std::map<std::string, char32_t, std::less<>> t;
        // The glyph table is read only once per process. If the file is missing the table is
        // empty, so every lookup returns 0.
        std::istringstream in(files::readText("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss").value_or(""));
        std::string line;
        while (std::getline(in, line)) {
            // Each line's first quoted text is the name. The value is the first run of hex digits
            // after the next colon: for "abc": 1f, the space is skipped, "1f" is collected, the
            // comma stops the scan and abc maps to 0x1f.
            size_t q1 = line.find('"');
            size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
            size_t colon = q2 == std::string::npos ? q2 : line.find(':', q2);
            if (colon == std::string::npos)
                continue;
            std::string hex;
            for (size_t i = colon + 1; i < line.size(); ++i)
                if (std::isxdigit(static_cast<unsigned char>(line[i])))
                    hex += line[i];
                else if (!hex.empty())
                    break;
            // Runs longer than six digits are skipped, which keeps the value in range for stoul
            // and char32_t. For a repeated name, emplace keeps the first value.
            if (!hex.empty() && hex.size() <= 6)
                t.emplace(line.substr(q1 + 1, q2 - q1 - 1), char32_t(std::stoul(hex, nullptr, 16)));
        }
        return t;
    }();
    auto it = table.find(glyphName);
    return it == table.end() ? 0 : it->second;
}

static Image glyphImage(const QString& text, const QFont& font, double pointSize, double scale, RenderingMode mode)
{
    // A square canvas of pointSize × scale pixels: 24 points at scale 2 gives 48×48.
    QImage image(int(std::lround(pointSize * scale)), int(std::lround(pointSize * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    setKitResolution(image);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // After scaling, the text is laid out in points and centred in a pointSize square, so the
    // glyph fills the same place at any scale.
    p.scale(scale, scale);
    p.setFont(font);
    // A black pen is enough, because template images are drawn through their alpha with the tint,
    // and colour emoji fonts draw their own colours.
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, pointSize, pointSize), Qt::AlignCenter, text);
    p.end();
    return makeImage(std::move(image), scale, mode);
}

Image Image::named(std::string_view name, double pointSize, double scale)
{
    Application::ensure();
    using Key = std::tuple<std::string, double, double>;
    // The cache is process-wide, keyed by the exact name, point size and scale, and never emptied.
    // Null results are stored too, so an unknown name is logged only once per key.
    static std::map<Key, Image> cache;
    Key key { std::string(name), pointSize, scale };
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    Image result;
    if (const IconMap::Entry* e = IconMap::shared().find(name)) {
        if (e->kind == IconMap::Entry::Kind::Material) {
            char32_t cp = IconMap::materialCodepoint(e->value);
            // When the glyph table has no code point, the name itself is drawn and the icon font's
            // ligatures turn it into the glyph. The result is a Template so views tint it.
            QString text = cp ? QString::fromUcs4(&cp, 1) : QString::fromStdString(e->value); // the font's ligatures
            result = glyphImage(text, toQt(Font::icons(pointSize)), pointSize, scale, RenderingMode::Template);
        } else {
            // Colour emoji fonts come in fixed bitmap sizes; draw large and let scaling smooth it.
            QFont emoji = toQt(Font { "Noto Color Emoji", pointSize * 0.82, FontWeight::Regular, false });
            // Emoji keep their own colours, so the result is drawn as Original and never tinted.
            result = glyphImage(QString::fromStdString(e->value), emoji, pointSize, scale, RenderingMode::Original);
        }
    } else {
        // The PNG fallback loads at the requested scale and is not resized to pointSize.
        if (auto path = platform::Bundle::main().pathForResource(name, "png", "images"))
            result = Image::load(path->string(), scale);
    }
    if (result.isNull())
        platform::log("Unknown image name: " + std::string(name));
    cache.emplace(key, result);
    return result;
}

} // namespace platform::kit
