#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the account screens. Pure; any thread.
namespace accountTexts {

// `format` with its text placeholders filled: "%@" takes the next argument, "%N$@" the N-th;
// "%%" is a percent sign. Missing arguments become empty texts.
std::string formatTexts(std::string_view format, const std::vector<std::string>& arguments);

// `text` safe inside HTML: "&", "<", ">", '"' and "'" as entities.
std::string escapeHtml(std::string_view text);

} // namespace accountTexts
