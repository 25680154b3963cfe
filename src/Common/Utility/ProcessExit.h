#pragma once
// Whether the process is ending (ExitProcess or a return from main): the other threads are dead by then and may
// have held any lock, so shut-down code takes no lock and waits for nothing.

namespace tevra {

bool ProcessIsExiting();

}  // namespace tevra
