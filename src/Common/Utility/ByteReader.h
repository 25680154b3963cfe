#pragma once
// The one way outside bytes are read: a cursor over a span that checks every length where it enters and copies
// fields out, so that data of any alignment and any length is safe to walk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace tevra {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : bytes(bytes) {}
    ByteReader(const void* data, size_t length) : bytes(static_cast<const std::byte*>(data), length) {}

    size_t Remaining() const { return bytes.size() - position; }
    size_t Position() const { return position; }

    // Copies a trivially copyable value out and advances; false (and nothing read) when too few bytes remain.
    template <typename T>
    bool Read(T& out)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (Remaining() < sizeof(T)) return false;
        std::memcpy(&out, bytes.data() + position, sizeof(T));
        position += sizeof(T);
        return true;
    }

    // Hands out the next count bytes and advances; an empty span and no move when too few remain.
    bool Take(size_t count, std::span<const std::byte>& out)
    {
        if (Remaining() < count) return false;
        out = bytes.subspan(position, count);
        position += count;
        return true;
    }

    bool Skip(size_t count)
    {
        if (Remaining() < count) return false;
        position += count;
        return true;
    }

    std::span<const std::byte> Rest() const { return bytes.subspan(position); }

private:
    std::span<const std::byte> bytes;
    size_t position = 0;
};

// Copies a value out of bytes at offset; false when it does not fit.
template <typename T>
bool ReadAt(std::span<const std::byte> bytes, size_t offset, T& out)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

}  // namespace tevra
