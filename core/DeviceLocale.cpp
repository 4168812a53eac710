/*
 * Returns the platform locale unless an override object is alive. Overrides nest: each one
 * restores, when destroyed, whatever was in place when it was made. They must therefore be
 * destroyed in the reverse order of their creation.
 */
#include "core/DeviceLocale.h"

#include "platform/base/Text.h"

#include <mutex>
#include <optional>

namespace {
std::mutex g_mutex;
std::optional<std::string> g_override;
}

std::string deviceLocale()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_override)
            return *g_override;
    }
    return platform::text::currentLocale();
}

DeviceLocaleOverride::DeviceLocaleOverride(std::string_view locale)
{
    std::lock_guard lock(g_mutex);
    m_hadPrevious = g_override.has_value();
    // Whether a value existed is kept apart from the value itself, so an override of the empty
    // string is restored as an override instead of being cleared.
    m_previous = g_override.value_or("");
    g_override = std::string(locale);
}

DeviceLocaleOverride::~DeviceLocaleOverride()
{
    std::lock_guard lock(g_mutex);
    if (m_hadPrevious)
        g_override = m_previous;
    else
        g_override.reset();
}
