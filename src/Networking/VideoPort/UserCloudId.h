#pragma once
// The player's user id as the login command and the video port carry it: a text of 3 to 255 characters in a
// 256-byte NUL-terminated field. Any other length is stored as 256 zero bytes, so an id is either valid or empty.

#include <cstddef>
#include <cstring>

namespace tevra {

struct UserCloudId {
    static constexpr size_t Capacity = 256;
    static constexpr size_t MinLength = 3;
    static constexpr size_t MaxLength = Capacity - 1;

    UserCloudId() = default;
    explicit UserCloudId(const char* text) { Assign(text); }
    UserCloudId(const UserCloudId&) = default;
    UserCloudId& operator=(const UserCloudId& other)
    {
        if (this != &other) std::memcpy(text, other.text, sizeof(text));
        return *this;
    }
    UserCloudId& operator=(const char* source)
    {
        Assign(source);
        return *this;
    }

    // Copies a text of 3 to 255 characters; anything else (null included) leaves the id all zero.
    void Assign(const char* source)
    {
        std::memset(text, 0, sizeof(text));
        if (!source) return;
        size_t length = strnlen(source, Capacity);
        if (length >= MinLength && length <= MaxLength) std::memcpy(text, source, length);
    }
    void Clear() { std::memset(text, 0, sizeof(text)); }

    bool IsValid() const
    {
        size_t length = strnlen(text, Capacity);
        return length >= MinLength && length <= MaxLength;
    }
    bool IsEmpty() const { return text[0] == '\0'; }
    const char* Text() const { return text; }

    bool operator==(const UserCloudId& other) const { return std::memcmp(text, other.text, sizeof(text)) == 0; }

    char text[Capacity] = {};
};
static_assert(sizeof(UserCloudId) == 256);

}  // namespace tevra
