#pragma once
// A bound on the game's waits for its renderer: the handshake, a read-back's reply and a frame's send credit. A
// renderer that takes the session and then says nothing, or stops answering, would otherwise hold the waiting game
// thread for ever; once a wait has lasted the bound the process ends with the session's terminating report, as when
// the connection drops.
//
// Each kind of wait keeps its own start, so waits of different kinds may overlap on different threads (a frame's
// credit under the command buffer's lock, a read-back's pump under the pump lock) and the end of one never disarms
// or shortens another. Waits of one kind never overlap: the handshake runs once, before any pump; pumps take turns;
// the credit is waited for under the command buffer's lock. The socket thread's one-second tick checks the starts, so
// the bound holds to within a second, and arming costs one atomic store.

#include <windows.h>

namespace tevra {

class RendererWaitBound {
public:
    static constexpr DWORD LimitMs = 30000;

    enum class Wait { Handshake, Reply, SendCredit };

    // Arms the bound for one wait on the renderer.
    explicit RendererWaitBound(Wait kind);
    // Disarms it.
    ~RendererWaitBound();
    RendererWaitBound(const RendererWaitBound&) = delete;
    RendererWaitBound& operator=(const RendererWaitBound&) = delete;

private:
    Wait wait;
};

}  // namespace tevra
