/*
 * Computes the MD5 digest through OpenSSL's EVP interface and spells each byte as two hex digits,
 * high nibble first, in the chosen case. The string_view overload forwards to the pointer-and-size
 * one.
 */
#include "platform/base/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

std::string md5Hex(const void* data, size_t size, HexCase hexCase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failing digest call throws instead of returning a partial string.
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    const char* digits = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // A byte 0xA7 gives "a7" in lower case.
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string md5Hex(std::string_view data, HexCase hexCase)
{
    return md5Hex(data.data(), data.size(), hexCase);
}

} // namespace platform
