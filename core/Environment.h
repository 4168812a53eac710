#pragma once

#include <cstdint>
#include <string>

// Facts about the installation and the device, computed afresh on every call. Stateless.
class Environment {
public:
    // When the application was installed: the creation time of the documents folder (Unix
    // seconds, with fraction where known); now when it cannot be read.
    static double installDate();
    // Now minus the install date, each rounded to whole seconds (halves away from zero).
    static int64_t secondsSinceInstall();
    // "CFBundleShortVersionString" of the bundle's information dictionary, else "unknown".
    static std::string appVersion();
    // The text under `key` in the bundle's information dictionary, else `fallback`.
    static std::string infoValue(const std::string& key, const std::string& fallback);
    // "CFBundleDisplayName" of the bundle's information dictionary, else "Lexafy".
    static std::string appDisplayName();

    // Whether the main screen has a notch or island: its longer native side in pixels is one of
    // the known sizes. The screen size comes from the window system (setNativeScreenSize).
    static bool hasNotch();
    static bool hasNotch(int nativeWidthPixels, int nativeHeightPixels);
    static void setNativeScreenSize(int widthPixels, int heightPixels);
};
