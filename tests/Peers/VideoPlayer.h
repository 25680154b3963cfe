#pragma once
// The player's client as the video port sees it, written from the wire format alone: every message an 8-byte
// little-endian header {u32 type; u32 size} and its payload, over blocking Winsock on IPv4 loopback, and the 16-byte
// UDP echo on the same port. Nothing of the server's own code is used.

#include "Peers/StreamWire.h"

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peers {

// Types the server sends.
constexpr uint32_t VideoFrame = 0, VideoFrameInfo = 1, VideoRendererInfo = 2, VideoPong = 4, VideoTestStart = 5,
                   VideoTestData = 6, VideoTestEnd = 7, VideoFlowState = 8, VideoPing = 10;
// Types the player sends (VideoPong and VideoPing too).
constexpr uint32_t VideoStatistics = 9, VideoDelaySample = 11, VideoUserId = 12, VideoStartTest = 13,
                   VideoBandwidth = 14, VideoToggleFlow = 15, VideoAcknowledge = 16, VideoToken = 17;

// A message, or (false) none.
struct VideoMessage {
    uint32_t type = 0;
    std::vector<uint8_t> payload;
    bool received = false;

    // Read like an optional message.
    explicit operator bool() const { return received; }
    const VideoMessage* operator->() const { return this; }
    const VideoMessage& operator*() const { return *this; }
};

class VideoPlayer {
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Connects to 127.0.0.1:port. receiveBuffer, when not 0, sets a small system receive buffer first, for a
    // player that falls behind.
    bool Connect(uint16_t port, int receiveBuffer = 0);
    // Connects to [::1]:port.
    bool ConnectIPv6(uint16_t port);
    void Close();
    bool Connected() const { return socket != INVALID_SOCKET; }

    // The header as given, so that a test can announce sizes it does not send.
    bool SendHeader(uint32_t type, uint32_t size);
    bool Send(uint32_t type, const std::vector<uint8_t>& payload = {});
    bool SendToken(const std::string& token);
    bool SendUserId(const std::string& id);
    bool SendAcknowledge(uint32_t bytes);
    bool SendF64(uint32_t type, double value);
    // Bytes as they are: many messages in one send, or part of one.
    bool SendBytes(const std::vector<uint8_t>& bytes);
    // As much of the bytes as the system takes at once, without waiting for room: the count taken (0 when there is
    // no room), or -1 once the connection has failed.
    int SendWhatFits(const uint8_t* bytes, size_t length);

    // The next message, or none when the stream ends or the time runs out (timedOut tells which).
    VideoMessage Receive(std::chrono::milliseconds limit = std::chrono::seconds(10), bool* timedOut = nullptr);
    // The next message of that type, skipping (and counting into skipped, when given) all others.
    VideoMessage ReceiveType(uint32_t type, std::chrono::milliseconds limit = std::chrono::seconds(10),
                             std::vector<uint32_t>* skipped = nullptr);
    // True when the server closes the stream within limit; messages before the close are counted by type.
    bool WaitForClose(std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::vector<uint32_t>* received = nullptr);

private:
    bool ReceiveExactly(uint8_t* out, size_t length, std::chrono::steady_clock::time_point deadline, bool& timedOut);

    SOCKET socket = INVALID_SOCKET;
};

// One datagram to 127.0.0.1:port and the answer within limit (empty when none came).
std::vector<uint8_t> EchoDatagram(uint16_t port, const std::vector<uint8_t>& datagram, std::chrono::milliseconds limit);
// 16-byte echo datagrams to 127.0.0.1:port, as fast as one thread sends them, until stop; the answers are never read.
// The number sent.
uint64_t FloodDatagrams(uint16_t port, const std::atomic<bool>& stop);

// Little-endian fields; GetU32 and GetF64 come with the stream's wire formats.
float GetF32(const std::vector<uint8_t>& bytes, size_t at);
void PutU32(std::vector<uint8_t>& bytes, uint32_t value);
void PutF32(std::vector<uint8_t>& bytes, float value);
void PutF64(std::vector<uint8_t>& bytes, double value);

}  // namespace peers
