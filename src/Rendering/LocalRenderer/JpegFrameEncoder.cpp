#include "Rendering/LocalRenderer/FrameEncoderPort.h"

namespace tevra {

namespace {

class JpegFrameEncoder final : public FrameEncoderPort {
public:
    bool Submit(LocalFrameSink& sink, const D3D11_MAPPED_SUBRESOURCE& mapped, FrameSize size,
                DXGI_FORMAT format) override
    {
        return encoder.Submit(sink, mapped.pData, mapped.RowPitch, size, format);
    }
    bool ReleaseMapping(const D3D11_MAPPED_SUBRESOURCE& mapped, bool wait) override
    {
        return encoder.ReleaseMapping(mapped.pData, wait);
    }
    void WaitForFrameSlot() override { encoder.WaitForFrameSlot(); }

private:
    LocalFrameEncoder encoder;
};

}  // namespace

std::unique_ptr<FrameEncoderPort> CreateJpegFrameEncoder()
{
    return std::make_unique<JpegFrameEncoder>();
}

}  // namespace tevra
