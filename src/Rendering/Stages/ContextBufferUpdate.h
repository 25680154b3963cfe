#pragma once
// The coding of one buffer update against the game's shadow, shared by Unmap, UpdateSubresource and the replay of
// a command list. An update equal to the shadow is dropped only while the shadow is known to hold exactly what the
// renderer's buffer holds; otherwise it travels raw, since the GPU may have changed the buffer behind it.

#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"

#include <cstddef>
#include <cstdint>

namespace tevra {

struct EncodedBufferUpdate {
    uint32_t mode = 0;   // as the record carries it: 0 when delta coding is off, else the coder's mode
    uint32_t count = 0;  // the coder's count (the length when raw)
    uint32_t payloadSize = 0;
};

// The room behind a record's fixed part that any coding of length bytes fits in.
constexpr uint64_t BufferUpdateRoom(uint32_t length)
{
    return CloudBufferCompression::MaxEncodedSize(length);
}

// Codes length bytes of data for the buffer's offset into payload (BufferUpdateRoom(length) bytes) and brings the
// shadow up to date. False when nothing needs to be sent; alwaysSend (a discarding map) then still gives a record
// without payload.
bool EncodeBufferUpdate(D3D11BufferProxyData& buffer, uint32_t offset, const void* data, uint32_t length,
                        std::byte* payload, bool alwaysSend, EncodedBufferUpdate& out);

}  // namespace tevra
