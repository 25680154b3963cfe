#pragma once
// A bound on the game's waits for its renderer: the handshake, and a read-back's reply. A renderer that takes the
// session and then says nothing would otherwise hold the waiting game thread for ever; once the bound has passed the
// process ends with the session's terminating report, as when the connection drops.
//
// The waits it covers never overlap (the handshake comes before any reply pump, and waiting pumps take turns), so
// one process-wide deadline serves them all; the socket thread's one-second tick checks it, so the bound holds to
// within a second.

#include <windows.h>

namespace tevra {

class RendererWaitBound {
public:
    static constexpr DWORD LimitMs = 30000;

    // Arms the bound for one wait on the renderer, named for the log by what (a literal).
    explicit RendererWaitBound(const wchar_t* what);
    // Disarms it.
    ~RendererWaitBound();
    RendererWaitBound(const RendererWaitBound&) = delete;
    RendererWaitBound& operator=(const RendererWaitBound&) = delete;
};

}  // namespace tevra
