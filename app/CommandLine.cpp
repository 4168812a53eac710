/*
 * Lists the options that take a value and hands each outside service the endpoint read from the
 * command line.
 */
#include "app/CommandLine.h"

#include "core/BaseService.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/CloudContainer.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/GoogleSignIn.h"

namespace app {

const std::set<std::string>& valueOptions()
{
    // Built on the first call and kept: the platform's own value options plus the three endpoint
    // options this program adds.
    static const std::set<std::string> options = [] {
        auto all = platform::DesktopAppLifecycle::defaultValueOptions();
        all.insert({ "--api-base", "--google-base", "--apple-base" });
        return all;
    }();
    return options;
}

void configureEndpoints(int argc, const char* const* argv)
{
    // Each reader scans the whole argv itself.
    BaseService::configureApiBase(argc, argv);
    platform::setGoogleConfiguration(platform::googleConfigurationFromArguments(argc, argv));
    platform::setAppleConfiguration(platform::appleConfigurationFromArguments(argc, argv));
    platform::DesktopCloudContainer::configure(platform::cloudFolderFromArguments(argc, argv));
}

} // namespace app
