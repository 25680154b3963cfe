#pragma once
// The one way every context method emits a record. On the immediate context it is a command on the process's
// command buffer, begun (the buffer's lock taken) when made and ended when the scope closes; on a deferred context
// the same bytes are appended to the context's record list. Records are begun at their largest size and may be
// shortened, or cancelled altogether, before they end.

#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/EndCommandWithFileCache.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tevra {

class ContextRecord {
public:
    // size counts the header. A record larger than the largest command is not begun: Ok() is then false.
    ContextRecord(D3D11DeviceContextProxyData& context, CommandFid fid, uint64_t size);
    // The immediate path with no context in reach (replay of a command list, a deferred 3D unmap).
    ContextRecord(CommandFid fid, CommandChannel channel, uint64_t size);
    ~ContextRecord() { End(); }
    ContextRecord(const ContextRecord&) = delete;
    ContextRecord& operator=(const ContextRecord&) = delete;

    bool Ok() const { return bytes != nullptr; }
    bool Deferred() const { return list != nullptr; }
    std::byte* Bytes() const { return bytes; }
    uint64_t Size() const { return size; }

    // The handle of an object for the record; a deferred record also keeps the object alive until its list goes.
    uint32_t Name(const void* object);
    uint32_t NameHandle(uint32_t handle);

    template <typename Record>
    void WriteRecord(const Record& record)
    {
        static_assert(std::is_trivially_copyable_v<Record> && std::is_same_v<decltype(Record::header), CommandHeader>);
        Write(sizeof(CommandHeader), reinterpret_cast<const std::byte*>(&record) + sizeof(CommandHeader),
              sizeof(Record) - sizeof(CommandHeader));
    }
    void Write(uint64_t offset, const void* source, uint64_t length)
    {
        if (length && bytes) std::memcpy(bytes + offset, source, length);
    }
    void Zero(uint64_t offset, uint64_t length)
    {
        if (length && bytes) std::memset(bytes + offset, 0, length);
    }
    void PutU32(uint64_t offset, uint32_t value) { Write(offset, &value, 4); }

    void Shrink(uint64_t newSize);
    void Cancel();
    void End();
    // Ends a record that may carry a large payload, as a file-cache command when allowed (immediate path only).
    template <FileCachePayloadRecord Record>
    void EndWithFileCache(bool allowed)
    {
        if (!bytes) return;
        if (!list) {
            EndImmediateWithFileCache(allowed, EndCommandWithFileCache<Record>);
        } else {
            End();
        }
    }

private:
    using FileCacheEnd = bool (*)(CloudClientCommandBuffer&, ServerDataCache&, uint32_t*, bool);
    void ZeroPadding();
    void EndImmediateWithFileCache(bool allowed, FileCacheEnd end);

    CloudRecordList* list = nullptr;
    std::byte* bytes = nullptr;
    uint64_t size = 0;
};

}  // namespace tevra
