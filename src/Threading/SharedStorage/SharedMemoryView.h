#pragma once
// Owns a named page-file mapping and one view of all of it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

class SharedMemoryView {
public:
    SharedMemoryView() = default;
    ~SharedMemoryView() { Close(); }
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;

    // Creates the mapping name of size bytes, or opens it when another process made it (created tells which), and
    // maps size bytes of it for writing. False, with nothing held, when either step fails; an existing mapping
    // smaller than size cannot be mapped.
    bool Open(const wchar_t* name, uint32_t size, bool& created);
    void Close();

    std::span<std::byte> Bytes() const { return {view, size}; }

private:
    HANDLE mapping = nullptr;
    std::byte* view = nullptr;
    size_t size = 0;
};

}  // namespace tevra
