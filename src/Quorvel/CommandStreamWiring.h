#pragma once
// Connects the command stream to the rooms around it: the transports' message memory to the process's pool, and the
// game's session to the reply routing, the local renderer and the launcher's observers once those exist.

namespace tevra {

// Runs in stage 1, before any connection can be made.
void WireCommandStream();

}  // namespace tevra
