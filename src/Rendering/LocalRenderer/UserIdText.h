#pragma once
// A player's user id as the replay keeps it: a text of 3 to 255 characters with its terminating zero, else 256 zero
// bytes, the rule of the login record and of the video port.

#include <cstring>

namespace tevra {

struct UserIdText {
    static constexpr size_t MinLength = 3;
    static constexpr size_t MaxLength = 255;

    char text[MaxLength + 1] = {};

    // The length of a text of at most limit bytes, which need not end in a zero.
    static size_t BoundedLength(const char* from, size_t limit)
    {
        const void* end = std::memchr(from, 0, limit);
        return end ? static_cast<size_t>(static_cast<const char*>(end) - from) : limit;
    }
    static bool IsValidLength(size_t length) { return length >= MinLength && length <= MaxLength; }

    // Copies the text found in the first limit bytes when it is 3 to 255 characters long; else all zero.
    void Assign(const char* from, size_t limit = MaxLength + 1)
    {
        std::memset(text, 0, sizeof(text));
        if (!from) return;
        size_t length = BoundedLength(from, limit);
        if (IsValidLength(length)) std::memcpy(text, from, length);
    }
    bool IsValid() const { return text[0] != 0; }
    bool operator==(const UserIdText& other) const { return std::memcmp(text, other.text, sizeof(text)) == 0; }
};

}  // namespace tevra
