// The form of the navigation cycle target's input, shared with the seed
// corpus writer: a byte of flags, then each read as a two-byte length (low
// byte first, modulo 1400) and that many bytes; the last piece takes what is
// left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint8_t CycleFlagAirborne = 1;
inline constexpr std::uint8_t CycleFlagRoute = 2;       // status.txt names route B1
inline constexpr std::uint8_t CycleFlagChooseRoute = 4; // Route halfway through
inline constexpr std::uint8_t CycleFlagNoRoute = 8;     // ... choosing B0 (NO-ROUTE), not B2
inline constexpr std::uint8_t CycleFlagZoom = 16;
// Bits 5 to 7: the next point that status.txt names.
inline constexpr std::size_t MaxCycleRead = 1400;
inline constexpr std::size_t MaxFuzzedCycles = 64;

inline std::vector<std::string> CutCycleReads(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> reads;
    std::size_t at = 0;
    while (at < size) {
        std::size_t length = data[at];
        if (at + 1 < size) {
            length |= static_cast<std::size_t>(data[at + 1]) << 8;
        }
        length %= MaxCycleRead;
        at += 2;
        if (at >= size) {
            break;
        }
        if (length > size - at) {
            length = size - at;
        }
        reads.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return reads;
}

inline std::string EncodeCycleReads(std::uint8_t flags, const std::vector<std::string>& reads) {
    std::string input(1, static_cast<char>(flags));
    for (const std::string& read : reads) {
        const std::size_t length = read.size() % MaxCycleRead;
        input += static_cast<char>(length & 0xff);
        input += static_cast<char>(length >> 8);
        input += read.substr(0, length);
    }
    return input;
}
