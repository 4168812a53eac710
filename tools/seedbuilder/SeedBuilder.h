#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Builds the seed database "englishwordsdb" from its reviewable text sources:
//   <seed>/categories.json        an array of categories, in insertion order
//   <seed>/words/<category>.jsonl one word per line for that category
// The result has the current schema and version, the categories, words and links, and the settings
// rows of a fresh installation (no "native_language" row, so the first-start flow runs). Missing
// sources give an empty but valid database. Returns the error text on failure; the output file is
// then left untouched.
std::optional<std::string> buildSeedDatabase(const std::filesystem::path& seedFolder, const std::filesystem::path& output);
