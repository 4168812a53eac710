#pragma once

#include <string_view>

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
};
