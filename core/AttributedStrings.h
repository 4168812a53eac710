#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Font.h"

#include <optional>
#include <string>

// Attributed text helpers for imported HTML. Any thread.

// The attributed text of an HTML source, through the toolkit's safe HTML subset (nothing is loaded,
// links keep only http, https and mailto); none for an empty source. Plain runs carry no colour, so
// they are drawn in the colour of their view; links are in the tint of either appearance.
std::optional<platform::kit::AttributedText> htmlAttributedString(const std::string& html);

// Gives every run that has a font the new font, keeping the run's bold and italic traits; runs
// without a font stay as they are. Returns the same text.
platform::kit::AttributedText& replaceFontKeepingTraits(platform::kit::AttributedText& text, const platform::kit::Font& font);
