#pragma once

#include "platform/rx/Error.h"

#include <optional>
#include <string>

// The category-file reader's own error: a file written for another studied language. Streams carry
// errors as texts, so the case travels as a recognisable message that `wrongFlavorOf` reads back.
struct LexafyError {
    // `flavor` is the file's "flavor" as written, or "null" when the key is absent.
    static rx::Error wrongFlavor(const std::string& flavor);
    // The flavour of a wrongFlavor error; nothing for any other error.
    static std::optional<std::string> wrongFlavorOf(const rx::Error& error);
};
