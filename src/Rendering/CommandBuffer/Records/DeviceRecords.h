#pragma once
// The records of the two device exports: the device with its immediate context, and the device, context and swap
// chain together.

#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"

namespace tevra {

#pragma pack(push, 4)

// Only D3D_DRIVER_TYPE_UNKNOWN and D3D_DRIVER_TYPE_HARDWARE get this far; the type is sent as the game passed it.
struct CreateDeviceRecord {
    static constexpr CommandFid fid = FID_CloudCreateDevice;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    uint32_t driverType;
    Handle immediateContext;
};
static_assert(sizeof(CreateDeviceRecord) == 20);

// The caller's description unchanged, a width or height of 0 included; the back buffers follow in a
// SwapChainBuffersCreatedRecord.
struct CreateDeviceAndSwapChainRecord {
    static constexpr CommandFid fid = FID_CloudCreateDeviceAndSwapChain;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    SwapChainDescFields desc;
    Handle swapChain;
    Handle device;
    Handle immediateContext;
};
static_assert(sizeof(CreateDeviceAndSwapChainRecord) == 76);

#pragma pack(pop)

}  // namespace tevra
