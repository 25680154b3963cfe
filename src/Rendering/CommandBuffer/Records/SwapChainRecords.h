#pragma once
// The swap chain's records: its creation through the factory, the announcement of its back buffers, and the present
// command that ends every frame.

#include "Rendering/CommandBuffer/CommandFid.h"

namespace tevra {

#pragma pack(push, 4)

// A DXGI_SWAP_CHAIN_DESC as it travels: field by field, without its OutputWindow, which means nothing to a renderer.
struct SwapChainDescFields {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRateNumerator;
    uint32_t refreshRateDenominator;
    uint32_t format;  // DXGI_FORMAT
    uint32_t scanlineOrdering;
    uint32_t scaling;
    uint32_t sampleCount;
    uint32_t sampleQuality;
    uint32_t bufferUsage;
    uint32_t bufferCount;
    uint32_t windowed;
    uint32_t swapEffect;
    uint32_t flags;
};
static_assert(sizeof(SwapChainDescFields) == 56);

// The description as the factory adjusted it (a 0 size taken from the window, near-720p sizes snapped to 1280 x 720).
struct CreateSwapChainRecord {
    static constexpr CommandFid fid = FID_CloudCreateSwapChain;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle swapChain;
    SwapChainDescFields desc;
};
static_assert(sizeof(CreateSwapChainRecord) == 72);

// Back buffers get no creation record of their own: the renderer learns their handles here. Only the first four
// travel; 0 where a buffer does not exist.
struct SwapChainBuffersCreatedRecord {
    static constexpr CommandFid fid = FID_CloudSwapChainBuffersCreated;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle swapChain;
    Handle backBuffers[4];
};
static_assert(sizeof(SwapChainBuffersCreatedRecord) == 28);

// The frame's timing travels with it: the previous present's end (or the handshake's time for the first frame) and
// this present's time, both in seconds of the game's clock.
struct PresentRecord {
    static constexpr CommandFid fid = FID_CloudPresent;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle swapChain;
    uint32_t syncInterval;
    uint32_t flags;
    uint32_t reserved;      // never written
    uint32_t frameNumber;   // the low 32 bits of the frame counter before this present
    uint32_t reservedZero;  // written as 0
    double previousPresentEnd;
    double presentTime;
};
static_assert(sizeof(PresentRecord) == 48);

#pragma pack(pop)

}  // namespace tevra
