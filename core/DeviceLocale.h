#pragma once

#include <string>
#include <string_view>

// The device's current locale as this layer reads it (a BCP-47 tag such as "en-US"): the
// platform's, unless a test put another in place with DeviceLocaleOverride.
std::string deviceLocale();

// For tests: the device locale for the object's lifetime. Not for use while other threads read it.
class DeviceLocaleOverride {
public:
    explicit DeviceLocaleOverride(std::string_view locale);
    ~DeviceLocaleOverride();
    DeviceLocaleOverride(const DeviceLocaleOverride&) = delete;
    DeviceLocaleOverride& operator=(const DeviceLocaleOverride&) = delete;

private:
    std::string m_previous;
    bool m_hadPrevious;
};
