#include "Rendering/LocalRenderer/ReplayLink.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tests {

namespace {

using namespace std::chrono_literals;
constexpr auto TimeLimit = 20s;

// The encoder's end: keeps every frame it is given, rows packed.
struct FrameStore {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<CapturedFrame> frames;
    // Times the render context let a frame's mapping change before it was released, or gave the encoder more frames
    // than it has slots.
    size_t mappingFaults = 0;
    // The mappings that the encoder reads from, each with the frame that it must still hold.
    std::vector<std::pair<D3D11_MAPPED_SUBRESOURCE, size_t>> held;
    // While stalled the encoder reads nothing: no mapping is let go and every slot stays taken.
    bool stalled = false;
};
FrameStore Frames;

// As many frames as the JPEG encoder takes by default before the replay waits.
constexpr size_t EncoderSlots = 5;

// Claims to read every frame in place, as the JPEG encoder does with one worker: the rows must still hold the frame
// when the mapping is released, and no frame may come while every slot is held.
class StoringEncoder final : public tevra::FrameEncoderPort {
public:
    bool Submit(tevra::LocalFrameSink&, const D3D11_MAPPED_SUBRESOURCE& mapped, tevra::FrameSize size,
                DXGI_FORMAT format) override
    {
        uint32_t width = size.width, height = size.height;
        CapturedFrame frame{width, height, format, {}};
        uint32_t bytesPerPixel = format == DXGI_FORMAT_R16G16B16A16_FLOAT ? 8 : 4;
        frame.bytes.resize(size_t(width) * height * bytesPerPixel);
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(frame.bytes.data() + size_t(y) * width * bytesPerPixel,
                        static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                        size_t(width) * bytesPerPixel);
        }
        std::lock_guard guard(Frames.lock);
        if (Frames.held.size() >= EncoderSlots) ++Frames.mappingFaults;
        Frames.held.emplace_back(mapped, Frames.frames.size());
        Frames.frames.push_back(std::move(frame));
        Frames.changed.notify_all();
        return true;
    }
    bool ReleaseMapping(const D3D11_MAPPED_SUBRESOURCE& mapped, bool wait) override
    {
        std::unique_lock guard(Frames.lock);
        auto held = std::find_if(Frames.held.begin(), Frames.held.end(),
                                 [&](const auto& entry) { return entry.first.pData == mapped.pData; });
        if (held == Frames.held.end()) return true;
        if (Frames.stalled && !wait) return false;
        Frames.changed.wait(guard, [] { return !Frames.stalled; });
        const CapturedFrame& frame = Frames.frames[held->second];
        size_t rowBytes = frame.bytes.size() / frame.height;
        for (uint32_t y = 0; y < frame.height; ++y) {
            if (std::memcmp(frame.bytes.data() + y * rowBytes,
                            static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, rowBytes) != 0) {
                ++Frames.mappingFaults;
                break;
            }
        }
        Frames.held.erase(held);
        return true;
    }
    void WaitForFrameSlot() override
    {
        std::unique_lock guard(Frames.lock);
        Frames.changed.wait(guard, [] { return !Frames.stalled || Frames.held.size() < EncoderSlots; });
    }
};

bool IsBgra(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

}  // namespace

std::array<uint8_t, 4> CapturedFrame::Rgba(uint32_t x, uint32_t y) const
{
    const uint8_t* pixel = bytes.data() + (size_t(y) * width + x) * 4;
    if (IsBgra(format)) return {pixel[2], pixel[1], pixel[0], pixel[3]};
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

ReplayLink::ReplayLink()
{
    {
        std::lock_guard guard(Frames.lock);
        Frames.frames.clear();
        Frames.mappingFaults = 0;
        Frames.held.clear();
        Frames.stalled = false;
    }
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                 nullptr, &immediate))) {
        return;
    }
    renderer =
        std::make_unique<tevra::LocalRenderer>(std::make_unique<StoringEncoder>(), device.Get(), immediate.Get());
    adapter = CloudTransportLayer::CreateInProcessAdapter();
    listener = std::make_unique<tevra::SessionListener>(adapter, renderer.get());
    listener->Start();
    CloudTransportLayer::NetworkConnection* client = adapter->Connect(nullptr, 0);
    if (!client) return;
    session = std::make_unique<tevra::SessionConnection>(client);
    buffer = std::make_unique<tevra::CloudClientCommandBuffer>(session.get(), false);
    // The renderer's handshake comes first, an empty list of held payloads.
    auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        bool received = false;
        if (buffer->Receive(false, &received, nullptr, nullptr)) {
            buffer->ReleaseReceived();
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
    buffer.reset();
}

ReplayLink::~ReplayLink()
{
    Close();
    // The listener thread may stay blocked in accepting; it keeps the adapter, which is left to the process.
    listener.reset();
}

void ReplayLink::Close()
{
    StallEncoder(false);
    buffer.reset();
    session.reset();
    if (renderer) renderer->Stop();
}

bool ReplayLink::WaitForReply(tevra::Handle handle, Reply& out, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (auto it = replies.begin(); it != replies.end(); ++it) {
            if (it->envelope.handle != handle) continue;
            out = std::move(*it);
            replies.erase(it);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        bool received = false;
        if (!buffer->Receive(false, &received, nullptr, nullptr)) {
            if (!received) return false;
            std::this_thread::sleep_for(1ms);
            continue;
        }
        tevra::BlockReader reader(buffer->ReceivedBlock());
        reader.ForEachInOrder([&](const tevra::CommandView& command) {
            Reply reply;
            if (command.Read(reply.envelope)) {
                auto payload = command.PayloadAfter(sizeof(tevra::ReplyEnvelope));
                reply.payload.assign(payload.begin(), payload.end());
                replies.push_back(std::move(reply));
            }
            return true;
        });
        buffer->ReleaseReceived();
    }
}

std::vector<CapturedFrame> ReplayLink::WaitForFrames(size_t count)
{
    std::unique_lock guard(Frames.lock);
    Frames.changed.wait_for(guard, TimeLimit, [&] { return Frames.frames.size() >= count; });
    return Frames.frames;
}

void ReplayLink::StallEncoder(bool stall)
{
    std::lock_guard guard(Frames.lock);
    Frames.stalled = stall;
    Frames.changed.notify_all();
}

size_t ReplayLink::HeldMappings()
{
    std::lock_guard guard(Frames.lock);
    return Frames.held.size();
}

size_t ReplayLink::MappingFaults()
{
    std::lock_guard guard(Frames.lock);
    return Frames.mappingFaults;
}

bool ReplayLink::WaitForSessionEnd()
{
    auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!session->IsConnected()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

}  // namespace tests
