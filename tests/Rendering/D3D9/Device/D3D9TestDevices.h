#pragma once
// Both sides of a picture test: an emulated device from the emulation's own IDirect3D9 object and a device of the
// system's Direct3D 9, each on a window of its own with the same client size, and the pixels of their surfaces
// and of what the emulation presents.

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace tests {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class TestWindow {
public:
    TestWindow(int clientWidth, int clientHeight);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
};

// Parameters of a windowed device with one back buffer of the given size, discard swap effect.
D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);

// The emulation's object (extended or not) and the system's.
Microsoft::WRL::ComPtr<IDirect3D9Ex> EmulatedDirect3D(bool extended);
Microsoft::WRL::ComPtr<IDirect3D9> SystemDirect3D();

// A 32-bit texture (of any sample count) read back through a staging copy.
Image ReadTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture);
// An emulated render target as the game drew into it.
Image ReadEmulatedSurface(IDirect3DSurface9* surface);
// A render target of the system's device, through GetRenderTargetData.
Image ReadSystemSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface);

// Copies buffer 0 of the emulated device's real swap chain just before each of its Presents.
class PresentCapture {
public:
    explicit PresentCapture(IDirect3DDevice9* emulated);
    ~PresentCapture();
    PresentCapture(const PresentCapture&) = delete;
    PresentCapture& operator=(const PresentCapture&) = delete;

    const Image& LastFrame() const;
    int Frames() const;
};

// Counts the pixels that differ by more than tolerance in any channel (alpha ignored).
size_t CountDifferences(const Image& a, const Image& b, int tolerance = 1);
size_t CountPixels(const Image& image, uint32_t colour);

}  // namespace tests
