#pragma once
// One constant buffer that the device binds at a fixed register of one or both stages, and uploads whole. The
// fixed-function b0 buffer is shared by both stages, so records are shared between the device's two slot arrays.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

namespace tevra {

inline constexpr uint32_t StageMaskVertex = 1;
inline constexpr uint32_t StageMaskPixel = 2;

class ConstantBufferBinding {
public:
    // Null when the buffer cannot be made.
    static std::shared_ptr<ConstantBufferBinding> Create(ID3D11Device* device, ID3D11DeviceContext* context,
                                                         uint32_t byteSize, uint32_t stageMask, uint32_t slot);

    // Writes the whole buffer from data (byteSize bytes) and binds it at its slot in its stages.
    void Upload(const void* data) const;

    ID3D11Buffer* Buffer() const { return buffer.Get(); }
    uint32_t ByteSize() const { return byteSize; }
    uint32_t Slot() const { return slot; }

    ConstantBufferBinding(Microsoft::WRL::ComPtr<ID3D11Buffer> buffer, ID3D11DeviceContext* context, uint32_t byteSize,
                          uint32_t stageMask, uint32_t slot);

private:
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
    ID3D11DeviceContext* context;  // the device's immediate context, which outlives its bindings
    uint32_t byteSize;
    uint32_t stageMask;
    uint32_t slot;
};

}  // namespace tevra
