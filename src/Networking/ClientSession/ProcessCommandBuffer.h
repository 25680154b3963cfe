#pragma once
// The proxies' way into the process's command buffer. The first BeginCommand of the process brings the session up
// (and other threads wait for that); each command is begun and then ended or cancelled, with the buffer's lock held
// in between, so every recorded call takes one lock.

#include <cstddef>
#include <cstdint>

namespace tevra {

// A command of size bytes, header included, on the process's buffer; returns its header with the buffer's lock held.
uint32_t* BeginCommand(uint32_t fid, uint32_t channel, size_t size);
// Marks the command complete and leaves the lock; always true.
bool EndCommand(uint32_t* command);
// Withdraws the command just begun and leaves the lock; false, keeping the lock, when its channel has nothing to
// cancel.
bool CancelCommand(uint32_t* command);
// Lowers the size of the command just begun, before it is ended.
void ShrinkCommand(uint32_t* command, size_t newSize);
// Sends the open block, if anything is written, under the buffer's lock; with frameEnd it also waits for a send
// credit. False when the session has gone.
bool FlushCommandBuffer(bool frameEnd);

}  // namespace tevra
