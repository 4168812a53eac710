// A frosted backdrop is blurred once per change of what lies under it, not on every frame that
// draws it, and a frame that redraws only part of the window blurs what lies under the view, not
// what the last frame left there.

#include "platform/base/RunLoop.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/QtBackend_p.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace platform::kit;

namespace {

class BackdropBlurTest : public ::testing::Test {
protected:
    BackdropBlurTest()
    {
        window.setBackgroundColor(Color::hex(0xFFFFFF));
        stripe = window.addSubview(std::make_unique<View>(Rect { 0, 200, 320, 40 }));
        stripe->setBackgroundColor(Color::hex(0x2266DD));
        spot = window.addSubview(std::make_unique<View>(Rect { 100, 100, 40, 40 }));
        spot->setBackgroundColor(Color::hex(0xDD2222));
        auto blur = std::make_unique<BlurView>(8, Color::white().withAlpha(0.3));
        blur->setFrame(window.bounds());
        window.addSubview(std::move(blur));
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") }; // 320×480
    View* stripe = nullptr;
    View* spot = nullptr;
};

TEST_F(BackdropBlurTest, ABackdropIsBlurredOncePerChangeOfWhatLiesUnderIt)
{
    ImagePainter image(window.bounds().size, 2);
    window.renderFrame(image.painter(), 2, true);
    const auto afterFirst = backdropBlurCount();
    for (int i = 0; i < 3; ++i)
        window.renderFrame(image.painter(), 2, true);
    EXPECT_EQ(backdropBlurCount(), afterFirst);

    stripe->setBackgroundColor(Color::hex(0x22AA44));
    window.renderFrame(image.painter(), 2, true);
    EXPECT_EQ(backdropBlurCount(), afterFirst + 1);
    window.renderFrame(image.painter(), 2, true);
    EXPECT_EQ(backdropBlurCount(), afterFirst + 1);
    // The kept blur is the new one: green shows through the frost where the stripe lies.
    const Rgba centre = image.finish().pixel(320, 440);
    EXPECT_GT(centre.g, centre.b);
}

TEST_F(BackdropBlurTest, APartialFrameBlursWhatLiesUnderTheView)
{
    ImagePainter partial(window.bounds().size, 2);
    window.renderFrame(partial.painter(), 2, true);
    spot->setBackgroundColor(Color::hex(0x111111));
    const Rect dirty = window.renderFrame(partial.painter(), 2, false);
    ASSERT_FALSE(dirty.isEmpty());
    ASSERT_LT(dirty.width(), 640);
    const Image drawn = partial.finish();

    ImagePainter whole(window.bounds().size, 2);
    window.renderFrame(whole.painter(), 2, true);
    const Image reference = whole.finish();
    // Inside what the partial frame redrew, the same pixels as a frame drawn in full.
    float worst = 0;
    for (int y = int(dirty.minY()) + 2; y < int(dirty.maxY()) - 2; ++y) {
        for (int x = int(dirty.minX()) + 2; x < int(dirty.maxX()) - 2; ++x) {
            const Rgba a = drawn.pixel(x, y);
            const Rgba b = reference.pixel(x, y);
            worst = std::max({ worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b) });
        }
    }
    EXPECT_LE(worst, 2.0f / 255);
}

} // namespace
