#pragma once

#include <map>
#include <optional>
#include <string>

// Reads a bundle dictionary of texts: a property-list XML <dict> of <key>/<string> pairs or a JSON
// object of texts (other values skipped). Nothing when the file is missing or unreadable.
std::optional<std::map<std::string, std::string>> readStringDictionary(const std::string& path);
