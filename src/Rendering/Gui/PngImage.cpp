/*
 * Decodes the first frame of an in-memory image with the Windows Imaging Component and converts it
 * to 32-bit RGBA. The data runs through a chain of stream, decoder, frame and converter, and the
 * pixels are pulled out at the end by CopyPixels. The output is cleared at the start, and its size
 * is set only after the copy succeeds, so a failed call leaves an empty image.
 */
#include "Rendering/Gui/PngImage.h"

#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

namespace tevra {

namespace {

using Microsoft::WRL::ComPtr;

// The render thread may not have joined COM yet; the decoder needs it only for the call.
class ComScope {
public:
    ComScope() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        // S_FALSE, for a thread already in COM, also counts as success and needs its own
        // CoUninitialize. If the thread is in another apartment mode the call fails and there is
        // nothing to balance.
        if (SUCCEEDED(result)) CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result;
};

}  // namespace

bool DecodeImageToRgba(std::span<const std::byte> bytes, RgbaImage& image)
{
    image = {};
    // The stream takes its length as a 32-bit DWORD, so a larger size would be cut off by the
    // cast.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return false;
    // Declared before the COM pointers so that it is destroyed after them: the interfaces must be
    // released before CoUninitialize.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The stream reads the caller's memory in place, so the bytes must stay valid until the
    // function returns.
    auto* data = reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data()));
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    UINT width = 0, height = 0;
    // With both sides at most 16384, the byte count is at most 16384 * 16384 * 4 = 2^30, which
    // fits the UINT arguments of CopyPixels.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    try {
        image.pixels.resize(static_cast<size_t>(width) * height * 4);
    } catch (...) {
        return false;
    }
    if (FAILED(
            converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data()))) {
        image = {};
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

}  // namespace tevra
