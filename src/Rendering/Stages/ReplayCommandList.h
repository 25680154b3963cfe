#pragma once
// Sends the records of a command list into the process's command buffer, each as the command the immediate context
// would have written, and does at that moment the shadow work of buffer updates and copies.

#include "Rendering/Stages/CloudRecordList.h"

namespace tevra {

void ReplayCommandList(const CloudRecordList& records);

}  // namespace tevra
