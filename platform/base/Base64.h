#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::base64 {

enum class Alphabet {
    Standard, // "+/" with "=" padding
    Url,      // "-_" without padding
};

std::string encode(const void* data, size_t size, Alphabet alphabet = Alphabet::Standard);
std::string encode(std::string_view bytes, Alphabet alphabet = Alphabet::Standard);
std::string encode(const std::vector<uint8_t>& bytes, Alphabet alphabet = Alphabet::Standard);

// Accepts text with or without padding; nullopt for characters outside the alphabet or a
// length that cannot be base64.
std::optional<std::vector<uint8_t>> decode(std::string_view text, Alphabet alphabet = Alphabet::Standard);
std::optional<std::string> decodeToString(std::string_view text, Alphabet alphabet = Alphabet::Standard);

} // namespace platform::base64
