#pragma once
// A game's end of local mode for the replay tests: a real device, the local renderer behind the in-process session
// listener, and a command buffer on the client end that writes records as the proxies do and reads the replies.
// The captured frames are kept as the encoder would get them.

#include "Networking/Session/SessionConnection.h"
#include "Networking/Session/SessionListener.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/LocalRenderer/LocalRenderer.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tests {

using Microsoft::WRL::ComPtr;

// A frame as the encoder saw it: rows packed, in the staging texture's format.
struct CapturedFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    std::vector<uint8_t> bytes;

    // Red, green, blue and alpha of a pixel, whatever the byte order of the format.
    std::array<uint8_t, 4> Rgba(uint32_t x, uint32_t y) const;
};

struct Reply {
    tevra::ReplyEnvelope envelope = {};
    std::vector<std::byte> payload;
};

class ReplayLink {
public:
    ReplayLink();
    ~ReplayLink();

    bool Ready() const { return buffer != nullptr; }

    // Writes one record, with payload bytes behind its fixed part.
    template <typename Record>
    void Write(const Record& record, std::span<const std::byte> payload = {})
    {
        size_t size = tevra::PaddedCommandSize(static_cast<uint32_t>(sizeof(Record) + payload.size()));
        uint32_t* command = buffer->BeginCommand(Record::fid, static_cast<uint32_t>(Record::channel), size);
        auto* bytes = reinterpret_cast<std::byte*>(command);
        std::memcpy(bytes + sizeof(tevra::CommandHeader),
                    reinterpret_cast<const std::byte*>(&record) + sizeof(tevra::CommandHeader),
                    sizeof(Record) - sizeof(tevra::CommandHeader));
        if (!payload.empty()) std::memcpy(bytes + sizeof(Record), payload.data(), payload.size());
        buffer->EndCommand(command);
    }
    void Flush(bool frameEnd = false) { buffer->FlushOpenBlock(frameEnd); }

    // The next reply for handle, within the time limit (or the given one).
    bool WaitForReply(tevra::Handle handle, Reply& out, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The first count frames captured, within the time limit.
    std::vector<CapturedFrame> WaitForFrames(size_t count);
    // How often a captured frame's mapping changed before the encoder let it go, or a frame came while every slot
    // was taken.
    size_t MappingFaults();
    // The mappings that the encoder still reads from.
    size_t HeldMappings();
    // A stalled encoder reads nothing until it goes on; Close lets it go on.
    void StallEncoder(bool stall);
    // True once the renderer has let the session go.
    bool WaitForSessionEnd();
    // Ends the game's side: the replay thread sees the session go and ends.
    void Close();

    ID3D11Device* Device() const { return device.Get(); }
    tevra::LocalRenderer& Renderer() { return *renderer; }
    tevra::SessionConnection& Session() { return *session; }

private:
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediate;
    std::unique_ptr<tevra::LocalRenderer> renderer;
    CloudTransportLayer::NetworkAdapter* adapter = nullptr;  // outlives a listener thread blocked in accepting
    std::unique_ptr<tevra::SessionListener> listener;
    std::unique_ptr<tevra::SessionConnection> session;
    std::unique_ptr<tevra::CloudClientCommandBuffer> buffer;
    std::vector<Reply> replies;
};

// Bytes of a value, for payloads.
template <typename T>
std::span<const std::byte> AsBytes(const std::vector<T>& values)
{
    return std::as_bytes(std::span<const T>(values));
}

}  // namespace tests
