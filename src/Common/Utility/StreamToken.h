#pragma once
// The session token that a player's client proves itself with: exactly 64 characters, or none at all. A received
// token is compared in constant time, so that the time of a refusal tells nothing about how much of it was right.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tevra {

struct StreamToken {
    static constexpr size_t Length = 64;

    // The configured value, or all zero (no token) for a text of any other length.
    void Set(std::string_view text)
    {
        std::memset(characters, 0, sizeof(characters));
        if (text.size() == Length) std::memcpy(characters, text.data(), Length);
    }
    void Clear() { std::memset(characters, 0, sizeof(characters)); }
    bool Configured() const { return characters[0] != 0; }

    // Compares received bytes (at most Length + 1, the rest taken as zero) with the token, both as texts that end at
    // their first zero byte. Without a token only an empty text matches.
    bool Matches(std::span<const std::byte> received) const
    {
        if (received.size() > sizeof(characters)) return false;
        unsigned char other[sizeof(characters)] = {};
        std::memcpy(other, received.data(), received.size());
        unsigned difference = 0;
        unsigned mineEnded = 0, otherEnded = 0;
        for (size_t i = 0; i < sizeof(characters); ++i) {
            // Bytes after a text's first zero count as zero; a running mask keeps every pass the same.
            unsigned mine = characters[i] & ~(0u - mineEnded) & 0xFF;
            unsigned theirs = other[i] & ~(0u - otherEnded) & 0xFF;
            mineEnded |= unsigned(mine == 0);
            otherEnded |= unsigned(theirs == 0);
            difference |= mine ^ theirs;
        }
        return difference == 0;
    }

    unsigned char characters[Length + 1] = {};
};
static_assert(sizeof(StreamToken) == 65);

}  // namespace tevra
