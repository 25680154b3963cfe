/*
 * Reads the user id, settles it in a zeroed local record, then copies the whole userId field
 * behind the command header, so the command's size does not depend on the id.
 */
#include "Networking/ClientSession/ClientLogin.h"

#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Utility/PropertyStore.h"

#include <cstring>
#include <string>

namespace tevra {

namespace {

constexpr size_t MinUserIdLength = 3;
constexpr size_t MaxUserIdLength = sizeof(ClientLoginRecord::userId) - 1;

}  // namespace

void SendClientLogin(CloudClientCommandBuffer& buffer)
{
    std::string id;
    GetStringProperty(id, "Cloud.Session.UserId", "");
    if (id.empty()) return;
    ClientLoginRecord record{};
    // The zeroed record supplies the terminator, and an id such as "ab" leaves the field all zero.
    if (id.size() >= MinUserIdLength && id.size() <= MaxUserIdLength) std::memcpy(record.userId, id.data(), id.size());
    uint32_t* command =
        buffer.BeginCommand(ClientLoginRecord::fid, static_cast<uint32_t>(ClientLoginRecord::channel), sizeof(record));
    std::memcpy(reinterpret_cast<std::byte*>(command) + sizeof(CommandHeader), record.userId, sizeof(record.userId));
    buffer.EndCommand(command);
}

}  // namespace tevra
