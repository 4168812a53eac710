#include "core/ErrorText.h"

#include "core/Localization.h"
#include "platform/base/Log.h"

std::string errorText(const rx::Error& error)
{
    if (!error.hasTextKey())
        return error.message();
    // With no detail of its own the message is the key, which tells the log nothing more.
    if (error.message() != error.textKey())
        platform::log("Failure shown as \"" + error.textKey() + "\": " + error.message());
    return localized(error.textKey());
}
