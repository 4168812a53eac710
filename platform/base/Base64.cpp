/*
 * Encodes bytes as base64 text and decodes it back, with the standard alphabet and '=' padding or
 * the URL alphabet without padding. Encoding packs three bytes at a time into 24 bits and emits
 * four characters, then handles a final one or two bytes. Decoding looks each character up in a
 * reverse table and emits a byte whenever eight bits have gathered.
 */
#include "platform/base/Base64.h"

#include <array>

namespace platform::base64 {

namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Maps each byte value to its 6-bit index in the alphabet, or -1 for characters outside it; decode
// builds one table per alphabet on first use.
std::array<int, 256> reverse(std::string_view alphabet)
{
    std::array<int, 256> table {};
    table.fill(-1);
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

} // namespace

std::string encode(const void* data, size_t size, Alphabet alphabet)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::string_view chars = alphabet == Alphabet::Url ? kUrl : kStandard;
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        out += chars[(v >> 6) & 63];
        out += chars[v & 63];
    }
    const size_t rest = size - i;
    if (rest > 0) {
        // A final single byte yields two characters and two bytes yield three; e.g. the one byte
        // 0x4D becomes "TQ", plus "==" in the standard alphabet.
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        if (rest == 2)
            out += chars[(v >> 6) & 63];
        if (alphabet == Alphabet::Standard)
            out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

std::string encode(std::string_view bytes, Alphabet alphabet)
{
    return encode(bytes.data(), bytes.size(), alphabet);
}

std::string encode(const std::vector<uint8_t>& bytes, Alphabet alphabet)
{
    return encode(bytes.data(), bytes.size(), alphabet);
}

std::optional<std::vector<uint8_t>> decode(std::string_view text, Alphabet alphabet)
{
    static const auto standard = reverse(kStandard);
    static const auto url = reverse(kUrl);
    const auto& table = alphabet == Alphabet::Url ? url : standard;
    size_t end = text.size();
    size_t padding = 0;
    // At most two trailing '=' are stripped, for either alphabet; a third stays and fails the
    // table lookup below.
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    // Padded text must be whole quartets; unpadded text may end with 2 or 3 leftover characters,
    // but a single leftover holds only 6 bits, too few for a byte.
    if (padding > 0 && text.size() % 4 != 0)
        return std::nullopt;
    if (end % 4 == 1)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int v = table[static_cast<unsigned char>(text[i])];
        if (v < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // Each character shifts 6 bits into the buffer and the top 8 come out once available, so 4
        // characters give 3 bytes and a final 2 or 3 give 1 or 2.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<std::string> decodeToString(std::string_view text, Alphabet alphabet)
{
    auto bytes = decode(text, alphabet);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace platform::base64
