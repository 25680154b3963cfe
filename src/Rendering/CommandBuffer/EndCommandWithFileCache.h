#pragma once
// Ends the commands that may carry a large payload. Outside local operation a payload of 512 KiB or more travels as
// a file-cache command that names it by its hash, and is left out when the renderer announced that it holds it; the
// local renderer takes no file-cache commands, so with the top-level property Mode at "local" (its default) every
// command ends as written.

#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/CommandBuffer/ServerDataCache.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace tevra {

// The records whose payload follows their fixed part, which is the record itself.
template <typename Record>
concept FileCachePayloadRecord =
    std::is_same_v<Record, CreateBufferRecord> || std::is_same_v<Record, SubresourceDataRecord> ||
    std::is_same_v<Record, CreateTexture1DRecord> || std::is_same_v<Record, CreateTexture3DRecord> ||
    std::is_same_v<Record, UpdateSubresourceRecord> || std::is_same_v<Record, UnmapRecord>;

// Whether the top-level property Mode, lower-cased, is "local" (absent counts as "local").
bool ReadFileCacheIsLocal();

// Called inside the command, which was begun on buffer and not ended: when its payload (the bytes from fixedSize on,
// padding included) is 512 KiB or more, takes it back and begins a file-cache command on its channel in its place,
// holding the fixed part as written and the payload only when cache does not hold its hash. Returns the command to
// end, the same one when nothing is wrapped. Nothing is wrapped either when the file-cache command could not be
// written whole (too large for a command, no memory for the copy, nothing to take back); the command then travels as
// written. Another thread's command may come between the two, never one of this thread.
uint32_t* WrapInFileCache(CloudClientCommandBuffer& buffer, ServerDataCache& cache, uint32_t* command,
                          uint32_t fixedSize);

// Ends a command of Record, wrapped when allowed and not in local operation, and leaves the buffer's lock. Each
// record type reads Mode on its own first end and keeps it for the life of the process.
template <FileCachePayloadRecord Record>
bool EndCommandWithFileCache(CloudClientCommandBuffer& buffer, ServerDataCache& cache, uint32_t* command, bool allowed)
{
    enum : int { Unread = -1 };
    static std::atomic<int> isLocal{Unread};
    int local = isLocal.load(std::memory_order_acquire);
    if (local == Unread) {
        local = ReadFileCacheIsLocal() ? 1 : 0;
        isLocal.store(local, std::memory_order_release);
    }
    if (allowed && !local) command = WrapInFileCache(buffer, cache, command, sizeof(Record));
    return buffer.EndCommand(command);
}

}  // namespace tevra
