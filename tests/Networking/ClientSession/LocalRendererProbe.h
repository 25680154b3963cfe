#pragma once
// A scripted local renderer for the probe DLL: it takes the server end of the in-process session from the real
// listener thread and plays one of the scripts named by Probe.Local.Script. It reads and writes blocks with byte
// offsets of its own.

#include "Networking/Session/SessionEventListener.h"

#include <atomic>

namespace probe {

// Frames the game's probe has ended so far, for the scripts that check where the game is held.
extern std::atomic<int> GameFramesEnded;

// The renderer of the process; it lives until the process ends.
CloudSessionLayer::EventListener* CreateLocalRenderer();

}  // namespace probe
