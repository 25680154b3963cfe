#pragma once
// Pins the game process to processors, so that the game instances sharing a streaming server do not compete for the
// same cores: either to the fixed list of Cloud.Performance.Affinity, or, with "auto" (the default), spread over the
// physical cores. Instances see each other through the named events "TevraGameAffinity0" to "TevraGameAffinity31",
// one owned by each. A background thread re-applies the choice every 30 seconds. Started by stage 2, stopped first at
// detach; neither call takes a lock, and the stop waits for the thread only for a bounded time.

#include <string>

namespace tevra {

void StartProcessAffinity();
void StopProcessAffinity();

// Cloud.Performance.Affinity: "auto" (any case) or a processor list such as "0-3,5".
std::string& GetAffinityProperty(std::string& out);

}  // namespace tevra
