#pragma once
// Catches the start of a normal process exit (ExitProcess, or a return from main), while the other threads still
// live. The exit kills them wherever they are before the libraries detach; one that dies inside log4cplus keeps its
// locks, and log4cplus's own static teardown, which runs after this library's detach, would then wait for ever. So
// the ending thread first reserves logging for itself and lets the others finish the line they are writing; then it
// suspends every other thread where it holds none of the system's locks, so that the exit kills none of them in the
// middle of a system call and the detach waits on none of them.

namespace tevra {

// Installs the hook once; a failure is printed and leaves the exit as it was.
void HookProcessExit();

}  // namespace tevra
