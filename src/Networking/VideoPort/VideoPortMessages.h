#pragma once
// The video port's wire format: every message in either direction is an 8-byte little-endian header {u32 type;
// u32 size} and size payload bytes. Player payloads are below 64 KiB.

#include <cstddef>
#include <cstdint>

namespace tevra {

enum class VideoMessage : uint32_t {
    // To the player.
    FrameData = 0,
    FrameInformation = 1,
    RendererInformation = 2,
    Pong = 4,
    BandwidthTestStart = 5,
    BandwidthTestData = 6,
    BandwidthTestEnd = 7,
    FlowControlState = 8,
    Ping = 10,
    // From the player (Pong and Ping too).
    ClientStatistics = 9,
    DelaySample = 11,
    UserId = 12,
    StartBandwidthTest = 13,
    ClientBandwidth = 14,
    ToggleFlowControl = 15,
    AcknowledgedBytes = 16,
    StreamToken = 17,
};

struct VideoMessageHeader {
    uint32_t type;
    uint32_t size;
};
static_assert(sizeof(VideoMessageHeader) == 8);

// A player's payload must be smaller than this.
constexpr uint32_t VideoPortPayloadLimit = 65536;
constexpr size_t BandwidthTestPieceLimit = 8192;

// Sent directly before the frame data of a frame whose game frame carried a measure value.
struct FrameInformationMessage {
    uint32_t measure;
    uint32_t reserved;
    double timings[9];
    float minRoundTrip;
    float quality;
};
static_assert(sizeof(FrameInformationMessage) == 88);
static_assert(offsetof(FrameInformationMessage, minRoundTrip) == 80);

struct RendererInformationMessage {
    uint32_t reserved;
    uint32_t gpuIndex;
};
static_assert(sizeof(RendererInformationMessage) == 8);

struct DelaySampleMessage {
    float delay;
    float roundTrip;
    uint32_t lossCount;
};
static_assert(sizeof(DelaySampleMessage) == 12);

// Six averages, in this order.
struct ClientStatisticsMessage {
    double pingUdp;
    double pingTcp;
    double decode;
    double fps;
    double roundTrip;
    double mbps;
};
static_assert(sizeof(ClientStatisticsMessage) == 48);

}  // namespace tevra
