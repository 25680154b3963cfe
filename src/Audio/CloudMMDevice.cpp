#include "Audio/CloudMMDevice.h"

#include "Audio/CloudAudioClient.h"
#include "Audio/CloudAudioRenderClient.h"

#include <audioclient.h>

namespace tevra {

HRESULT CloudMMDevice::Activate(REFIID interfaceId, DWORD classContext, PROPVARIANT* activationParameters,
                                void** object)
{
    if (!object) return E_POINTER;
    void* real = nullptr;
    HRESULT result = wrapped->Activate(interfaceId, classContext, activationParameters, &real);
    if (interfaceId == __uuidof(IAudioClient)) {
        auto* client = static_cast<IAudioClient*>(real);
        return Wrap<CloudAudioClient>(result, client, reinterpret_cast<IAudioClient**>(object));
    }
    if (interfaceId == __uuidof(IAudioRenderClient)) {
        // Activated directly it has no recorded format, so it captures nothing.
        auto* client = static_cast<IAudioRenderClient*>(real);
        return Wrap<CloudAudioRenderClient>(result, client, reinterpret_cast<IAudioRenderClient**>(object), nullptr);
    }
    *object = real;
    return result;
}

HRESULT CloudMMDevice::OpenPropertyStore(DWORD access, IPropertyStore** properties)
{
    return wrapped->OpenPropertyStore(access, properties);
}

HRESULT CloudMMDevice::GetId(LPWSTR* id)
{
    return wrapped->GetId(id);
}

HRESULT CloudMMDevice::GetState(DWORD* state)
{
    return wrapped->GetState(state);
}

}  // namespace tevra
