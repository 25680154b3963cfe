#include "Peers/ScriptedRenderer.h"

namespace peers {

ScriptedRenderer::ScriptedRenderer()
{
    peer.Listen();
}

ScriptedRenderer::~ScriptedRenderer()
{
    Close();
}

bool ScriptedRenderer::Accept(std::chrono::milliseconds timeout)
{
    if (!peer.AcceptOne(timeout)) return false;
    reader = std::thread([this] { ReadLoop(); });
    return true;
}

void ScriptedRenderer::SetPromptPings(bool prompt)
{
    std::lock_guard<std::mutex> lock(mutex);
    promptPings = prompt;
}

void ScriptedRenderer::ReadLoop()
{
    while (!stopping.load()) {
        // Polled in short steps, so that Close can end the reader; a frame that has begun is read whole.
        if (peer.QuietFor(std::chrono::milliseconds(50))) continue;
        std::optional<Frame> frame = peer.ReadFrame(std::chrono::seconds(60));
        if (!frame) break;
        bool ping;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ping = promptPings && frame->kind == KindFrameEnd;
            frames.push_back(std::move(*frame));
        }
        changed.notify_all();
        if (ping) SendPing();
    }
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    changed.notify_all();
}

template <typename Condition>
bool ScriptedRenderer::WaitFor(Condition condition, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return condition() || closed; }) && condition();
}

std::vector<Frame> ScriptedRenderer::Frames()
{
    std::lock_guard<std::mutex> lock(mutex);
    return frames;
}

std::vector<Frame> ScriptedRenderer::Messages()
{
    std::vector<Frame> messages;
    for (Frame& frame : Frames()) {
        if (frame.kind == KindMessage || frame.kind == KindFrameEnd) messages.push_back(std::move(frame));
    }
    return messages;
}

std::vector<Frame> ScriptedRenderer::Pongs()
{
    std::vector<Frame> pongs;
    for (Frame& frame : Frames()) {
        if (frame.kind == KindPong) pongs.push_back(std::move(frame));
    }
    return pongs;
}

bool ScriptedRenderer::WaitForMessages(size_t count, std::chrono::milliseconds timeout)
{
    return WaitFor(
        [&] {
            size_t messages = 0;
            for (const Frame& frame : frames) messages += frame.kind == KindMessage || frame.kind == KindFrameEnd;
            return messages >= count;
        },
        timeout);
}

bool ScriptedRenderer::WaitForPongs(size_t count, std::chrono::milliseconds timeout)
{
    return WaitFor(
        [&] {
            size_t pongs = 0;
            for (const Frame& frame : frames) pongs += frame.kind == KindPong;
            return pongs >= count;
        },
        timeout);
}

bool ScriptedRenderer::WaitForClose(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return closed; });
}

bool ScriptedRenderer::SendBytes(const Bytes& bytes)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    return peer.SendBytes(bytes.data(), bytes.size());
}

bool ScriptedRenderer::SendFrame(uint32_t kind, const Bytes& payload)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    return peer.SendHeader(uint32_t(payload.size()), kind) && peer.SendBytes(payload.data(), payload.size());
}

bool ScriptedRenderer::SendPing(uint64_t stamp)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    return peer.SendPing(stamp);
}

void ScriptedRenderer::Close()
{
    stopping.store(true);
    if (reader.joinable()) reader.join();
    peer.Close();
}

}  // namespace peers
