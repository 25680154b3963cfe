#pragma once
// The system-memory copy behind every Lock of a surface, volume or buffer. After the first unlock the copy is
// parked in the page file (see PageFile.h); a second lock brings it back for good, since the resource changes.
// With copy-on-write the owner learns of the first and second unlock through its callback instead of uploading.

#include <windows.h>

#include <cstdint>
#include <memory>

namespace tevra {

class SysMemCopy {
public:
    using UnlockCallback = void (*)(void* context, bool first);

    SysMemCopy() = default;
    ~SysMemCopy();
    SysMemCopy(const SysMemCopy&) = delete;
    SysMemCopy& operator=(const SysMemCopy&) = delete;

    void SetSize(uint32_t bytes) { size = bytes; }
    void SetCallback(UnlockCallback function, void* owner)
    {
        callback = function;
        context = owner;
    }

    // The copy the game may write; null when it cannot be had (no memory, or the parked copy cannot be read back).
    uint8_t* BeginLock();
    // Whether the caller must upload the copy now. Only a lock that is open may end; the copy is parked only when
    // no lock is open any more.
    bool EndLock();
    // The copy for an upload: brought back from the page file for the upload alone when it is parked (then
    // DropTemporary frees it again). Null when it cannot be had.
    const uint8_t* MakeResident();
    void DropTemporary();

    uint32_t Size() const { return size; }
    uint32_t LockCount() const { return lockCount; }
    uint32_t OpenLocks() const { return openLocks; }
    bool IsResident() const { return copy != nullptr; }
    bool IsParked() const { return mapping != nullptr && copy == nullptr; }

private:
    bool Allocate();

    UnlockCallback callback = nullptr;
    void* context = nullptr;
    std::unique_ptr<uint8_t[]> copy;
    HANDLE mapping = nullptr;
    uint32_t size = 0;
    uint32_t lockCount = 0;
    uint32_t openLocks = 0;
    bool temporary = false;
};

}  // namespace tevra
