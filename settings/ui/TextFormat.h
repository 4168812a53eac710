#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace settings_ui {

// Fills the text placeholders of a localised format: "%1$@" … "%9$@" take the argument at that
// position, each plain "%@" the next argument in turn; "%%" becomes "%". A placeholder without an
// argument becomes the empty text. Other text stays as it is.
std::string formatWithTexts(std::string_view format, const std::vector<std::string>& arguments);

// The localised array of `key`, or an empty list when the bundle has no such array (the array
// reader stops the application on a missing count).
std::vector<std::string> localizedArrayOrEmpty(const std::string& key);

} // namespace settings_ui
