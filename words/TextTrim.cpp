/*
 * Gives the words code a single trimming call, backed by StringHelper::trimmed.
 */
#include "words/TextTrim.h"

#include "core/StringHelper.h"

namespace words {

std::string trimmed(std::string_view text) { return StringHelper::trimmed(text); }

} // namespace words
