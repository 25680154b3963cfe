// The game of the endurance run: every frame it creates a texture holding the frame's number, a view of it, a
// vertex buffer and an event query, copies the texture to the back buffer, presents and lets them all go. The number
// is drawn as 32 cells of 16 x 32 pixels along the top (bit 0 first, white for 1), so that a player can read it back
// from the JPEG. It runs until the file "stop" appears in the current folder.
//
// To find where memory goes, the frame's work can be narrowed: SOAK_SKIP names kinds to leave out, separated by
// commas (texture: one texture made at the start is updated with each frame's number instead; view, buffer, query).
// SOAK_DEVICE=system makes the device with the system's Direct3D 11 instead of Quorvel's, and then also copies each
// frame into a staging texture and maps it, as the local renderer does to capture it, and keeps to 30 frames a second,
// the streamed game's pace: the same calls at the same rate without Quorvel.

#include "Support/ChildGame.h"

#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT Size = 256, CellWidth = 16, CellHeight = 32, CellsPerRow = Size / CellWidth;

using tests::Print;

[[noreturn]] void Fail(const char* what, HRESULT result)
{
    Print("SoakGame: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    ExitProcess(1);
}

void Check(HRESULT result, const char* what)
{
    if (FAILED(result)) Fail(what, result);
}

// BGRA texels: the number's cells on a grey ground.
void DrawNumber(std::vector<uint8_t>& texels, uint32_t number)
{
    for (UINT y = 0; y < Size; ++y) {
        for (UINT x = 0; x < Size; ++x) {
            uint8_t value = 128;
            if (y < 2 * CellHeight) {
                const UINT bit = (y / CellHeight) * CellsPerRow + x / CellWidth;
                value = (number >> bit) & 1 ? 255 : 0;
            }
            uint8_t* texel = &texels[(size_t(y) * Size + x) * 4];
            texel[0] = texel[1] = texel[2] = value;
            texel[3] = 255;
        }
    }
}

std::string Environment(const char* name)
{
    char value[256];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

bool Skips(const std::string& list, const char* kind)
{
    const std::string padded = "," + list + ",";
    return padded.find("," + std::string(kind) + ",") != std::string::npos;
}

}  // namespace

int wmain()
{
    HWND window = CreateWindowW(L"STATIC", L"SoakGame", WS_OVERLAPPEDWINDOW, 0, 0, Size, Size, nullptr, nullptr,
                                nullptr, nullptr);
    const std::string skip = Environment("SOAK_SKIP");
    const bool newTexture = !Skips(skip, "texture"), withView = !Skips(skip, "view"),
               withBuffer = !Skips(skip, "buffer"), withQuery = !Skips(skip, "query");
    const bool system = Environment("SOAK_DEVICE") == "system";
    PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create = D3D11CreateDeviceAndSwapChain;
    if (!system) create = tests::LoadQuorvelDeviceEntry();
    if (!window || !create) Fail("loading Quorvel", E_FAIL);

    DXGI_SWAP_CHAIN_DESC desc = tests::SwapChainDescription(window, Size, Size, DXGI_FORMAT_B8G8R8A8_UNORM);
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    Check(create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &desc, &swapChain,
                 &device, nullptr, &context),
          "creating the device");
    ComPtr<ID3D11Texture2D> backBuffer;
    Check(swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer)), "taking the back buffer");

    std::vector<uint8_t> texels(size_t(Size) * Size * 4);
    std::vector<float> vertices(1024, 0.5f);
    const D3D11_TEXTURE2D_DESC textureDesc = {
        Size, Size, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA textureData = {texels.data(), Size * 4, 0};
    ComPtr<ID3D11Texture2D> kept, staging;
    if (!newTexture) Check(device->CreateTexture2D(&textureDesc, &textureData, &kept), "creating the texture");
    if (system) {
        D3D11_TEXTURE2D_DESC stagingDesc = textureDesc;
        stagingDesc.Usage = D3D11_USAGE_STAGING;
        stagingDesc.BindFlags = 0;
        stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        Check(device->CreateTexture2D(&stagingDesc, nullptr, &staging), "creating the staging texture");
    }
    DWORD paced = GetTickCount();
    for (uint32_t frame = 0; GetFileAttributesW(L"stop") == INVALID_FILE_ATTRIBUTES; ++frame) {
        DrawNumber(texels, frame);
        ComPtr<ID3D11Texture2D> texture = kept;
        if (newTexture) {
            Check(device->CreateTexture2D(&textureDesc, &textureData, &texture), "creating the texture");
        } else {
            context->UpdateSubresource(texture.Get(), 0, nullptr, texels.data(), Size * 4, 0);
        }
        ComPtr<ID3D11ShaderResourceView> view;
        if (withView) Check(device->CreateShaderResourceView(texture.Get(), nullptr, &view), "creating the view");
        const D3D11_BUFFER_DESC bufferDesc = {
            UINT(vertices.size() * sizeof(float)), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA bufferData = {vertices.data(), 0, 0};
        ComPtr<ID3D11Buffer> buffer;
        if (withBuffer) Check(device->CreateBuffer(&bufferDesc, &bufferData, &buffer), "creating the buffer");
        const D3D11_QUERY_DESC queryDesc = {D3D11_QUERY_EVENT, 0};
        ComPtr<ID3D11Query> query;
        if (withQuery) Check(device->CreateQuery(&queryDesc, &query), "creating the query");

        if (view) context->PSSetShaderResources(0, 1, view.GetAddressOf());
        context->CopyResource(backBuffer.Get(), texture.Get());
        if (staging) {
            context->CopyResource(staging.Get(), backBuffer.Get());
            D3D11_MAPPED_SUBRESOURCE mapped = {};
            Check(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), "mapping the staging texture");
            context->Unmap(staging.Get(), 0);
        }
        if (query) context->End(query.Get());
        // Now and then the answer is awaited too, as games that pace themselves on event queries do.
        if (query && frame % 16 == 0) {
            BOOL done = FALSE;
            for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
                if (context->GetData(query.Get(), &done, sizeof(done), 0) == S_OK) break;
                Sleep(1);
            }
        }
        ID3D11ShaderResourceView* none = nullptr;
        if (view) context->PSSetShaderResources(0, 1, &none);
        Check(swapChain->Present(0, 0), "presenting");
        if (system) {
            paced += 33;
            const DWORD now = GetTickCount();
            if (int32_t(paced - now) > 0) Sleep(paced - now);
        }
    }
    return 0;
}
