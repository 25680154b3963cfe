/*
 * Waits for and closes the kernel mutex; only a true result from Acquire calls for a Release.
 */
#include "Rendering/D3D9/ShaderCache/NamedMutex.h"

namespace tevra {

bool NamedMutex::Acquire() const
{
    if (!handle_) return false;
    DWORD result = WaitForSingleObject(handle_, INFINITE);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutex::Close()
{
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

}  // namespace tevra
