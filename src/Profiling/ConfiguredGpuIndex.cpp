#include "Profiling/ConfiguredGpuIndex.h"

#include "Utility/PropertyStore.h"

namespace tevra {

int GetConfiguredGpuIndex()
{
    return GetIntProperty("Cloud.Renderer.GPU", -1);
}

}  // namespace tevra
