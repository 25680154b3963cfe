#include "Rendering/D3D9/Resources/PageFile.h"

#include "Common/Utility/Immortal.h"
#include "Utility/PropertyStore.h"

#include <cstring>
#include <mutex>

namespace tevra {

namespace {

// A critical section rather than a std::mutex: it is taken inside the device lock, which is one too. It is never
// deleted, since a game thread killed at exit may have held it.
class PageFileLock {
public:
    PageFileLock() { InitializeCriticalSection(&section); }
    void lock() { EnterCriticalSection(&section); }
    void unlock() { LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section{};
};

PageFileLock& Lock()
{
    static Immortal<PageFileLock> lock;
    return *lock;
}

}  // namespace

HANDLE ParkInPageFile(const void* data, uint32_t size)
{
    if (!data || size == 0) return nullptr;
    std::lock_guard guard(Lock());
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
    if (!view) {
        CloseHandle(mapping);
        return nullptr;
    }
    std::memcpy(view, data, size);
    UnmapViewOfFile(view);
    return mapping;
}

bool RestoreFromPageFile(HANDLE mapping, void* destination, uint32_t size)
{
    if (!mapping) return true;
    std::lock_guard guard(Lock());
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    if (!view) return false;
    std::memcpy(destination, view, size);
    UnmapViewOfFile(view);
    return true;
}

void ClosePageFileMapping(HANDLE mapping)
{
    if (!mapping) return;
    std::lock_guard guard(Lock());
    CloseHandle(mapping);
}

bool IsCopyOnWriteEnabled()
{
    static const bool enabled = GetBoolProperty("Cloud.Performance.CopyOnWrite", false);
    return enabled;
}

}  // namespace tevra
