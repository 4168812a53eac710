/*
 * Renders view trees into images, PNG files and a PDF, then checks colours at chosen pixels or the
 * file's header and size. RenderTest gives each test virtual time, a 320 × 480 window and a
 * temporary directory. The directory is created in SetUp and removed with its files in TearDown.
 * near compares a pixel with a colour's light variant, channel by channel.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Label.h"
#include "platform/kit/PdfDocument.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace platform::kit;

namespace {

bool near(Rgba c, uint32_t rgb, float tolerance = 0.03f)
{
    // Only red, green and blue are compared, each within the tolerance. Alpha is ignored.
    Rgba want = Color::hex(rgb).light();
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}

class RenderTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") }; // 320×480
    // The process id in the name keeps concurrent test runs out of each other's directories.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kit_render_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(RenderTest, SampleTreeToPng)
{
    window.setBackgroundColor(Color::hex(0xFFFFFF));
    auto* card = window.addSubview(std::make_unique<View>(Rect { 60, 140, 200, 200 }));
    card->setBackgroundColor(Color::hex(0x2266DD));
    card->setCornerRadius(40);
    card->setClipsToBounds(true);
    card->setTransform(Transform::rotation(std::numbers::pi / 4));
    auto* stripe = card->addSubview(std::make_unique<View>(Rect { 0, 90, 200, 20 }));
    stripe->setBackgroundColor(Color::hex(0xFFCC00));
    auto* label = window.addSubview(std::make_unique<Label>("Wörter lernen"));
    label->setFrame({ 10, 400, 300, 40 });
    label->setTextColor(Color::hex(0x000000));
    label->setFont(Font::bold(28));
    auto* bordered = window.addSubview(std::make_unique<View>(Rect { 10, 10, 60, 40 }));
    bordered->setBorderWidth(4);
    bordered->setBorderColor(Color::hex(0xFF0000));

    TestDriver driver(window);
    std::string path = (dir / "tree.png").string();
    // At scale 2 every point becomes two pixels, so the 320 × 480 window is 640 × 960 pixels and
    // the checks below double their point coordinates.
    ASSERT_TRUE(driver.renderPng(path, 2));
    Image shot = Image::load(path, 2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    ASSERT_EQ(shot.pixelHeight(), 960);
    // The card's centre (160, 240) in points is pixel (320, 480). The stripe runs through the
    // centre and rotates with the card, so it still covers it.
    EXPECT_TRUE(near(shot.pixel(320, 480), 0xFFCC00));                      // stripe across the centre
    EXPECT_TRUE(near(shot.pixel(320, 340), 0x2266DD));                      // card above it, rotated
    // (62, 142) is just inside the unrotated frame's corner, which the 45° rotation leaves empty.
    EXPECT_TRUE(near(shot.pixel(2 * 62, 2 * 142), 0xFFFFFF));               // a corner of the unrotated frame is empty
    // y 130 in points is above the unrotated top edge at 140, so only the card's rotated tip can
    // paint it.
    EXPECT_TRUE(near(shot.pixel(320, 2 * 130), 0x2266DD));                  // near the top tip of the diamond
    // x 12 lies within the 4-point border that starts at x 10, and x 40 lies well inside it.
    EXPECT_TRUE(near(shot.pixel(2 * 12, 2 * 30), 0xFF0000));                // border
    EXPECT_TRUE(near(shot.pixel(2 * 40, 2 * 30), 0xFFFFFF));                // inside the border
    int dark = 0;
    // Counts dark pixels every other pixel along y 420 in points, the middle of the 40-point-high
    // label.
    for (int x = 20; x < 600; x += 2)
        if (near(shot.pixel(x, 2 * 420), 0x000000, 0.2f))
            ++dark;
    EXPECT_GT(dark, 10) << "the label's text";
}

TEST_F(RenderTest, OnlyChangedPartsAreRedrawn)
{
    auto* a = window.addSubview(std::make_unique<View>(Rect { 0, 0, 50, 50 }));
    a->setBackgroundColor(Color::hex(0xFF0000));
    window.addSubview(std::make_unique<View>(Rect { 200, 200, 50, 50 }))->setBackgroundColor(Color::hex(0x00FF00));
    ImagePainter ip(window.bounds().size, 1);
    // The returned rectangle is the redrawn area. The first frame redraws the whole window.
    Rect first = window.renderFrame(ip.painter(), 1, false);
    EXPECT_EQ(first, (Rect { 0, 0, 320, 480 }));
    // With nothing changed, a second frame draws nothing.
    EXPECT_TRUE(window.renderFrame(ip.painter(), 1, false).isEmpty());
    a->setCenter({ 60, 25 });
    // Moving a from centre (25, 25) to (60, 25) dirties its old frame 0–50 and its new frame
    // 35–85. The union ends at 85 and 50, within the bounds checked.
    Rect second = window.renderFrame(ip.painter(), 1, false);
    EXPECT_LE(second.maxX(), 90);
    EXPECT_LE(second.maxY(), 55);
    Image img = ip.finish();
    EXPECT_TRUE(near(img.pixel(10, 25), 0xFFFFFF)); // uncovered
    EXPECT_TRUE(near(img.pixel(60, 25), 0xFF0000));
    // The green view lies outside the redrawn area, and its pixels remain from the first frame on
    // the same painter.
    EXPECT_TRUE(near(img.pixel(225, 225), 0x00FF00)); // untouched, still there
}

TEST_F(RenderTest, ShapeLayerStrokesItsPart)
{
    window.setBackgroundColor(Color::hex(0xFFFFFF));
    auto* shape = window.addSubview(std::make_unique<ShapeView>());
    shape->setFrame({ 0, 0, 320, 100 });
    Path line;
    line.moveTo({ 0, 50 });
    line.lineTo({ 320, 50 });
    shape->setPath(line);
    shape->setStrokeColor(Color::hex(0x000000));
    shape->setLineWidth(10);
    // A stroke end of 0.5 strokes only the first half of the path, x 0 to 160.
    shape->setStrokeEnd(0.5);
    Image shot = window.snapshot(1);
    EXPECT_TRUE(near(shot.pixel(80, 50), 0x000000));
    EXPECT_TRUE(near(shot.pixel(240, 50), 0xFFFFFF));
}

TEST_F(RenderTest, MaskPathCutsAnEvenOddHole)
{
    window.setBackgroundColor(Color::hex(0xFFFFFF));
    auto* dim = window.addSubview(std::make_unique<View>(Rect { 0, 0, 320, 480 }));
    dim->setBackgroundColor(Color::hex(0x000000));
    Path mask;
    mask.addRect({ 0, 0, 320, 480 });
    mask.addRoundedRect({ 100, 100, 100, 100 }, 10);
    // With even-odd filling, the rounded rectangle inside the full rectangle is covered twice and
    // so falls outside the mask, which cuts a hole in the black view.
    mask.setFillRule(FillRule::EvenOdd);
    dim->setMaskPath(mask);
    Image shot = window.snapshot(1);
    EXPECT_TRUE(near(shot.pixel(150, 150), 0xFFFFFF));
    EXPECT_TRUE(near(shot.pixel(50, 50), 0x000000));
}

TEST_F(RenderTest, ShadowDarkensBelowTheView)
{
    window.setBackgroundColor(Color::hex(0xFFFFFF));
    auto* card = window.addSubview(std::make_unique<View>(Rect { 100, 100, 100, 100 }));
    card->setBackgroundColor(Color::hex(0xFFFFFF));
    // The shadow is offset 6 points down, so just below the card's bottom edge at 200 the pixel
    // darkens, while 60 points below it stays white.
    card->setShadow({ Color::black(), 0.5, 4, { 0, 6 } });
    Image shot = window.snapshot(1);
    EXPECT_LT(shot.pixel(150, 203).r, 0.95);
    EXPECT_TRUE(near(shot.pixel(150, 150), 0xFFFFFF));
    EXPECT_TRUE(near(shot.pixel(150, 260), 0xFFFFFF));
}

TEST_F(RenderTest, PdfPageIsWritten)
{
    std::string path = (dir / "page.pdf").string();
    {
        PdfDocument pdf(path, { 595.2, 841.8 });
        Painter& p = pdf.painter();
        p.fillRoundedRect({ 32, 32, 200, 100 }, 4, Color::hex(0x3366FF));
        TextLayoutOptions o;
        o.width = 300;
        o.font = Font::system(12);
        p.drawText(TextLayout(AttributedText("Deutsch – Русский – Türkçe"), o), { 32, 150 });
        pdf.newPage();
        p.fillRect({ 0, 0, 10, 10 }, Color::black());
        EXPECT_TRUE(pdf.finish());
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // The file must begin with "%PDF-" and be larger than 500 bytes.
    EXPECT_GT(std::filesystem::file_size(path), 500u);
}

} // namespace
