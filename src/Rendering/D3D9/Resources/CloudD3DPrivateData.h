#pragma once
// The private data of one Direct3D 9 resource: up to four entries by GUID, data copied in, or an interface pointer
// (D3DSPD_IUNKNOWN) held with a reference. The owner calls these under its device lock.

#include <windows.h>

#include <unknwn.h>

#include <cstdint>
#include <memory>

namespace tevra {

class CloudD3DPrivateData {
public:
    static constexpr uint32_t MaxEntries = 4;

    CloudD3DPrivateData() = default;
    ~CloudD3DPrivateData() { FreeAll(); }
    CloudD3DPrivateData(const CloudD3DPrivateData&) = delete;
    CloudD3DPrivateData& operator=(const CloudD3DPrivateData&) = delete;

    HRESULT Set(REFGUID key, const void* data, DWORD size, DWORD flags);
    HRESULT Get(REFGUID key, void* data, DWORD* size) const;
    HRESULT Free(REFGUID key);
    void FreeAll();

    uint32_t Count() const { return count; }

private:
    struct Entry {
        GUID key{};
        std::unique_ptr<uint8_t[]> data;
        IUnknown* object = nullptr;  // one reference, for D3DSPD_IUNKNOWN entries
        DWORD size = 0;
        DWORD flags = 0;
    };

    static void Clear(Entry& entry);
    int Find(REFGUID key) const;

    Entry entries[MaxEntries];
    uint32_t count = 0;
};

}  // namespace tevra
