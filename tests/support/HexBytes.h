#pragma once
// Expected bytes are written by hand as hexadecimal text, never computed by the code
// under test.
#include <cstdint>
#include <string_view>
#include <vector>

// Bytes from hexadecimal text; anything but hexadecimal digits is skipped.
inline std::vector<std::uint8_t> FromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

// A whole 64-byte report: the given bytes, then zeros.
inline std::vector<std::uint8_t> PadHex(std::string_view text) {
    std::vector<std::uint8_t> bytes = FromHex(text);
    bytes.resize(64, 0);
    return bytes;
}
