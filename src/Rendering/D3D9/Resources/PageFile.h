#pragma once
// Parking of system-memory copies in unnamed page-file mappings, so that a resource written once costs the game's
// process no memory for its copy. PageFileLock serialises the work of every device; it is taken inside a device
// lock, never the other way round.

#include <windows.h>

#include <cstdint>

namespace tevra {

// A new mapping holding size bytes of data; null when it cannot be made.
HANDLE ParkInPageFile(const void* data, uint32_t size);

// Copies size bytes of the mapping into destination; false when the view cannot be mapped. A null mapping copies
// nothing and succeeds.
bool RestoreFromPageFile(HANDLE mapping, void* destination, uint32_t size);

// Closes a mapping under the lock; null is ignored.
void ClosePageFileMapping(HANDLE mapping);

// Whether textures and buffers create their Direct3D 11 objects only once their data is written. Read once.
bool IsCopyOnWriteEnabled();

}  // namespace tevra
