/*
 * Hands a reply to OnReply of the side data it belongs to, and drops it silently if the table, the
 * proxy or the side data is gone; only a refusal by OnReply breaks the session.
 */
#include "Rendering/ProxyObjects/DeliverProxyReply.h"

#include "Networking/ClientSession/ClientSession.h"
#include "Networking/Session/SessionConnection.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

namespace tevra {

void DeliverProxyReply(uint32_t replyKey, Handle handle, const void* payload, uint32_t payloadSize, uint32_t dataSize,
                       uint32_t subresource, uint32_t mode, uint32_t updatedUnits)
{
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    if (!table) return;
    CloudProxyBase* head = replyKey != 0 ? table->FindByReplyKey(handle, replyKey) : table->LiveHead(handle);
    CloudProxyData* data = head ? head->data.get() : nullptr;
    // The lookup by handle alone ignores keys, so an unkeyed reply (key 0) that lands on keyed
    // side data is stopped here.
    if (!data || data->replyKey != replyKey) return;

    ProxyReply reply;
    if (payload) reply.payload = {static_cast<const std::byte*>(payload), payloadSize};
    reply.dataSize = dataSize;
    reply.subresource = subresource;
    reply.mode = mode;
    reply.updatedUnits = updatedUnits;
    if (!data->OnReply(reply)) {
        if (SessionConnection* session = GetClientSession()) session->MarkBroken();
    }
}

}  // namespace tevra
