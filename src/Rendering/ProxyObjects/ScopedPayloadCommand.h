#pragma once
// A command whose payload follows its record and may be large (initial data, updates): when its scope closes it ends
// through the file cache, which outside local operation may send a payload of 512 KiB or more by its hash alone.

#include "Networking/ClientSession/ClientSession.h"
#include "Rendering/CommandBuffer/EndCommandWithFileCache.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

namespace tevra {

template <FileCachePayloadRecord Record>
class ScopedPayloadCommand : public ScopedCommand {
public:
    // size counts the record and its payload; allowed says whether the file cache may take the payload.
    ScopedPayloadCommand(size_t size, bool allowed)
        : ScopedCommand(ClientCommandBuffer().BeginCommand(Record::fid, static_cast<uint32_t>(Record::channel), size)),
          allowed(allowed)
    {
    }
    ~ScopedPayloadCommand()
    {
        uint32_t* command = Release();
        CloudClientCommandBuffer& buffer = ClientCommandBuffer();
        ServerDataCache* cache = GetServerDataCache();
        if (cache) {
            EndCommandWithFileCache<Record>(buffer, *cache, command, allowed);
        } else {
            buffer.EndCommand(command);
        }
    }
    ScopedPayloadCommand(const ScopedPayloadCommand&) = delete;
    ScopedPayloadCommand& operator=(const ScopedPayloadCommand&) = delete;

private:
    bool allowed;
};

}  // namespace tevra
