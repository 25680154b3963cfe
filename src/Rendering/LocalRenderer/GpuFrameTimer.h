#pragma once
// Measures the GPU time of each replayed frame with timestamp queries: a frame's set holds a frame-begin and a present
// timestamp and one disjoint query per received buffer. Sets and queries are pooled, and results are read without
// waiting, oldest frame first and at most one frame per Collect, so a slow GPU only delays the numbers.

#include "Rendering/LocalRenderer/RenderStatistics.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <deque>
#include <memory>

namespace tevra {

class GpuFrameTimer {
public:
    using QueryPtr = Microsoft::WRL::ComPtr<ID3D11Query>;

    struct QuerySet {
        std::deque<QueryPtr> freeDisjoint;
        std::deque<QueryPtr> usedDisjoint;
        QueryPtr frameBegin;
        QueryPtr present;
        QueryPtr encoderBegin;
        QueryPtr encoderEnd;
    };

    enum FrameState : uint32_t { NotTimed = 0, BeginEnded = 1, PresentEnded = 2, EncoderEnded = 4 };

    GpuFrameTimer(ID3D11Device* device, ID3D11DeviceContext* context);

    // Once per received buffer, before its context commands: makes sure the frame has a set, begins a disjoint query
    // for the buffer and, in the frame's first timed buffer, ends the frame-begin timestamp. False when a query could
    // not be made; that buffer is then not timed.
    bool Begin();
    // After the buffer's context commands: ends its disjoint query. Only after a Begin that succeeded.
    void EndBuffer();
    // At the present command: the present timestamp of the frame's set, when it has one.
    void MarkPresent();
    // Once per presented frame: the times of the oldest frame whose results are ready, else zeros.
    GpuFrameTimes Collect();

    uint32_t State() const { return frameState; }
    const QuerySet* Current() const { return current; }

private:
    void Recycle();

    ID3D11Device* device;
    ID3D11DeviceContext* context;
    std::deque<std::unique_ptr<QuerySet>> freeSets;
    std::deque<std::unique_ptr<QuerySet>> busySets;  // oldest first; the current set is the last
    QuerySet* current = nullptr;
    uint32_t frameState = NotTimed;
};

}  // namespace tevra
