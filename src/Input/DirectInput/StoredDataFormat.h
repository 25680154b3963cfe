#pragma once
// The game's data format as a device keeps it: a copy of the header and of every object entry, taken when the game
// sets it. GetDeviceState and the buffered items read the entries; the game's own records are never looked at again.

#include <windows.h>

#include <dinput.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tevra {

// The instance bits of an entry's dwType as they stand (DIDFT_ANYINSTANCE included).
constexpr uint32_t EntryInstanceField(const DIOBJECTDATAFORMAT& entry)
{
    return DIDFT_GETINSTANCE(entry.dwType);
}

// The instance that an entry reads: any instance counts as instance 0.
constexpr uint32_t EntryInstance(const DIOBJECTDATAFORMAT& entry)
{
    uint32_t instance = EntryInstanceField(entry);
    return instance == DIDFT_GETINSTANCE(DIDFT_ANYINSTANCE) ? 0 : instance;
}

// The object type of an entry: its low byte (DIDFT_ABSAXIS, DIDFT_PSHBUTTON, DIDFT_POV and the like).
constexpr uint32_t EntryType(const DIOBJECTDATAFORMAT& entry)
{
    return entry.dwType & 0xFF;
}

constexpr bool EntryIsOptional(const DIOBJECTDATAFORMAT& entry)
{
    return (entry.dwType & DIDFT_OPTIONAL) != 0;
}

// Whether size bytes at offset lie inside a buffer of bufferSize bytes; no sum can wrap.
constexpr bool FitsIn(uint32_t offset, uint32_t size, uint32_t bufferSize)
{
    return static_cast<uint64_t>(offset) + size <= bufferSize;
}

class StoredDataFormat {
public:
    // Copies format into a new stored format. E_INVALIDARG for a null format, a header size other than that of
    // DIDATAFORMAT, an entry size other than that of DIOBJECTDATAFORMAT, or entries without a pointer to them;
    // E_OUTOFMEMORY when the copy cannot be made. On failure copy is left as it was.
    static HRESULT Copy(const DIDATAFORMAT* format, StoredDataFormat& copy);

    const DIDATAFORMAT& Header() const { return header; }
    std::span<DIOBJECTDATAFORMAT> Entries() { return entries; }
    std::span<const DIOBJECTDATAFORMAT> Entries() const { return entries; }

    void Swap(StoredDataFormat& other) noexcept;

private:
    DIDATAFORMAT header = {sizeof(DIDATAFORMAT), 0, 0, 0, 0, nullptr};
    std::vector<DIOBJECTDATAFORMAT> entries;
};

}  // namespace tevra
