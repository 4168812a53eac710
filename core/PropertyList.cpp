#include "core/PropertyList.h"

#include "platform/services/AnalyticsClient.h"

std::optional<std::map<std::string, std::string>> readStringDictionary(const std::string& path)
{
    // The options-file reader understands exactly these two forms.
    return platform::readServiceOptions(path);
}
