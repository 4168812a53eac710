#pragma once

#include "platform/kit/AttributedText.h"

#include <string_view>

namespace platform::kit {
class Window;
}

// Interface operations many screens share. Main thread unless said otherwise.
class UiUtils {
public:
    // Whether the newest visual design applies (rounded list cells, glass bars, image cancel
    // buttons). Computed once per process, safe from any thread: true unless the bundle's
    // "Info.plist" asks for the compatible design under "UIDesignRequiresCompatibility".
    static bool usesIOS26Design();
    // Whether property-list text asks for the compatible design: the key's value is <true/> or a
    // number whose Boolean value is true. Any other kind of value, or no key, does not.
    static bool requiresCompatibleDesign(std::string_view infoPlistText);

    // The key window, or none.
    static platform::kit::Window* keyWindow();

    // Text in which each "#" opens or closes a marked part (the marks are not shown; a part left
    // open runs to the end). All of it takes `baseFont` and `color`; marked parts that cover at
    // least one character take `markedFont`.
    static platform::kit::AttributedText markedAttributedText(std::string_view text, const platform::kit::Font& baseFont,
        const platform::kit::Font& markedFont, const platform::kit::Color& color);
};
