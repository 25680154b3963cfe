// The library's start-up objects and the game's session in a DLL of their own, with exports that write commands the
// way the proxies do: frames, large payloads, several writers at once and a read-back that waits for its reply.
// Each export reads what it needs from the "Probe" properties and reports on the debugger.

#include "Common/Utility/CloudAssert.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ClientSessionSeams.h"
#include "Networking/ClientSession/LocalRendererProbe.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Networking/Session/SessionConnection.h"
#include "Quorvel/Startup.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Support/ChildGame.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace tevra;

std::atomic<int> Replies{0};

using tests::Print;

void CountReply(uint32_t replyKey, Handle handle, const void* payload, uint32_t payloadSize, uint32_t dataSize,
                uint32_t, uint32_t, uint32_t)
{
    uint32_t first = 0;
    if (payloadSize >= 4) std::memcpy(&first, payload, 4);
    Print("reply key=%u handle=%u payload=%u data=%u first=%u\n", replyKey, handle, payloadSize, dataSize, first);
    ++Replies;
}

// Writes a command whose record is the word value repeated.
void Write(uint32_t fid, uint32_t channel, size_t size, uint32_t value)
{
    uint32_t* command = BeginCommand(fid, channel, size);
    for (size_t at = 8; at + 4 <= size; at += 4) std::memcpy(reinterpret_cast<char*>(command) + at, &value, 4);
    EndCommand(command);
}

void EndFrame()
{
    if (HANDLE pacing = GetFramePacingEvent()) WaitForSingleObject(pacing, INFINITE);
    if (!FlushCommandBuffer(true)) CLOUD_FATAL(L"Session closed. Exiting.");
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        OstwinInitDll(module);
        ClientSessionSeams seams = GetClientSessionSeams();
        seams.deliverProxyReply = CountReply;
        seams.createLocalRenderer = probe::CreateLocalRenderer;
        SetClientSessionSeams(seams);
    }
    if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    return TRUE;
}

extern "C" __declspec(dllexport) void ProbeEnterStage2()
{
    EnsureDeferredInit();
}

// Two draws with a 40-byte creation between them, then the end of the frame.
extern "C" __declspec(dllexport) void ProbeLayoutFrame()
{
    Write(FID_CloudContextDraw, 0, 36, 0x11111111);
    Write(FID_CloudCreateTexture2D, 1, 40, 0x22222222);
    Write(FID_CloudContextDraw, 0, 36, 0x33333333);
    EndFrame();
    Print("layout frame ended\n");
}

// Probe.Frames frames of one draw each; reports each end and the time they took together.
extern "C" __declspec(dllexport) void ProbeFrames()
{
    int frames = GetIntProperty("Probe.Frames", 3);
    ClientCommandBuffer();
    ULONGLONG start = GetTickCount64();
    for (int i = 0; i < frames; ++i) {
        Write(FID_CloudContextDraw, 0, 36, uint32_t(i));
        EndFrame();
        ++probe::GameFramesEnded;
        if (i < 30) Print("frame %d ended\n", i + 1);
    }
    Print("frames took %llu ms\n", GetTickCount64() - start);
}

// A 20-byte command, one of 1,400 bytes and a small one, then a flush.
extern "C" __declspec(dllexport) void ProbeBlockSizedCommand()
{
    Write(FID_CloudContextDraw, 0, 20, 1);
    Write(FID_CloudUpdateSubresource, 0, 1400, 2);
    Write(FID_CloudContextDraw, 0, 8, 3);
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
}

// A 20-byte command, a 9 MiB command of noise and a small one, then a flush.
extern "C" __declspec(dllexport) void ProbeLargeData()
{
    Write(FID_CloudContextDraw, 0, 20, 0xA0A0A0A0);
    const size_t large = 9u << 20;
    uint32_t* command = BeginCommand(FID_CloudUpdateSubresource, 0, large);
    uint32_t state = 2463534242u;
    for (size_t at = 8; at < large; at += 4) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        std::memcpy(reinterpret_cast<char*>(command) + at, &state, 4);
    }
    EndCommand(command);
    Write(FID_CloudContextDraw, 0, 12, 0xB0B0B0B0);
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
    Print("large data sent\n");
}

// Four threads write 1,000 commands each, of sizes that vary; every record word is (writer << 24) | sequence.
extern "C" __declspec(dllexport) void ProbeFourWriters()
{
    ClientCommandBuffer();
    std::vector<std::thread> writers;
    writers.reserve(4);
    for (uint32_t writer = 0; writer < 4; ++writer) {
        writers.emplace_back([writer] {
            for (uint32_t i = 0; i < 1000; ++i) Write(FID_CloudContextDraw, 0, 12 + 4 * (i % 16), (writer << 24) | i);
        });
    }
    for (std::thread& thread : writers) thread.join();
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
    Print("writers done\n");
}

// Asks the server data cache about two payloads of the same pattern: 524,288 bytes and one byte less.
extern "C" __declspec(dllexport) void ProbeMustSend()
{
    ClientCommandBuffer();
    std::vector<uint8_t> payload(524288);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + (i >> 11));
    uint64_t largeHash = 0, smallHash = 1;
    bool large = GetServerDataCache()->MustSend(payload.data(), payload.size(), &largeHash);
    bool small = GetServerDataCache()->MustSend(payload.data(), payload.size() - 1, &smallHash);
    Print("large must=%d hash=%016llx small must=%d hash=%016llx\n", large, (unsigned long long)largeHash, small,
          (unsigned long long)smallHash);
}

// Pumps replies, waiting, until Probe.Replies of them have come in all.
void AwaitReplies()
{
    static int wanted;
    wanted = GetIntProperty("Probe.Replies", 1);
    while (Replies.load() < wanted) {
        ReceiveProxyReplies(true, [](const void*) { return Replies.load() >= wanted; }, nullptr);
    }
    Print("replies done\n");
}

// A read-back: writes a map, flushes and waits for the replies.
extern "C" __declspec(dllexport) void ProbeWaitReply()
{
    Write(FID_CloudDeviceContextMap, 0, 36, 7);
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
    Print("waiting for replies\n");
    AwaitReplies();
}

// The last step of a probe whose blocks the renderer must see: at exit nothing is waited for, so the renderer says
// when it has them by sending the replies.
extern "C" __declspec(dllexport) void ProbeAwaitRenderer()
{
    AwaitReplies();
}

// Sends whatever is written, again and again, until Probe.Replies replies have come: commands that another thread
// writes (the launcher's login) leave without a frame of their own.
extern "C" __declspec(dllexport) void ProbeFlushUntilReplied()
{
    int wanted = GetIntProperty("Probe.Replies", 1);
    while (Replies.load() < wanted) {
        if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
        ReceiveProxyReplies(false);
        Sleep(5);
    }
}

// Takes the replies that have already arrived, without waiting, as a query poll does.
extern "C" __declspec(dllexport) void ProbePollReplies()
{
    ClientCommandBuffer();
    bool got = ReceiveProxyReplies(false);
    Print("poll got=%d replies=%d\n", got, Replies.load());
}

// The launcher changes the user id, then another property: one more login.
extern "C" __declspec(dllexport) void ProbeUserIdChanged()
{
    ClientCommandBuffer();
    SetStringProperty("Cloud.Session.UserId", "changed");
    CloudClientPropertyObserver::OnPropertyChanged("Cloud.Session.UserId");
    CloudClientPropertyObserver::OnPropertyChanged("Cloud.Session.Token");
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
}

extern "C" __declspec(dllexport) void ProbeAdapterName()
{
    ClientCommandBuffer();
    SessionConnection* session = GetClientSession();
    Print("adapter %s\n", session && session->GetAdapter() ? session->GetAdapter()->GetName().c_str() : "none");
}
