// The library's start-up objects in a DLL of their own for the profiling tests: one export enters stage 2 the way
// the library's entry points do, another prints the frame-rate setting that parsing the command line stores and
// whether profiling runs.

#include "Profiling/Profiling.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) void ProbePrintState()
{
    char line[64];
    std::snprintf(line, sizeof(line), "MaxFPS=%d profiling=%d\n", tevra::GetIntProperty("Cloud.Performance.MaxFPS", -1),
                  tevra::ProcessProfilingState().running ? 1 : 0);
    OutputDebugStringA(line);
}
