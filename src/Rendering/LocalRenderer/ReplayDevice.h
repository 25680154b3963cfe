#pragma once
// The replay device: made from the system folder's DXGI and Direct3D 11 libraries, loaded by full path, so that a
// forwarding library beside the game is never what the replay draws with.

#include <d3d11.h>
#include <wrl/client.h>

namespace tevra::local {

// A device and its immediate context on adapter 0; false (reported) when the libraries or the device fail.
bool CreateReplayDevice(Microsoft::WRL::ComPtr<ID3D11Device>& device,
                        Microsoft::WRL::ComPtr<ID3D11DeviceContext>& immediateContext);

}  // namespace tevra::local
