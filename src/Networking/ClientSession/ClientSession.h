#pragma once
// The game's side of the command stream, set up on the first use of the command buffer and left to the ending
// process at detach: frame pacing, the session (a remote renderer in "cloud" mode, the local renderer over an
// in-process pair in "local" mode), the process's command buffer with its sender, the login, the server data cache
// and the wait for the renderer's handshake.
//
// The bring-up runs once, under one-time initialisation, and every other thread that needs the buffer waits for
// all of it: nobody writes a command, asks the cache or pumps a reply before the handshake has been read.

#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/ServerDataCache.h"

#include <windows.h>

#include <cstdint>

namespace tevra {

class SessionConnection;

// Present's timing: when the previous Present ended, or for the first one when the handshake arrived.
struct PresentTimingValues {
    uint32_t presentWord = 0;  // sent as Present's u32 at offset 28; always 0
    double previousPresentEnd = 0.0;
};
extern PresentTimingValues PresentTiming;

// The launcher's observer of the game's session: a new Cloud.Session.UserId sends a new login record.
class CloudClientPropertyObserver {
public:
    static void OnPropertyChanged(const char* key);
};

// The process's command buffer, after running the bring-up unless it has run. Ends the process with "Session
// closed. Exiting." when no session can be made or the renderer sends no handshake (within RendererWaitBound's
// limit).
CloudClientCommandBuffer& ClientCommandBuffer();

// The bring-up's results; null until it has finished.
ServerDataCache* GetServerDataCache();
SessionConnection* GetClientSession();
// The frame-pacing event that Present waits on, or null when pacing is off.
HANDLE GetFramePacingEvent();

// Tells a waiting pump, once it holds the pump lock, that what it waits for has arrived meanwhile.
using ReplyArrivedFunction = bool (*)(const void* context);

// Receives one block from the renderer and delivers every reply in it; one pump at a time. wait false only tries
// the pump lock and takes what has already arrived; false when nothing came. With wait true the call returns once a
// block has been delivered, or at once when arrived(context) says so, and ends the process with "Session closed.
// Exiting." when the session has ended, the renderer broke the stream's rules or it sent nothing within
// RendererWaitBound's limit.
bool ReceiveProxyReplies(bool wait, ReplyArrivedFunction arrived = nullptr, const void* context = nullptr);

// Process detach, where other threads are already gone and may have died holding locks: nothing is waited for or
// freed. DeleteClientSessionConnection stops the sender and writes the command recording through to disk, closing it
// once the sender has ended; ShutdownClientSession takes the property observer off the launcher's list. Both always
// succeed.
bool DeleteClientSessionConnection();
bool ShutdownClientSession();

}  // namespace tevra
