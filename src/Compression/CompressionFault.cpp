/*
 * Keeps one process-wide fault handler and forwards reports to it, with null selecting the
 * default.
 */
#include "Compression/CompressionFault.h"

#include <atomic>

namespace tevra {
namespace {

std::atomic<CompressionFaultHandler> installedHandler{nullptr};

}  // namespace

CompressionFaultHandler SetCompressionFaultHandler(CompressionFaultHandler handler)
{
    return installedHandler.exchange(handler);
}

void ReportCompressionFault(const wchar_t* sourceFile, int line)
{
    // Loaded once, so a concurrent swap cannot change the pointer between test and call.
    CompressionFaultHandler handler = installedHandler.load();
    (handler ? handler : DefaultCompressionFaultHandler)(sourceFile, line);
}

}  // namespace tevra
