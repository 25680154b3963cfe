#pragma once
// A block of 16-byte aligned bytes with one owner. The coder's shadows live in these, so that whole 16-byte units
// of a shadow never straddle a cache line.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace tevra {

class AlignedBuffer {
public:
    static constexpr std::align_val_t alignment{16};

    AlignedBuffer() = default;
    ~AlignedBuffer() { Free(); }
    AlignedBuffer(AlignedBuffer&& other) noexcept : bytes(std::exchange(other.bytes, nullptr)) {}
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept
    {
        if (this != &other) {
            Free();
            bytes = std::exchange(other.bytes, nullptr);
        }
        return *this;
    }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    // Replaces the contents with size new, uninitialised bytes; false (and empty) when memory is short.
    bool Allocate(size_t size)
    {
        Free();
        bytes = static_cast<uint8_t*>(::operator new(size ? size : 1, alignment, std::nothrow));
        return bytes != nullptr;
    }

    void Free()
    {
        if (bytes) ::operator delete(bytes, alignment);
        bytes = nullptr;
    }

    uint8_t* Data() const { return bytes; }
    explicit operator bool() const { return bytes != nullptr; }

private:
    uint8_t* bytes = nullptr;
};

}  // namespace tevra
