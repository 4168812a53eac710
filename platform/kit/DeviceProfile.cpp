/*
 * Holds a fixed list of device profiles, finds one by name, and picks one from command-line
 * arguments. If no device is given, "phone-notch" is the default. An error text is filled in only
 * when the caller passes a string.
 */
#include "platform/kit/DeviceProfile.h"

#include <cstring>

namespace platform::kit {

namespace {

const std::vector<DeviceProfile>& profiles()
{
    // The list is built once on first use, and names() reports profiles in this order.
    static const std::vector<DeviceProfile> list = {
        { "phone-small", { 320, 480 }, 2, { 20, 0, 0, 0 }, DeviceIdiom::Phone, false },
        { "phone-568", { 320, 568 }, 2, { 20, 0, 0, 0 }, DeviceIdiom::Phone, false },
        { "phone", { 375, 667 }, 2, { 20, 0, 0, 0 }, DeviceIdiom::Phone, false },
        { "phone-large", { 414, 736 }, 3, { 20, 0, 0, 0 }, DeviceIdiom::Phone, false },
        { "phone-notch", { 390, 844 }, 3, { 47, 0, 34, 0 }, DeviceIdiom::Phone, true },
        { "phone-notch-max", { 428, 926 }, 3, { 47, 0, 34, 0 }, DeviceIdiom::Phone, true },
        { "tablet", { 820, 1180 }, 2, { 24, 0, 20, 0 }, DeviceIdiom::Pad, false },
    };
    return list;
}

} // namespace

std::optional<DeviceProfile> DeviceProfile::named(std::string_view name)
{
    for (const DeviceProfile& p : profiles())
        if (p.name == name)
            return p;
    return std::nullopt;
}

// The dereference relies on "phone-notch" being in the list above.
DeviceProfile DeviceProfile::defaultProfile() { return *named("phone-notch"); }

std::vector<std::string> DeviceProfile::names()
{
    std::vector<std::string> out;
    for (const DeviceProfile& p : profiles())
        out.push_back(p.name);
    return out;
}

std::optional<DeviceProfile> DeviceProfile::fromArguments(int argc, const char* const* argv, std::string* error)
{
    // Index 0, the program name, is skipped. The first --device argument decides and later ones
    // are never read.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (arg == "--device") {
            // "--device" given as the last argument has no name to read, so it fails.
            if (i + 1 >= argc) {
                if (error)
                    *error = "--device needs a name";
                return std::nullopt;
            }
            // The next argument is taken as the name even when it starts with "--".
            value = argv[i + 1];
        } else if (arg.starts_with("--device=")) {
            // "--device=" with nothing after it looks up an empty name, which fails as an unknown
            // device.
            value = arg.substr(std::strlen("--device="));
        } else {
            continue;
        }
        if (auto p = named(value))
            return p;
        if (error) {
            *error = "Unknown device \"" + std::string(value) + "\"; known:";
            for (const auto& n : names())
                *error += " " + n;
        }
        return std::nullopt;
    }
    // Reached only when no argument names a device.
    return defaultProfile();
}

} // namespace platform::kit
