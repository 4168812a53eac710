/*
 * Builds the application's fonts: each named style carries four sizes and a weight, and make picks
 * the size for the device class found at call time from the key window or the default device.
 * rawWeight turns weights on the -1…1 scale into the kit's numeric weights.
 */
#include "core/Fonts.h"

#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Window.h"

#include <array>

using platform::kit::DeviceIdiom;
using platform::kit::DeviceProfile;
using platform::kit::FontWeight;

namespace {

// The sizes come in the order tablet, small phone, 568 phone, regular phone, and the style
// functions below list them in that order.
struct Sizes {
    double tablet, small, phone568, regular;
};

Fonts::Font make(Sizes sizes, FontWeight weight)
{
    double size = sizes.regular;
    switch (Fonts::currentDeviceClass()) {
    case Fonts::DeviceClass::Tablet: size = sizes.tablet; break;
    case Fonts::DeviceClass::SmallPhone: size = sizes.small; break;
    case Fonts::DeviceClass::Phone568: size = sizes.phone568; break;
    case Fonts::DeviceClass::RegularPhone: break;
    }
    return Fonts::Font::system(size, weight);
}

} // namespace

Fonts::DeviceClass Fonts::deviceClass(const DeviceProfile& profile)
{
    if (profile.idiom == DeviceIdiom::Pad)
        return DeviceClass::Tablet;
    double longer = profile.longerSide();
    // Example: a phone whose longer side is 667 is RegularPhone, and one whose longer side is 480
    // is SmallPhone.
    if (longer < 568)
        return DeviceClass::SmallPhone;
    if (longer == 568)
        return DeviceClass::Phone568;
    return DeviceClass::RegularPhone;
}

Fonts::DeviceClass Fonts::currentDeviceClass()
{
    if (auto* window = platform::kit::Window::keyWindow())
        return deviceClass(window->profile());
    return deviceClass(DeviceProfile::defaultProfile());
}

FontWeight Fonts::rawWeight(double weight)
{
    // Named weights on both scales; between them the weight is interpolated.
    static constexpr std::array<std::pair<double, int>, 9> kStops { {
        { -1.0, 100 }, { -0.8, 200 }, { -0.4, 300 }, { 0.0, 400 }, { 0.23, 500 },
        { 0.3, 600 }, { 0.4, 700 }, { 0.56, 800 }, { 0.62, 900 },
    } };
    // Weights at or below the first stop clamp to 100, and the return after the loop clamps
    // weights above the last stop to 900.
    if (weight <= kStops.front().first)
        return FontWeight(kStops.front().second);
    for (size_t i = 1; i < kStops.size(); ++i) {
        if (weight <= kStops[i].first) {
            auto [x0, y0] = kStops[i - 1];
            auto [x1, y1] = kStops[i];
            // Linear between the neighbouring stops, rounded half up: 0.48 lies between 0.4 (700)
            // and 0.56 (800), giving 700 + 100 × 0.08 / 0.16 = 750; 0.25 gives 500 + 100 × 0.02 /
            // 0.07 ≈ 528.6, rounded to 529.
            return FontWeight(int(y0 + (y1 - y0) * (weight - x0) / (x1 - x0) + 0.5));
        }
    }
    return FontWeight(kStops.back().second);
}

Fonts::Font Fonts::mediumText() { return make({ 20, 12, 14, 16 }, FontWeight::Medium); }
Fonts::Font Fonts::heavyText() { return make({ 20, 12, 14, 16 }, FontWeight::Heavy); }
Fonts::Font Fonts::title() { return make({ 28, 16, 24, 24 }, rawWeight(0.48)); }
Fonts::Font Fonts::boldSubtitle() { return make({ 22, 14, 20, 20 }, FontWeight::Bold); }
Fonts::Font Fonts::mediumSmallText() { return make({ 17, 10, 12, 14 }, FontWeight::Medium); }
Fonts::Font Fonts::boldButton() { return make({ 22, 14, 16, 18 }, FontWeight::Bold); }
Fonts::Font Fonts::chartLabel() { return make({ 14, 8, 10, 12 }, FontWeight::Regular); }
Fonts::Font Fonts::cardWord() { return make({ 36, 16, 22, 28 }, rawWeight(0.25)); }
Fonts::Font Fonts::hugeText() { return make({ 48, 16, 28, 36 }, rawWeight(0.25)); }
Fonts::Font Fonts::regularCardText() { return make({ 22, 12, 16, 18 }, FontWeight::Regular); }
Fonts::Font Fonts::smallBold() { return make({ 18, 12, 12, 16 }, FontWeight::Bold); }
