#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class HexCase { Lower, Upper };

// The MD5 digest of `data` as 32 hex digits. For content keys and cache names, not for security.
std::string md5Hex(std::string_view data, HexCase hexCase = HexCase::Lower);
std::string md5Hex(const void* data, size_t size, HexCase hexCase = HexCase::Lower);

} // namespace platform
