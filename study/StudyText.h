#pragma once

#include "learning/rules/WordCardStateHelper.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The localised texts the learning screen builds from its rules' keys and numbers. Main thread or
// the state computation's thread (lookups only).
namespace StudyText {

// The text of a message without card: a key, a key with its count, or the time until the next review.
std::string messageText(const WordCardStateHelper::Message& message);
// "in N minutes/hours/days" until the next due word (at least one minute).
std::string wordsWillShowUpText(std::int64_t seconds);
// Fills "%1$@", "%2$@" … (and plain "%@" in order) with the texts.
std::string formatWithTexts(std::string_view format, const std::vector<std::string>& texts);

} // namespace StudyText
