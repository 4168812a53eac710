#pragma once

#include "learning/rules/WordsForReviewInfo.h"

#include <cstdint>
#include <string>

// The line under the start tab's review entry: the words due, the time until the next one, or
// the state message when nothing can be reviewed. `now` in Unix seconds.
std::string reviewEntryText(const WordsForReviewInfo& info, int64_t now);
