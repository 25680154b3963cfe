#pragma once
// What is told when the launcher changes a property. Rooms above the launcher client implement it (the client
// session sends a new login when the user id changes) without the launcher client knowing them.

namespace CloudProperties {

class PropertyObserver {
public:
    // Runs on the socket manager thread, under the launcher socket's lock, after the property has been stored.
    virtual void OnPropertyChanged(const char* dottedKey) = 0;

protected:
    // Observers are not owned by whoever tells them, so nobody deletes one through this interface.
    ~PropertyObserver() = default;
};

}  // namespace CloudProperties
