#include "Threading/SharedStorage/NamedMutex.h"

namespace tevra::shared {

bool NamedMutex::Create(const wchar_t* name)
{
    Close();
    handle = CreateMutexW(nullptr, FALSE, name);
    return handle != nullptr;
}

void NamedMutex::Close()
{
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

bool NamedMutex::Acquire(DWORD timeoutMs)
{
    if (!handle) return false;
    DWORD result = WaitForSingleObject(handle, timeoutMs);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutex::Release()
{
    ReleaseMutex(handle);
}

}  // namespace tevra::shared
