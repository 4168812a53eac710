#pragma once

#include "platform/kit/Font.h"

namespace platform::kit {
struct DeviceProfile;
}

// The application's font factory: the interface font in a fixed weight and a size chosen by the
// device class, decided anew on every call from the key window's device (the default device when
// there is no window). There is no user-chosen text size. Main thread.
class Fonts {
public:
    using Font = platform::kit::Font;

    enum class DeviceClass { Tablet, SmallPhone, Phone568, RegularPhone };
    // Tablet idiom first; otherwise by the screen's longer side: < 568, exactly 568, anything else.
    static DeviceClass deviceClass(const platform::kit::DeviceProfile& profile);
    static DeviceClass currentDeviceClass();

    // A weight on the -1…1 scale (regular 0, medium 0.23, bold 0.4, heavy 0.56) on the kit's 100…900.
    static platform::kit::FontWeight rawWeight(double weight);

    static Font mediumText();
    static Font heavyText();
    static Font title();
    static Font boldSubtitle();
    static Font mediumSmallText();
    static Font boldButton();
    static Font chartLabel();
    static Font cardWord();
    static Font hugeText();
    static Font regularCardText();
    static Font smallBold();
};
