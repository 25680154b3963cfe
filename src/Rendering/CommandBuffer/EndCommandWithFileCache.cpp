#include "Rendering/CommandBuffer/EndCommandWithFileCache.h"

#include "Common/Utility/Strings.h"
#include "Rendering/CommandBuffer/Records/FileCacheRecords.h"
#include "Utility/PropertyStore.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace tevra {

bool ReadFileCacheIsLocal()
{
    std::string mode, lower;
    GetStringProperty(mode, "Mode", "local");
    return ToLowerCopy(lower, mode) == "local";
}

uint32_t* WrapInFileCache(CloudClientCommandBuffer& buffer, ServerDataCache& cache, uint32_t* command,
                          uint32_t fixedSize)
{
    const auto* header = reinterpret_cast<const CommandHeader*>(command);
    const uint32_t size = header->SizeBytes();
    if (fixedSize < CommandHeaderSize || size <= fixedSize) return command;
    const uint32_t payloadSize = size - fixedSize;
    const auto* bytes = reinterpret_cast<const std::byte*>(command);

    uint64_t hash = 0;
    const bool mustSend = cache.MustSend(bytes + fixedSize, payloadSize, &hash);
    if (hash == 0) return command;
    const uint32_t includedSize = mustSend ? payloadSize : 0;
    const uint64_t wrappedSize = FileCacheRecord::SizeFor(fixedSize, includedSize);
    if (wrappedSize > MaxCommandSize) return command;

    // The command's space is given back before the new one is begun, which may flush and free the block.
    const size_t keptSize = size_t(fixedSize) + includedSize;
    std::unique_ptr<std::byte[]> kept(new (std::nothrow) std::byte[keptSize]);
    if (!kept) return command;
    std::memcpy(kept.get(), bytes, keptSize);
    const uint32_t channel = header->Channel();
    if (!buffer.CancelCommand(command)) return command;

    uint32_t* wrapped = buffer.BeginCommand(FID_CloudFileCache, channel, wrappedSize);
    FileCacheRecord record{};
    record.header = *reinterpret_cast<const CommandHeader*>(wrapped);
    record.hash = hash;
    record.fixedSize = fixedSize;
    record.payloadSize = payloadSize;
    record.includedSize = includedSize;
    auto* out = reinterpret_cast<std::byte*>(wrapped);
    std::memcpy(out, &record, sizeof(record));
    std::memcpy(out + sizeof(record), kept.get(), keptSize);
    return wrapped;
}

}  // namespace tevra
