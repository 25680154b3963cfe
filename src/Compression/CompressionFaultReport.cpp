#include "Common/Utility/CloudAssert.h"
#include "Compression/CompressionFault.h"

namespace tevra {

void DefaultCompressionFaultHandler(const wchar_t* sourceFile, int line)
{
    // The report names the codec's check, not this forwarding line, so the routine is called with the caller's place
    // rather than through the reporting macros.
    CloudAssertHandler(sourceFile, line, false, nullptr);
}

}  // namespace tevra
