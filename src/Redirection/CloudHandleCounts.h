#pragma once
// The open handles of files in hashed "Cloud" folders, and the "lock" marker that exists while there are any.

#include <windows.h>

namespace tevra {

// Makes RedirectionLock, the recursive lock over the counts. It lives until the process ends, since the CloseHandle
// replacement takes it for every handle that any module closes, after this library's detach too.
void InitializeRedirectionLock();

// One more open of handle; the first counted handle writes the "lock" marker.
void CountCloudHandle(HANDLE handle);

// One open less, when handle is counted; the last one deletes the "lock" marker.
void ReleaseCloudHandle(HANDLE handle);

}  // namespace tevra
