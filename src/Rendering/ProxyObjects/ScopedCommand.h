#pragma once
// One command on the process's command buffer for the life of a scope: begun (which takes the buffer's lock) when
// made, ended when the scope closes. Fields are copied into place, since commands lie on 4-byte boundaries only.

#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/CommandFid.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tevra {

class ScopedCommand {
public:
    // size counts the header and everything after it.
    ScopedCommand(CommandFid fid, CommandChannel channel, size_t size)
        : command(BeginCommand(fid, static_cast<uint32_t>(channel), size))
    {
    }
    ~ScopedCommand() { EndCommand(command); }
    ScopedCommand(const ScopedCommand&) = delete;
    ScopedCommand& operator=(const ScopedCommand&) = delete;

    // Copies a record's fields behind the header that BeginCommand wrote.
    template <typename Record>
    void WriteRecord(const Record& record)
    {
        static_assert(std::is_trivially_copyable_v<Record> && std::is_same_v<decltype(Record::header), CommandHeader>);
        Write(sizeof(CommandHeader), reinterpret_cast<const std::byte*>(&record) + sizeof(CommandHeader),
              sizeof(Record) - sizeof(CommandHeader));
    }

    // Copies length bytes to offset from the command's start, inside the size it was begun with.
    void Write(size_t offset, const void* bytes, size_t length)
    {
        if (length) std::memcpy(reinterpret_cast<std::byte*>(command) + offset, bytes, length);
    }

private:
    uint32_t* command;
};

}  // namespace tevra
