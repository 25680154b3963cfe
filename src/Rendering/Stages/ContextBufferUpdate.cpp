#include "Rendering/Stages/ContextBufferUpdate.h"

#include <cstring>
#include <span>

namespace tevra {

bool EncodeBufferUpdate(D3D11BufferProxyData& buffer, uint32_t offset, const void* data, uint32_t length,
                        std::byte* payload, bool alwaysSend, EncodedBufferUpdate& out)
{
    CloudBufferCompression& shadow = buffer.shadow;
    uint32_t width = buffer.desc.ByteWidth;
    out = {};
    // A buffer that the GPU may write (an unordered-access or stream-output buffer) never has an exact shadow.
    bool gpuWritable = (buffer.desc.BindFlags & (D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_STREAM_OUTPUT)) != 0;
    bool exact = shadow.HasShadow() && shadow.IsValid() && !buffer.shadowDiverged && !gpuWritable;
    auto raw = [&] {
        out.mode = static_cast<uint32_t>(CloudBufferCompressionMode::AUTONOCOMPRESSION);
        out.count = out.payloadSize = length;
        if (length) std::memcpy(payload, data, length);
    };
    if (!shadow.Initialize(width)) {
        raw();
        return true;
    }
    std::span<std::byte> room(payload, static_cast<size_t>(BufferUpdateRoom(length)));
    uint32_t count = shadow.Compress(offset, data, length, room);
    // An update of the whole buffer leaves the shadow exact; a part of it leaves an inexact shadow inexact.
    bool whole = offset == 0 && length == width;
    if (count == 0) {
        if (!exact && length > 0) {
            raw();
            buffer.shadowDiverged = !whole;
            return true;
        }
        if (!alwaysSend) return false;
        out.mode = shadow.RequestedMode() == 0 ? 0 : static_cast<uint32_t>(shadow.Mode());
        return true;
    }
    out.mode = shadow.RequestedMode() == 0 ? 0 : static_cast<uint32_t>(shadow.Mode());
    out.count = count;
    out.payloadSize = shadow.GetCompressedSize();
    shadow.WriteCompressed(offset, data, length, room);
    if (whole) {
        buffer.shadowDiverged = false;
    } else if (!exact) {
        buffer.shadowDiverged = true;
    }
    return true;
}

}  // namespace tevra
