#pragma once
// The process's one launcher client, made by start-up stage 2 when a launcher address is set and deleted at detach,
// and the registration of property observers with it. Light on purpose: users of the pointer or of the observer
// functions need none of the client's socket machinery.

#include <string>

namespace CloudProperties {
class PropertyObserver;
}

namespace tevra {

class CloudPropertiesClient;

// Null unless stage 2 made a client. Set and cleared only by the two functions below, which run during start-up and
// detach, before and after every other user.
extern CloudPropertiesClient* LauncherClient;

// Makes the client for host and port unless one exists; a client that cannot be made leaves none (and logs why).
void CreateLauncherClient(const std::string& host, int port);
// Deletes the client, when there is one, and clears the pointer.
void DeleteLauncherClient();

// Registers an observer with the client; false, and nothing registered, when there is no client.
bool AddPropertyObserver(CloudProperties::PropertyObserver* observer);
// Removes an observer, when there is a client; an observer calls it from its destructor.
void RemovePropertyObserver(CloudProperties::PropertyObserver* observer);

}  // namespace tevra
