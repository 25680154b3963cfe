#pragma once
// The two devices of a comparison: the system's Direct3D 9 (the judge) and the emulation, each on a window of its own
// with a small back buffer, and the read-back of what each drew.

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tests {

constexpr UINT SceneWidth = 64;
constexpr UINT SceneHeight = 64;

struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;  // X8R8G8B8, rows top to bottom

    uint32_t At(UINT x, UINT y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

enum class Judge { System, Emulation };

class SceneDevice {
public:
    explicit SceneDevice(Judge judge, DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING, UINT width = SceneWidth,
                         UINT height = SceneHeight);
    ~SceneDevice();
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;

    IDirect3DDevice9* operator->() const { return device.Get(); }
    IDirect3DDevice9* Get() const { return device.Get(); }
    explicit operator bool() const { return device != nullptr; }
    // Hands the device over, so that a test decides when it goes.
    Microsoft::WRL::ComPtr<IDirect3DDevice9> Take() { return std::move(device); }
    // Back buffer 0 as it stands.
    Picture Read() const;

private:
    Judge judge;
    HWND window = nullptr;
    Microsoft::WRL::ComPtr<IDirect3D9> direct3d;
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device;
};

// Pixels whose colour differs by more than tolerance in any channel.
int DifferentPixels(const Picture& a, const Picture& b, int tolerance = 2);

}  // namespace tests
