/*
 * Answers questions about the installation and the device. The install time comes from the
 * documents folder, bundle values are read afresh from Info.plist on each call, and the notch test
 * uses the last screen size handed in. That size is the only state, held in two atomics that are
 * set one after the other.
 */
#include "core/Environment.h"

#include "core/Localization.h"
#include "core/PropertyList.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace {

// Zero until setNativeScreenSize is called; a 0 by 0 size matches no listed side, so hasNotch() is
// false until then.
std::atomic<int> g_screenWidth { 0 };
std::atomic<int> g_screenHeight { 0 };

std::string infoValue(const std::string& key, const std::string& fallback)
{
    // The file is read and parsed on every lookup; when it cannot be read, every key gives its
    // fallback.
    auto info = readStringDictionary(Localization::bundleDirectory() + "/Info.plist");
    if (!info)
        return fallback;
    auto it = info->find(key);
    return it == info->end() ? fallback : it->second;
}

} // namespace

double Environment::installDate()
{
    if (auto created = platform::files::creationDate(platform::AppFolders::shared().documents()))
        return static_cast<double>(*created);
    // Falling back to the current time makes secondsSinceInstall close to zero when the folder
    // date cannot be read.
    return platform::currentClock().now();
}

int64_t Environment::secondsSinceInstall()
{
    // Both times are rounded before subtracting: now 100.6 and install 40.5 give 101 − 41 = 60.
    return static_cast<int64_t>(std::llround(platform::currentClock().now())) - static_cast<int64_t>(std::llround(installDate()));
}

std::string Environment::infoValue(const std::string& key, const std::string& fallback) { return ::infoValue(key, fallback); }

std::string Environment::appVersion() { return infoValue("CFBundleShortVersionString", "unknown"); }

std::string Environment::appDisplayName() { return infoValue("CFBundleDisplayName", "Lexafy"); }

bool Environment::hasNotch(int width, int height)
{
    // Only the longer side is compared, so a size and its rotation match alike: 1170 by 2532 and
    // 2532 by 1170 both give true.
    static constexpr std::array<int, 11> kNotchedLongerSides { 2868, 2796, 2778, 2736, 2622, 2688, 2556, 2532, 2436, 2340, 1792 };
    const int longer = std::max(width, height);
    return std::find(kNotchedLongerSides.begin(), kNotchedLongerSides.end(), longer) != kNotchedLongerSides.end();
}

// Width and height are loaded separately, so a concurrent setNativeScreenSize can be seen
// half-applied.
bool Environment::hasNotch() { return hasNotch(g_screenWidth.load(), g_screenHeight.load()); }

void Environment::setNativeScreenSize(int widthPixels, int heightPixels)
{
    g_screenWidth = widthPixels;
    g_screenHeight = heightPixels;
}
