#include "Threading/SharedStorage/SharedMemoryView.h"

namespace tevra {

bool SharedMemoryView::Open(const wchar_t* name, uint32_t bytes, bool& created)
{
    Close();
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name);
    created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (!mapping) return false;
    view = static_cast<std::byte*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, bytes));
    if (!view) {
        Close();
        return false;
    }
    size = bytes;
    return true;
}

void SharedMemoryView::Close()
{
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    view = nullptr;
    mapping = nullptr;
    size = 0;
}

}  // namespace tevra
