// The player's bandwidth test: 2.5 MiB a second of random bytes for 2.5 seconds, between a start and an end
// message. One test at a time; it stops early when its connection ends.

#include "Networking/VideoPort/CloudClientStreamingContext.h"

#include <algorithm>
#include <cstdlib>

namespace tevra {
namespace {

constexpr ULONGLONG TestMs = 2500;
constexpr double BytesPerMs = 2621.44;

}  // namespace

void CloudClientStreamingContext::StartBandwidthTest()
{
    if (bandwidthThread) {
        // A second request while a test runs is ignored: waiting here would hold the socket's lock that the test
        // needs for every piece.
        if (WaitForSingleObject(bandwidthThread, 0) == WAIT_TIMEOUT) return;
        CloseHandle(bandwidthThread);
        bandwidthThread = nullptr;
    }
    bandwidthStop.store(false);
    bandwidthConnection.store(connection.load());
    bandwidthThread = CreateThread(nullptr, 0, BandwidthTestThread, this, 0, nullptr);
}

DWORD WINAPI CloudClientStreamingContext::BandwidthTestThread(void* parameter)
{
    auto* self = static_cast<CloudClientStreamingContext*>(parameter);
    self->RunBandwidthTest(self->bandwidthConnection.load());
    return 0;
}

void CloudClientStreamingContext::RunBandwidthTest(uint64_t forConnection)
{
    auto stillWanted = [&] { return !bandwidthStop.load() && connection.load() == forConnection; };
    ULONGLONG start = GetTickCount64();
    SendOnConnection(forConnection, VideoMessage::BandwidthTestStart, nullptr, 0);
    unsigned char piece[BandwidthTestPieceLimit];
    ULONGLONG previous = start;
    bool first = true;
    while (GetTickCount64() < start + TestMs && stillWanted()) {
        ULONGLONG now = GetTickCount64();
        ULONGLONG elapsed = first ? 0 : now - previous;
        previous = now;
        first = false;
        auto left = size_t(double(elapsed) * BytesPerMs);
        while (left > 0 && stillWanted()) {
            size_t size = std::min(left, sizeof(piece));
            for (size_t i = 0; i < size; ++i) piece[i] = static_cast<unsigned char>(std::rand() & 0xFF);
            // A peer that does not keep up misses what does not fit its allowance, rather than being disconnected.
            SendOnConnection(forConnection, VideoMessage::BandwidthTestData, piece, uint32_t(size), WhenFull::LeaveOut);
            left -= size;
        }
        Sleep(10);
    }
    SendOnConnection(forConnection, VideoMessage::BandwidthTestEnd, nullptr, 0);
}

}  // namespace tevra
