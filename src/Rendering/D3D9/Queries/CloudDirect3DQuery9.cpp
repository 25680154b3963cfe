/*
 * Answers Direct3D 9 queries from Direct3D 11 occlusion queries and the Windows performance
 * counter. Create builds the object, Issue starts or records a measurement, and GetData copies the
 * result out. The timestamp kinds share one ready flag: Issue sets it, and GetData writes nothing
 * to the buffer until then. The interface methods take the device lock before they touch the query
 * or the context; Create takes none itself.
 */
#include "Rendering/D3D9/Queries/CloudDirect3DQuery9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

#include <cstring>
#include <new>

namespace tevra {
namespace {

// GetDataSize by query type 0 to 19.
constexpr DWORD DataSizes[20] = {0, 0, 0, 0, 16, 0, 8, 0, 4, 4, 8, 4, 8, 16, 20, 8, 8, 20, 8, 0};

// Raw ticks, not a unit of time; the TIMESTAMPFREQ query supplies the ticks per second.
uint64_t Counter()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return static_cast<uint64_t>(value.QuadPart);
}

}  // namespace

HRESULT CloudDirect3DQuery9::Create(CloudDirect3DDevice9* device, D3DQUERYTYPE type, CloudDirect3DQuery9** out)
{
    *out = nullptr;
    // The nothrow form turns a failed allocation into an HRESULT instead of an exception leaving a
    // COM call.
    auto* made = new (std::nothrow) CloudDirect3DQuery9(device, type);
    if (!made) return E_OUTOFMEMORY;
    if (type == D3DQUERYTYPE_OCCLUSION) {
        D3D11_QUERY_DESC description{D3D11_QUERY_OCCLUSION, 0};
        HRESULT result = device->D3D11Device()->CreateQuery(&description, &made->occlusion);
        if (FAILED(result) || !made->occlusion) {
            // The object is reference counted, so it is given up through Release; the caller's
            // pointer is still null here.
            made->Release();
            return FAILED(result) ? result : E_FAIL;
        }
    }
    *out = made;
    return D3D_OK;
}

HRESULT CloudDirect3DQuery9::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, device);
}

D3DQUERYTYPE CloudDirect3DQuery9::GetType()
{
    DeviceLockGuard guard(Lock());
    return type;
}

DWORD CloudDirect3DQuery9::GetDataSize()
{
    DeviceLockGuard guard(Lock());
    uint32_t index = static_cast<uint32_t>(type);
    // The unsigned cast turns a negative type into a large index, so one comparison covers both
    // ends of the table.
    return index < 20 ? DataSizes[index] : 0;
}

HRESULT CloudDirect3DQuery9::Issue(DWORD flags)
{
    DeviceLockGuard guard(Lock());
    switch (type) {
    case D3DQUERYTYPE_EVENT:
        break;
    case D3DQUERYTYPE_OCCLUSION:
        // Any call without the BEGIN flag ends the query, and BEGIN wins when both flags are set.
        if (flags & D3DISSUE_BEGIN)
            Device()->Context()->Begin(occlusion.Get());
        else
            Device()->Context()->End(occlusion.Get());
        break;
    case D3DQUERYTYPE_TIMESTAMP: {
        uint64_t now = Counter();
        if (flags & D3DISSUE_BEGIN) {
            startCounter = now;
            ready = false;
        } else {
            // BEGIN at tick 1000 and END at 1600 give 600. Without a BEGIN startCounter is still
            // 0, so the result is the counter's absolute value.
            elapsedCounter = now - startCounter;
            ready = true;
        }
        break;
    }
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
        ready = true;
        break;
    case D3DQUERYTYPE_TIMESTAMPFREQ: {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        frequency = static_cast<uint64_t>(value.QuadPart);
        ready = true;
        break;
    }
    default:
        ready = false;
        break;
    }
    return D3D_OK;
}

HRESULT CloudDirect3DQuery9::GetData(void* data, DWORD size, DWORD)
{
    DeviceLockGuard guard(Lock());
    switch (type) {
    case D3DQUERYTYPE_EVENT:
        if (data && size >= sizeof(BOOL)) *static_cast<BOOL*>(data) = TRUE;
        return D3D_OK;
    case D3DQUERYTYPE_OCCLUSION: {
        // Polled without a buffer too: S_FALSE until the result is there.
        uint64_t samples = 0;
        // Flags of 0 allow Direct3D 11 to flush queued commands, so a caller polling in a loop
        // does reach the result. The caller's own flags are not used.
        HRESULT result = Device()->Context()->GetData(occlusion.Get(), &samples, sizeof(samples), 0);
        // Direct3D 11 counts in 64 bits, while GetDataSize reports 4 bytes for this kind. A 4-byte
        // buffer gets the low half, an 8-byte one the whole count.
        if (result == S_OK && data && size >= sizeof(DWORD))
            std::memcpy(data, &samples, size < sizeof(samples) ? size : sizeof(samples));
        return result;
    }
    case D3DQUERYTYPE_TIMESTAMP:
        if (data && size >= sizeof(uint64_t) && ready) std::memcpy(data, &elapsedCounter, sizeof(uint64_t));
        return D3D_OK;
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
        // Always reports that the counter was not disjoint, so timestamps count as usable.
        if (data && size >= sizeof(BOOL) && ready) *static_cast<BOOL*>(data) = FALSE;
        return D3D_OK;
    case D3DQUERYTYPE_TIMESTAMPFREQ:
        if (data && size >= sizeof(uint64_t) && ready) std::memcpy(data, &frequency, sizeof(uint64_t));
        return D3D_OK;
    default:
        return D3D_OK;
    }
}

}  // namespace tevra
