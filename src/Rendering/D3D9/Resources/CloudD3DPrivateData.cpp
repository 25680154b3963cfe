/*
 * Keeps a resource's private data in a small fixed array whose first count entries are in use,
 * without gaps. Set, Get and Free all locate an entry through Find, and a slot is emptied through
 * Clear, which is the only place that gives back a held interface reference. Entry has no
 * destructor of its own for that reference, so moving an entry hands the reference over, and
 * overwriting one without Clear would leak it.
 */
#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"

#include "Common/Utility/CloudAssert.h"

#include <d3d9.h>

#include <cstring>
#include <new>
#include <utility>

namespace tevra {

// Leaves the key and count alone, so the caller must refill the slot, close the gap or lower count
// afterwards.
void CloudD3DPrivateData::Clear(Entry& entry)
{
    if (entry.object) entry.object->Release();
    entry.object = nullptr;
    entry.data.reset();
    entry.size = 0;
    entry.flags = 0;
}

int CloudD3DPrivateData::Find(REFGUID key) const
{
    for (uint32_t i = 0; i < count; ++i)
        if (std::memcmp(&entries[i].key, &key, sizeof(GUID)) == 0) return static_cast<int>(i);
    return -1;
}

HRESULT CloudD3DPrivateData::Set(REFGUID key, const void* data, DWORD size, DWORD flags)
{
    bool isInterface = (flags & D3DSPD_IUNKNOWN) != 0;
    // An interface is the pointer itself; anything else is data that must be there.
    if (isInterface ? (size != sizeof(IUnknown*) || !data) : (size != 0 && !data)) return D3DERR_INVALIDCALL;
    int found = Find(key);
    uint32_t index = found >= 0 ? static_cast<uint32_t>(found) : count;
    // Only a new key can run into the limit: with four entries in use, count is 4 and fails, while
    // an existing key gives 0 to 3 and is replaced.
    if (index >= MaxEntries) {
        CLOUD_ASSERT_NONTERMINATING(L"The private data of a resource holds at most four entries.");
        return D3DERR_INVALIDCALL;
    }
    Entry replacement;
    replacement.key = key;
    replacement.size = size;
    replacement.flags = flags;
    if (isInterface) {
        // The data is the interface pointer itself. It is referenced before the old value goes, so that setting
        // the same object again keeps it alive.
        replacement.object = static_cast<IUnknown*>(const_cast<void*>(data));
        if (replacement.object) replacement.object->AddRef();
    } else {
        replacement.data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
        if (!replacement.data) return E_OUTOFMEMORY;
        if (size) std::memcpy(replacement.data.get(), data, size);
    }
    // The old value goes only after every failure exit, so a failed Set leaves the earlier entry
    // as it was.
    Clear(entries[index]);
    entries[index] = std::move(replacement);
    if (index + 1 > count) count = index + 1;
    return D3D_OK;
}

HRESULT CloudD3DPrivateData::Get(REFGUID key, void* data, DWORD* size) const
{
    if (!size) return D3DERR_INVALIDCALL;
    int found = Find(key);
    if (found < 0) return D3DERR_NOTFOUND;
    const Entry& entry = entries[found];
    // A null data pointer asks for the size alone. Whatever the outcome from here on, size
    // receives the entry's size: for 16 bytes and a buffer of 8, the caller gets D3DERR_MOREDATA
    // and 16.
    HRESULT result = D3D_OK;
    if (data) {
        if (*size < entry.size) {
            result = D3DERR_MOREDATA;
        } else if (entry.flags & D3DSPD_IUNKNOWN) {
            // The caller gets its own reference, as from any interface getter.
            if (entry.object) entry.object->AddRef();
            std::memcpy(data, static_cast<const void*>(&entry.object), sizeof(IUnknown*));
        } else if (entry.size) {
            std::memcpy(data, entry.data.get(), entry.size);
        }
    }
    *size = entry.size;
    return result;
}

HRESULT CloudD3DPrivateData::Free(REFGUID key)
{
    int found = Find(key);
    if (found < 0) return D3DERR_NOTFOUND;
    Clear(entries[found]);
    uint32_t last = count - 1;
    // The last entry fills the gap, so order is not kept. The move copies the raw object pointer;
    // resetting the last slot below must not Release it, because the reference now belongs to the
    // moved entry.
    if (static_cast<uint32_t>(found) != last) entries[found] = std::move(entries[last]);
    entries[last] = Entry{};
    --count;
    return D3D_OK;
}

void CloudD3DPrivateData::FreeAll()
{
    for (uint32_t i = 0; i < count; ++i) Clear(entries[i]);
    count = 0;
}

}  // namespace tevra
