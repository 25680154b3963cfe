/*
 * Reads the audio switch and creates the system's device enumerator, handing the caller a wrapper
 * around it instead.
 */
#include "Audio/AudioCapture.h"

#include "Audio/CloudMMDeviceEnumerator.h"
#include "Utility/Hooks/CoCreateInstanceHook.h"
#include "Utility/PropertyStore.h"

namespace tevra {

bool IsAudioEnabled()
{
    return GetBoolProperty("Cloud.Audio.Enable", false);
}

HRESULT STDAPICALLTYPE CreateCloudMMDeviceEnumerator(REFCLSID classId, LPUNKNOWN outer, DWORD classContext,
                                                     REFIID interfaceId, LPVOID* object)
{
    if (!object) return E_POINTER;
    void* real = nullptr;
    HRESULT result = CoCreateInstanceReal(classId, outer, classContext, interfaceId, &real);
    // A failure, or a success without an object, goes back to the caller unwrapped.
    if (FAILED(result) || !real) {
        *object = real;
        return result;
    }
    Microsoft::WRL::ComPtr<IMMDeviceEnumerator> enumerator;
    // Attach takes over the reference that creation returned, without adding another.
    enumerator.Attach(static_cast<IMMDeviceEnumerator*>(real));
    auto wrapper = CloudMMDeviceEnumerator::Create(std::move(enumerator));
    if (!wrapper) {
        *object = nullptr;
        return E_OUTOFMEMORY;
    }
    *object = wrapper.Detach();
    // Passes on the system's own success code, which need not be S_OK.
    return result;
}

}  // namespace tevra
