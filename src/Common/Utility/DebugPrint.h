#pragma once
// Debug print: printf-style single lines to the debugger and, when stage 1 asked for it, to a debug log file.

namespace tevra {

using DebugPrintFunction = int (*)(const char* format, ...);

// Points to DebugPrintToDebugger at load, to DebugPrintToAll while a debug log file is open.
extern DebugPrintFunction DebugPrint;

int DebugPrintToDebugger(const char* format, ...);
int DebugPrintToFile(const char* format, ...);
int DebugPrintToAll(const char* format, ...);

// Opens path (UTF-8) as the debug log file (mode "w"), or closes it for null. True when path is null or the file
// opened.
bool SetDebugLogFile(const char* path);

// Names the calling thread for debuggers.
void SetThreadName(const char* name);

}  // namespace tevra
