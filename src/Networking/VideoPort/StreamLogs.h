#pragma once
// The per-second logs of a stream, tab-separated tables appended to files in the current folder and named after the
// player's user id: the renderer's frame timings ("Talsby <id>.log") and the client's own report
// ("TevraClient <id>.log"). At most one row a second each; a file that cannot be opened is tried again next time.

#include "Networking/VideoPort/ClientStatistics.h"
#include "Networking/VideoPort/FrameTimingRecord.h"

namespace tevra {

// With null, closes the file. An id holding '\', '/' or ':' opens nothing.
void WriteRendererLog(FrameTimingRecord& timing, const char* userId);
void WriteClientLog(ClientStatistics& statistics, const char* userId, const char* peerAddress);

}  // namespace tevra
