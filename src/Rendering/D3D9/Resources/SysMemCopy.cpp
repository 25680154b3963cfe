#include "Rendering/D3D9/Resources/SysMemCopy.h"

#include "Rendering/D3D9/Resources/PageFile.h"

#include <cstring>
#include <new>

namespace tevra {

SysMemCopy::~SysMemCopy()
{
    ClosePageFileMapping(mapping);
}

// The first copy is always zeroed: a surface's bytes may be uploaded before the game wrote all of them.
bool SysMemCopy::Allocate()
{
    copy.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!copy) return false;
    std::memset(copy.get(), 0, size);
    return true;
}

uint8_t* SysMemCopy::BeginLock()
{
    if (!copy) {
        if (!Allocate()) return nullptr;
        if (mapping && !RestoreFromPageFile(mapping, copy.get(), size)) {
            copy.reset();
            return nullptr;
        }
    }
    temporary = false;
    ++lockCount;
    ++openLocks;
    return copy.get();
}

bool SysMemCopy::EndLock()
{
    if (openLocks == 0) return false;
    --openLocks;
    if (lockCount == 1) {
        if (openLocks != 0) return false;
        HANDLE parked = ParkInPageFile(copy.get(), size);
        if (parked) {
            ClosePageFileMapping(mapping);
            mapping = parked;
        }
        bool upload = true;
        if (callback) {
            callback(context, true);
            upload = false;
        }
        if (parked) copy.reset();
        return upload;
    }
    if (lockCount == 2 && callback) {
        callback(context, false);
        return false;
    }
    return true;
}

const uint8_t* SysMemCopy::MakeResident()
{
    if (copy) return copy.get();
    if (!mapping || !Allocate()) return nullptr;
    if (!RestoreFromPageFile(mapping, copy.get(), size)) {
        copy.reset();
        return nullptr;
    }
    temporary = true;
    return copy.get();
}

void SysMemCopy::DropTemporary()
{
    if (!temporary) return;
    copy.reset();
    temporary = false;
}

}  // namespace tevra
