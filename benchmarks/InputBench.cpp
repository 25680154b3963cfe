// input-latency: the median time from the player's write of an input record on the game port (IPv4 loopback) to
// its window message at the game's window procedure, at 1,000 records a second; against a bare blocking loopback
// receive of the same records whose receiver posts the same messages with PostMessageW. Both sides post to a window
// of this program whose procedure takes the arrival time; the game port's side goes through the real server, the
// input dispatcher and the game window procedure that Quorvel puts in front of the window's own. Both sides report
// the medians of one recorded run.

#include "Audio/GamePortServer.h"
#include "Common/Networking/SocketCommon.h"
#include "Common/Utility/Immortal.h"
#include "Common/Utility/Json.h"
#include "Input/GameWindow.h"
#include "Input/InputDispatcher.h"
#include "Input/InputEvent.h"
#include "Peers/ScriptedPlayer.h"
#include "Utility/PropertyStore.h"

#include "RecordedTimes.h"

#include <benchmark/benchmark.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t GamePort = 61794;
constexpr int Records = 2000;
constexpr auto RecordPeriod = std::chrono::microseconds(1000);
constexpr int Mark = 4321;  // the y of every mouse record, so that no move of the real pointer is taken for one

// Every fourth record is a key going down, every fourth one going up, the others move the mouse to x = its number.
tevra::InputEventKind KindOf(int n)
{
    switch (n % 4) {
    case 1:
        return tevra::InputEventKind::KeyDown;
    case 3:
        return tevra::InputEventKind::KeyUp;
    default:
        return tevra::InputEventKind::MouseMove;
    }
}

peers::Bytes RecordBody(int n)
{
    tevra::InputEventKind kind = KindOf(n);
    if (kind == tevra::InputEventKind::MouseMove) return peers::InputRecord(uint8_t(kind), 0, float(n), float(Mark));
    return peers::InputRecord(uint8_t(kind), 'A', 0, 0);
}

// What one side's window takes: the send time and the arrival time of every record.
struct Side {
    HWND window = nullptr;
    std::array<Clock::time_point, Records> sent{};
    std::array<Clock::time_point, Records> arrived{};
    int next = 0;  // the record whose message is awaited
};

Side Ours, Reference;

bool Matches(int n, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (KindOf(n)) {
    case tevra::InputEventKind::KeyDown:
        return message == WM_KEYDOWN && wParam == 'A';
    case tevra::InputEventKind::KeyUp:
        return message == WM_KEYUP && wParam == 'A';
    default:
        return message == WM_MOUSEMOVE && LOWORD(lParam) == n && HIWORD(lParam) == Mark;
    }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Clock::time_point at = Clock::now();
    Side& side = window == Ours.window ? Ours : Reference;
    if (side.next < Records && Matches(side.next, message, wParam, lParam)) side.arrived[side.next++] = at;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* caption)
{
    static const ATOM windowClass = [] {
        WNDCLASSW description = {};
        description.lpfnWndProc = &Procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = L"InputBenchWindow";
        return RegisterClassW(&description);
    }();
    return CreateWindowExW(0, MAKEINTATOM(windowClass), caption, WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// One record a millisecond, each stamped just before it is written; send returns false when a write fails.
template <typename Send>
void Play(Side& side, Send send)
{
    Clock::time_point start = Clock::now();
    for (int n = 0; n < Records; ++n) {
        Clock::time_point due = start + RecordPeriod * n;
        while (Clock::now() + std::chrono::microseconds(1500) < due) Sleep(1);
        while (Clock::now() < due) std::this_thread::yield();
        side.sent[size_t(n)] = Clock::now();
        if (!send(n)) return;
    }
}

// Serves the window's messages on this thread until every record has arrived or the time runs out.
bool Pump(const Side& side)
{
    Clock::time_point limit = Clock::now() + std::chrono::seconds(30);
    while (side.next < Records && Clock::now() < limit) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return side.next == Records;
}

std::vector<double> Latencies(const Side& side)
{
    std::vector<double> out;
    out.reserve(size_t(side.next));
    for (int n = 0; n < side.next; ++n) {
        out.push_back(std::chrono::duration<double>(side.arrived[size_t(n)] - side.sent[size_t(n)]).count());
    }
    return out;
}

// The player's client on the real game port; the input dispatcher posts to the game window, which is Ours.window.
// The client stays connected until the process ends, since the game port ends the game when its player leaves.
bool RecordOurs()
{
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetIntProperty("Cloud.Network.GamePort", GamePort);
    tevra::SocketCommon::Startsockets(0, 0);
    tevra::GamePortConnections connections;
    connections.inputEvent = [](const std::byte(&bytes)[tevra::InputEventSize]) {
        tevra::InputEvent record;
        std::memcpy(&record, bytes, sizeof(record));
        tevra::DispatchInputEvent(record);
    };
    tevra::GamePortServer& server = tevra::GamePortServer::Instance();
    server.Connect(connections);
    Ours.window = MakeWindow(L"InputBench game");
    if (!Ours.window || !tevra::SubclassGameWindow(Ours.window) || !server.Start()) return false;

    static tevra::Immortal<peers::ScriptedPlayer> player;
    if (!player->Connect(GamePort)) return false;
    std::thread writer([] { Play(Ours, [](int n) { return player->SendRecord(peers::InputEvent, RecordBody(n)); }); });
    bool complete = Pump(Ours);
    writer.join();
    return complete;
}

// A plain socket pair on loopback: the receiver reads whole records with blocking receives and posts their messages.
bool RecordReference()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    Reference.window = MakeWindow(L"InputBench reference");
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (!Reference.window || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        return false;
    }
    SOCKET writerSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL noDelay = TRUE;
    setsockopt(writerSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    if (connect(writerSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        closesocket(writerSocket);
        closesocket(listener);
        return false;
    }
    SOCKET readerSocket = accept(listener, nullptr, nullptr);
    closesocket(listener);

    std::thread reader([readerSocket] {
        HWND window = Reference.window;
        for (int n = 0; n < Records; ++n) {
            char record[8 + tevra::InputEventSize];
            for (int got = 0; got < int(sizeof(record));) {
                int part = recv(readerSocket, record + got, int(sizeof(record)) - got, 0);
                if (part <= 0) return;
                got += part;
            }
            tevra::InputEvent event;
            std::memcpy(&event, record + 8, sizeof(event));
            switch (tevra::InputEventKind(event.kind)) {
            case tevra::InputEventKind::KeyDown:
                PostMessageW(window, WM_KEYDOWN, event.key.virtualKey, 1);
                break;
            case tevra::InputEventKind::KeyUp:
                PostMessageW(window, WM_KEYUP, event.key.virtualKey, 1);
                break;
            default:
                PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(int(event.mouse.x), int(event.mouse.y)));
                break;
            }
        }
    });
    std::thread writer([writerSocket] {
        Play(Reference, [writerSocket](int n) {
            peers::Bytes body = RecordBody(n);
            char record[8 + tevra::InputEventSize] = {};
            uint32_t header[2] = {peers::InputEvent, uint32_t(body.size())};
            std::memcpy(record, header, sizeof(header));
            std::memcpy(record + 8, body.data(), body.size());
            return send(writerSocket, record, int(sizeof(record)), 0) == int(sizeof(record));
        });
    });
    bool complete = Pump(Reference);
    writer.join();
    closesocket(writerSocket);
    reader.join();
    closesocket(readerSocket);
    return complete;
}

struct Samples {
    std::vector<double> ours;       // seconds
    std::vector<double> reference;  // seconds
};

const Samples& Recorded()
{
    static const Samples samples = [] {
        Samples out;
        timeBeginPeriod(1);
        if (RecordReference()) out.reference = Latencies(Reference);
        if (RecordOurs()) out.ours = Latencies(Ours);
        timeEndPeriod(1);
        return out;
    }();
    return samples;
}

void Replay(benchmark::State& state, const std::vector<double>& values)
{
    std::vector<double> sorted = bench::ReportMedian(state, values, "not every record arrived");
    if (!sorted.empty()) state.counters["p99_us"] = sorted[sorted.size() * 99 / 100] * 1e6;
}

void InputLatencyOurs(benchmark::State& state)
{
    Replay(state, Recorded().ours);
}

void InputLatencyReference(benchmark::State& state)
{
    Replay(state, Recorded().reference);
}

BENCHMARK(InputLatencyOurs)->Name("input-latency/ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(InputLatencyReference)->Name("input-latency/reference")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
