/*
 * Fallback platform answers: no interface-language setting, and the bundle directory comes from
 * the environment, else "bundle".
 */
#include <cstdlib>
#include <optional>
#include <string>

std::optional<std::string> uiLanguageSetting()
{
    return std::nullopt;
}

std::string applicationBundleDirectory()
{
    if (const char* bundle = std::getenv("LEXAFY_BUNDLE"))
        return bundle;
    return "bundle";
}
