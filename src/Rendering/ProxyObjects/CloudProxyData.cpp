/*
 * Reports a reply sent to a receiver that takes none, and refuses it.
 */
#include "Rendering/ProxyObjects/CloudProxyData.h"

#include "Common/Utility/CloudAssert.h"

namespace tevra {

bool RefuseProxyReply(const wchar_t* receiver)
{
    CLOUD_ASSERT_NONTERMINATING(L"%ls receives no replies.", receiver);
    return false;
}

}  // namespace tevra
