#pragma once
// Where the update codec reports a broken precondition or a malformed update. The codec stays free of the system
// headers, so that it can be tested and fuzzed natively; the library's default handler makes the non-terminating
// report of the fatal-report routine, with the codec's own source file and line and no message text.

namespace tevra {

using CompressionFaultHandler = void (*)(const wchar_t* sourceFile, int line);

// Installs handler (null: the default) and returns the one installed before.
CompressionFaultHandler SetCompressionFaultHandler(CompressionFaultHandler handler);

void ReportCompressionFault(const wchar_t* sourceFile, int line);

// The default handler; defined beside the fatal-report routine (or by a native fuzzing program).
void DefaultCompressionFaultHandler(const wchar_t* sourceFile, int line);

}  // namespace tevra

#define COMPRESSION_FAULT() ::tevra::ReportCompressionFault(L"" __FILE__, __LINE__)
