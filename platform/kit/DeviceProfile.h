#pragma once

#include "platform/kit/Geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kit {

enum class DeviceIdiom { Phone, Pad };

// The screen the app runs on: its size in points, scale, safe-area insets, idiom and notch.
// `keyboardHeight` is the on-screen keyboard's: 0 where the learner types on a hardware keyboard,
// as on the desktop with every named profile (no keyboard is drawn and no room is kept for one).
struct DeviceProfile {
    std::string name;
    Size screenSize;      // points, portrait
    double scale = 2;     // pixels per point
    EdgeInsets safeArea;  // portrait
    DeviceIdiom idiom = DeviceIdiom::Phone;
    bool hasNotch = false;
    double keyboardHeight = 0;

    bool hasSoftwareKeyboard() const { return keyboardHeight > 0; }

    Size pixelSize() const { return { screenSize.width * scale, screenSize.height * scale }; }
    double longerSide() const { return std::max(screenSize.width, screenSize.height); }

    // Named profiles: "phone-small" (320×480), "phone-568" (320×568), "phone" (375×667),
    // "phone-large" (414×736), "phone-notch" (390×844, the default), "phone-notch-max" (428×926),
    // "tablet" (820×1180).
    static std::optional<DeviceProfile> named(std::string_view name);
    static DeviceProfile defaultProfile();
    static std::vector<std::string> names();
    // The value of "--device NAME" (or "--device=NAME") in argv; the default profile when absent;
    // nullopt (with a message in `error`) for an unknown name.
    static std::optional<DeviceProfile> fromArguments(int argc, const char* const* argv, std::string* error = nullptr);
};

} // namespace platform::kit
