#pragma once
// Start-up and shut-down of the library. Stage 1 runs inside process attach; stage 2 runs once, on the first call
// of an entry point that a game uses to start its graphics or input; detach takes both down in a fixed order.

#include <windows.h>

namespace tevra {

extern HMODULE ModuleHandle;
extern int OverlayFontAtlasResourceId;
extern int OverlayFontDescriptionResourceId;
extern volatile BYTE DeferredInitDone;

bool OstwinInitDll(HMODULE module);  // stage 1
bool InitDllDeferred();              // stage 2
bool TermDll();                      // the first half of detach
void ProcessDetach();                // the whole detach sequence

// Runs stage 2 unless it has run; threads that arrive meanwhile wait until it has finished.
void EnsureDeferredInit();

}  // namespace tevra
