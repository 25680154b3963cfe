#include "Audio/CloudMMDeviceEnumerator.h"

#include "Audio/CloudMMDevice.h"

namespace tevra {

HRESULT CloudMMDeviceEnumerator::EnumAudioEndpoints(EDataFlow dataFlow, DWORD stateMask, IMMDeviceCollection** devices)
{
    return wrapped->EnumAudioEndpoints(dataFlow, stateMask, devices);
}

HRESULT CloudMMDeviceEnumerator::GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** endpoint)
{
    if (!endpoint) return E_POINTER;
    IMMDevice* real = nullptr;
    HRESULT result = wrapped->GetDefaultAudioEndpoint(dataFlow, role, &real);
    return Wrap<CloudMMDevice>(result, real, endpoint);
}

HRESULT CloudMMDeviceEnumerator::GetDevice(LPCWSTR id, IMMDevice** device)
{
    if (!device) return E_POINTER;
    IMMDevice* real = nullptr;
    HRESULT result = wrapped->GetDevice(id, &real);
    return Wrap<CloudMMDevice>(result, real, device);
}

HRESULT CloudMMDeviceEnumerator::RegisterEndpointNotificationCallback(IMMNotificationClient* client)
{
    return wrapped->RegisterEndpointNotificationCallback(client);
}

HRESULT CloudMMDeviceEnumerator::UnregisterEndpointNotificationCallback(IMMNotificationClient* client)
{
    return wrapped->UnregisterEndpointNotificationCallback(client);
}

}  // namespace tevra
