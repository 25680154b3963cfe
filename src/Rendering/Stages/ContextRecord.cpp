#include "Rendering/Stages/ContextRecord.h"

#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/CommandFormat.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

#include <cstring>

namespace tevra {

ContextRecord::ContextRecord(D3D11DeviceContextProxyData& context, CommandFid fid, uint64_t recordSize)
    : size(recordSize)
{
    if (recordSize > MaxCommandSize || recordSize < CommandHeaderSize) return;
    if (context.immediate) {
        bytes = reinterpret_cast<std::byte*>(
            BeginCommand(fid, static_cast<uint32_t>(CommandChannel::Context), static_cast<size_t>(recordSize)));
        ZeroPadding();
        return;
    }
    uint64_t padded = PaddedCommandSize(static_cast<uint32_t>(recordSize));
    bytes = context.records.Append(padded);
    if (!bytes) return;
    list = &context.records;
    ZeroPadding();
    size = padded;
    uint32_t header[2] = {static_cast<uint32_t>(padded << 4), static_cast<uint32_t>(fid)};
    std::memcpy(bytes, header, sizeof(header));
}

ContextRecord::ContextRecord(CommandFid fid, CommandChannel channel, uint64_t recordSize) : size(recordSize)
{
    if (recordSize > MaxCommandSize || recordSize < CommandHeaderSize) return;
    bytes = reinterpret_cast<std::byte*>(
        BeginCommand(fid, static_cast<uint32_t>(channel), static_cast<size_t>(recordSize)));
    ZeroPadding();
}

void ContextRecord::ZeroPadding()
{
    // A payload that ends inside its last word would otherwise send whatever the memory held.
    uint64_t padded = PaddedCommandSize(static_cast<uint32_t>(size));
    if (bytes && padded > size) std::memset(bytes + size, 0, padded - size);
}

uint32_t ContextRecord::Name(const void* object)
{
    return NameHandle(CloudClientHandleTable::HandleOf(object));
}

uint32_t ContextRecord::NameHandle(uint32_t handle)
{
    if (list) list->Hold(handle);
    return handle;
}

void ContextRecord::Shrink(uint64_t newSize)
{
    if (!bytes || newSize >= size) return;
    if (list) {
        uint64_t padded = PaddedCommandSize(static_cast<uint32_t>(newSize));
        list->Shorten(bytes, padded);
        if (padded > newSize) std::memset(bytes + newSize, 0, padded - newSize);
        size = padded;
    } else {
        ShrinkCommand(reinterpret_cast<uint32_t*>(bytes), static_cast<size_t>(newSize));
        size = newSize;
    }
}

void ContextRecord::Cancel()
{
    if (!bytes) return;
    if (list) {
        list->TakeBack(bytes);
    } else if (!CancelCommand(reinterpret_cast<uint32_t*>(bytes))) {
        EndCommand(reinterpret_cast<uint32_t*>(bytes));  // nothing to take back: the lock must still be left
    }
    bytes = nullptr;
}

void ContextRecord::End()
{
    if (!bytes) return;
    if (!list) EndCommand(reinterpret_cast<uint32_t*>(bytes));
    bytes = nullptr;
}

void ContextRecord::EndImmediateWithFileCache(bool allowed, FileCacheEnd end)
{
    auto* command = reinterpret_cast<uint32_t*>(bytes);
    bytes = nullptr;
    ServerDataCache* cache = GetServerDataCache();
    if (cache) {
        end(ClientCommandBuffer(), *cache, command, allowed);
    } else {
        EndCommand(command);
    }
}

}  // namespace tevra
