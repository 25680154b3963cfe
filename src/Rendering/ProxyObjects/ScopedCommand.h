#pragma once
// One command on the process's command buffer for the life of a scope: begun (which takes the buffer's lock) when
// made, ended when the scope closes. Fields are copied into place, since commands lie on 4-byte boundaries only.

#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/CommandFid.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tevra {

class ScopedCommand {
public:
    // size counts the header and everything after it.
    ScopedCommand(CommandFid fid, CommandChannel channel, size_t size)
        : command(BeginCommand(fid, static_cast<uint32_t>(channel), size))
    {
    }
    ~ScopedCommand()
    {
        if (command) EndCommand(command);
    }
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
    // Zeroes length bytes from offset: nothing of a command is left as the block's memory happened to be.
    void Zero(size_t offset, size_t length)
    {
        if (length) std::memset(reinterpret_cast<std::byte*>(command) + offset, 0, length);
    }
    // The command's bytes from offset, for payloads that are laid out in place.
    uint8_t* At(size_t offset) { return reinterpret_cast<uint8_t*>(command) + offset; }

protected:
    explicit ScopedCommand(uint32_t* begun) : command(begun) {}
    // Ends the command some other way than EndCommand; the destructor then leaves it alone.
    uint32_t* Release() { return std::exchange(command, nullptr); }

private:
    uint32_t* command;
};

}  // namespace tevra
