/*
 * Tests colour parsing and named colour tables, light and dark resolution driven by a window's
 * style, image tinting, PNG encoding and decoding, icons drawn from an icon map, and where
 * ImageView places content for each content mode. ColorTable and IconMap are shared across tests,
 * so keys loaded here use a test_ prefix. redSquareWithHole paints a 10x10 red square with its
 * left half cleared to transparent, and the tinting, PNG and template tests all reuse it.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/ColorTable.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

bool near(Rgba c, uint32_t rgb, float alpha = 1, float tolerance = 0.02f)
{
    // The expected value is the light variant of the hex colour. Each channel, alpha included, may
    // differ by up to the tolerance, which allows for rounding.
    Rgba want = Color::hex(rgb, alpha).light();
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance
        && std::abs(c.a - want.a) <= tolerance;
}

TEST(Color, ParsesHexForms)
{
    EXPECT_EQ(Color::parse("#FF0000"), Color::hex(0xFF0000));
    EXPECT_EQ(Color::parse("00ff00"), Color::hex(0x00FF00));
    // Accepted forms are with or without #, the three-digit shorthand, and eight digits with alpha
    // last, where 0x80 gives an alpha of 128/255.
    EXPECT_EQ(Color::parse("#fff"), Color::white());
    EXPECT_NEAR(Color::parse("#00000080")->light().a, 128 / 255.0, 1e-6);
    // Five digits and non-hex text both give an empty result.
    EXPECT_FALSE(Color::parse("#12345"));
    EXPECT_FALSE(Color::parse("zzzzzz"));
}

TEST(ColorTable, NamedColoursResolveLightAndDark)
{
    ColorTable& table = ColorTable::shared();
    // One entry has separate light and dark values; the other is a single string used for both
    // styles.
    ASSERT_TRUE(table.loadJson(R"({"test_accent": {"light": "#112233", "dark": "#445566"}, "test_plain": "#778899"})"));
    Color accent = Color::named("test_accent");
    EXPECT_TRUE(near(accent.resolved(UserInterfaceStyle::Light), 0x112233));
    EXPECT_TRUE(near(accent.resolved(UserInterfaceStyle::Dark), 0x445566));
    EXPECT_EQ(Color::named("test_plain").resolved(UserInterfaceStyle::Dark), Color::hex(0x778899).light());
    // An unknown name resolves to clear.
    EXPECT_TRUE(Color::named("no_such_colour").isClear());
    // Malformed tables are refused whole.
    EXPECT_FALSE(table.loadJson(R"({"bad": {"light": "nope"}})"));
    EXPECT_FALSE(table.loadJson("[1, 2]"));
    EXPECT_EQ(table.find("bad"), nullptr);
}

class StyleWatcher : public View {
public:
    using View::View;
    int changes = 0;
    void userInterfaceStyleDidChange() override { ++changes; }
};

TEST(ColorTable, WindowStyleDrivesDrawingAndNotifiesViews)
{
    platform::VirtualTime time;
    Window w(*DeviceProfile::named("phone-small"));
    auto* box = w.addSubview(std::make_unique<StyleWatcher>(Rect { 0, 0, 100, 100 }));
    // The first colour is used in light style and the second in dark, as the snapshots below show.
    box->setBackgroundColor(Color::dynamic(Color::hex(0xFF0000), Color::hex(0x0000FF)));
    auto* forcedLight = w.addSubview(std::make_unique<StyleWatcher>(Rect { 100, 0, 100, 100 }));
    // Pinned to Light, this view stays red and gets no notification when the window turns dark.
    forcedLight->setOverrideUserInterfaceStyle(UserInterfaceStyle::Light);
    forcedLight->setBackgroundColor(Color::dynamic(Color::hex(0xFF0000), Color::hex(0x0000FF)));

    // At scale 1 pixels equal points: (50,50) is in box, (150,50) is in forcedLight, and (250,50)
    // is in neither.
    Image light = w.snapshot(1);
    EXPECT_TRUE(near(light.pixel(50, 50), 0xFF0000));
    w.setSystemStyle(UserInterfaceStyle::Dark);
    EXPECT_EQ(box->changes, 1);
    EXPECT_EQ(forcedLight->changes, 0);
    EXPECT_EQ(box->effectiveUserInterfaceStyle(), UserInterfaceStyle::Dark);
    Image dark = w.snapshot(1);
    EXPECT_TRUE(near(dark.pixel(50, 50), 0x0000FF));
    EXPECT_TRUE(near(dark.pixel(150, 50), 0xFF0000));
    EXPECT_TRUE(near(dark.pixel(250, 50), 0x000000)); // the window's own background follows too
}

Image redSquareWithHole()
{
    ImagePainter ip({ 10, 10 }, 1);
    ip.painter().fillRect({ 0, 0, 10, 10 }, Color::hex(0xFF0000));
    // Clear blending empties the left five columns whatever the fill colour, leaving them
    // transparent.
    ip.painter().fillPath(Path::rect({ 0, 0, 5, 10 }), Color::black(), BlendMode::Clear);
    return ip.finish();
}

TEST(Image, TintingFillsOnlyOpaquePixels)
{
    Image img = redSquareWithHole();
    // Tinting keeps each pixel's alpha: green where the square remains, and transparent in the
    // cleared half.
    Image tinted = img.tinted(Color::hex(0x00FF00));
    EXPECT_TRUE(near(tinted.pixel(7, 5), 0x00FF00));
    EXPECT_EQ(tinted.pixel(2, 5).a, 0);
    // The style argument picks which side of the dynamic tint is used.
    Image darkTint = img.tinted(Color::dynamic(Color::hex(0x00FF00), Color::hex(0x0000FF)), UserInterfaceStyle::Dark);
    EXPECT_TRUE(near(darkTint.pixel(7, 5), 0x0000FF));
}

TEST(Image, PngRoundTripKeepsPixelsAndScale)
{
    Image img = redSquareWithHole();
    auto png = img.encodePng();
    ASSERT_GT(png.size(), 8u);
    // Byte 1 is the 'P' of the PNG signature.
    EXPECT_EQ(png[1], 'P');
    // Decoding at scale 2 makes the 10 pixels 5 points. pixel() still indexes pixels, so (7,5)
    // falls in the red half.
    Image back = Image::decode(png, 2);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), (Size { 5, 5 }));
    EXPECT_TRUE(near(back.pixel(7, 5), 0xFF0000));
    // Three bytes are not an image, so decoding gives a null image.
    EXPECT_TRUE(Image::decode(std::vector<uint8_t> { 1, 2, 3 }).isNull());
    EXPECT_EQ(back.scaledTo({ 20, 10 }, 1).pixelWidth(), 20);
}

// Every pixel reads back as it was, with and without transparency; opaque pictures are stored
// without an alpha channel (PNG colour type 2 in the header), translucent ones with it (type 6).
TEST(Image, PngRoundTripKeepsEveryPixel)
{
    struct Case {
        const char* name;
        Color background;
        uint8_t colorType;
    };
    for (const Case& c : { Case { "opaque", Color::hex(0x2080C0), 2 }, Case { "translucent", Color::hex(0x2080C0, 0.35f), 6 } }) {
        SCOPED_TRACE(c.name);
        // The third argument fills the canvas first, and six overlapping rects in varying colours
        // then give many distinct pixels.
        ImagePainter ip({ 37, 23 }, 1, c.background);
        for (int i = 0; i < 6; ++i)
            ip.painter().fillRect({ double(5 * i), double(3 * i), 9, 7 }, Color::rgb(0.15 * i, 1 - 0.1 * i, 0.3));
        const Image img = ip.finish();
        const auto png = img.encodePng();
        ASSERT_GT(png.size(), 26u);
        // Byte 25 is the IHDR colour type: 8 signature bytes plus 4 for length, 4 for type, 4 for
        // width, 4 for height and 1 for bit depth come before it.
        EXPECT_EQ(png[25], c.colorType);
        const Image back = Image::decode(png);
        ASSERT_EQ(back.pixelWidth(), 37);
        ASSERT_EQ(back.pixelHeight(), 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                const Rgba a = img.pixel(x, y), b = back.pixel(x, y);
                // Pixels must match exactly, not within a tolerance.
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << x << "," << y;
            }
    }
    // A null image encodes to no bytes.
    EXPECT_TRUE(Image().encodePng().empty());
}

TEST(Image, TemplateImageViewDrawsInTint)
{
    platform::VirtualTime time;
    Window w(*DeviceProfile::named("phone-small"));
    w.setBackgroundColor(Color::white());
    // Template mode draws the image's opaque pixels in the view's tint colour.
    auto* iv = w.addSubview(std::make_unique<ImageView>(redSquareWithHole().withRenderingMode(RenderingMode::Template)));
    iv->setFrame({ 0, 0, 100, 100 });
    iv->setTintColor(Color::hex(0x0000FF));
    Image shot = w.snapshot(1);
    // The image fills the 100x100 view: (80,50) is in the opaque half and comes out in the blue
    // tint, while (20,50) shows the white window through the cleared half.
    EXPECT_TRUE(near(shot.pixel(80, 50), 0x0000FF));
    EXPECT_TRUE(near(shot.pixel(20, 50), 0xFFFFFF));
}

TEST(Image, NamedIconsComeFromTheIconMap)
{
    // A material entry names a glyph, and an emoji entry gives a character.
    ASSERT_TRUE(IconMap::shared().loadJson(R"({"test_ic_close": {"material": "close"}, "test_cat_dog": {"emoji": "🐶"}})"));
    EXPECT_EQ(IconMap::materialCodepoint("close"), 0xE5CDu);
    // An unknown glyph name gives 0.
    EXPECT_EQ(IconMap::materialCodepoint("no such glyph"), 0u);
    // 24 points at scale 2 is 48 pixels, so pixel (24,24) is the centre.
    Image close = Image::named("test_ic_close", 24, 2);
    ASSERT_FALSE(close.isNull());
    EXPECT_EQ(close.renderingMode(), RenderingMode::Template);
    EXPECT_EQ(close.size(), (Size { 24, 24 }));
    // The cross passes through the centre; the corners stay clear.
    EXPECT_GT(close.pixel(24, 24).a, 0.5);
    EXPECT_EQ(close.pixel(1, 1).a, 0);
    Image dog = Image::named("test_cat_dog", 32, 2);
    ASSERT_FALSE(dog.isNull());
    EXPECT_EQ(dog.renderingMode(), RenderingMode::Original);
    int coloured = 0;
    // Every fourth pixel is sampled, counting the opaque ones whose channels differ, so a grey or
    // single-colour rendering would fail.
    for (int y = 0; y < dog.pixelHeight(); y += 4)
        for (int x = 0; x < dog.pixelWidth(); x += 4) {
            Rgba p = dog.pixel(x, y);
            if (p.a > 0.5 && (std::abs(p.r - p.g) > 0.1 || std::abs(p.g - p.b) > 0.1))
                ++coloured;
        }
    EXPECT_GT(coloured, 5);
    EXPECT_TRUE(Image::named("test_unknown_icon").isNull());
}

TEST(ImageView, ContentModes)
{
    Rect bounds { 0, 0, 100, 50 };
    Size content { 20, 20 };
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // For 20x20 content in 100x50 bounds: fit scales by min(5,2.5)=2.5 to 50x50 at x 25, and fill
    // scales by 5 to 100x100 at y -25. Center gives ((100-20)/2,(50-20)/2)=(40,15), Top keeps x 40
    // at y 0, and Right puts it at x 80, centred vertically.
    Case cases[] = {
        { ContentMode::ScaleToFill, { 0, 0, 100, 50 } },
        { ContentMode::ScaleAspectFit, { 25, 0, 50, 50 } },
        { ContentMode::ScaleAspectFill, { 0, -25, 100, 100 } },
        { ContentMode::Center, { 40, 15, 20, 20 } },
        { ContentMode::Top, { 40, 0, 20, 20 } },
        { ContentMode::Right, { 80, 15, 20, 20 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentRect(c.mode, content, bounds), c.expected) << int(c.mode);
}

} // namespace
