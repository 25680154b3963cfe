#pragma once
// What the player's client reports about itself, as the client log prints it, and that log's file state.

#include <cstdint>
#include <cstdio>

namespace tevra {

struct ClientStatistics {
    // Running averages, each new report weighing one half.
    double pingUdp = 0.0;
    double pingTcp = 0.0;
    double decode = 0.0;
    double fps = 0.0;
    double roundTrip = 0.0;
    double mbps = 0.0;
    uint32_t lossCount = 0;
    double clientBandwidth = 0.0;
    // The connection's flow-control values when the last report came.
    float minRoundTrip = 0.0f;
    float quality = 0.0f;

    FILE* file = nullptr;
    uint32_t lastWriteTick = 0;
    // Rows follow only once a bandwidth has been reported since the file was opened.
    bool linesEnabled = false;
};

}  // namespace tevra
