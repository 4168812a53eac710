/*
 * Marks wrong-flavor errors with a fixed message prefix and strips that prefix to recover the
 * flavour.
 */
#include "transfer/LexafyError.h"

namespace {
constexpr std::string_view kPrefix = "LexafyError.wrongFlavor: ";
}

rx::Error LexafyError::wrongFlavor(const std::string& flavor)
{
    return rx::Error(std::string(kPrefix) + flavor);
}

std::optional<std::string> LexafyError::wrongFlavorOf(const rx::Error& error)
{
    const std::string& message = error.message();
    // Only a prefix at position 0 matches, so any other error yields nothing.
    if (message.compare(0, kPrefix.size(), kPrefix) != 0)
        return std::nullopt;
    return message.substr(kPrefix.size());
}
