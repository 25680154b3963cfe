#pragma once
// The login record: the value of Cloud.Session.UserId, sent when the session starts and again whenever the launcher
// changes it.

namespace tevra {

class CloudClientCommandBuffer;

// Writes the login on buffer: nothing for an empty user id, the id with its terminator when it is 3 to 255
// characters long, 256 zero bytes otherwise.
void SendClientLogin(CloudClientCommandBuffer& buffer);

}  // namespace tevra
