// Exports that stand in for system functions a game may call but that have nothing to do here.

#include <windows.h>

extern "C" {

void WINAPI CloudD3DPERF_SetMarker(DWORD, LPCWSTR) {}
void WINAPI CloudD3DPERF_SetOptions(DWORD) {}
void WINAPI CloudD3DPERF_SetRegion(DWORD, LPCWSTR) {}
void WINAPI CloudDebugSetMute() {}
DWORD WINAPI CloudD3DPERF_GetStatus()
{
    return 0;
}
BOOL WINAPI CloudD3DPERF_QueryRepeatFrame()
{
    return FALSE;
}
void* WINAPI CloudDirect3DShaderValidatorCreate9()
{
    return nullptr;
}
}
